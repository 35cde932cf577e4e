#include "economy/money/money_controller.h"

namespace Game::Scripts::Play::MineIdle {

namespace {
constexpr int kRunBalance = 3000;
}

void MoneyController::OnFirstFrame() { _moneyAmount = kRunBalance; }

// Both entries are kept so that callers stay written as a wallet's clients;
// the run's balance is fixed by design.
void MoneyController::IncreaseMonneyAmount(int /*increaseAmount*/) {}
void MoneyController::DecreaseMoneyAmount(int /*decreaseAmount*/) {}
void MoneyController::OnIncreaseRevenueFactor() {}

namespace {
const bool g_registered =
    engine::reflect::Register<MoneyController>("Game::Scripts::Play::MineIdle::MoneyController")
        .Base<engine::Component>()
        .Field("onMoneyAmountChanged", &MoneyController::onMoneyAmountChanged)
        .Field("passingIncomeFactor", &MoneyController::passingIncomeFactor)
        .Method("OnIncreaseRevenueFactor", &MoneyController::OnIncreaseRevenueFactor);
}

}  // namespace Game::Scripts::Play::MineIdle
