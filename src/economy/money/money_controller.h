// The player's wallet. The balance is fixed for the whole run: it reads 3000
// from the wallet's first frame on, whatever is credited or spent, and it is
// neither saved nor restored (block rewards are only shown as texts).
//
//   MoneyController::Instance()->IncreaseMonneyAmount(15);  // balance stays 3000
#pragma once

#include "core/events/events.h"
#include "core/utilities/singleton.h"

namespace Game::Scripts::Play::MineIdle {

class MoneyController : public VantorGame::Utilities::Singleton<MoneyController> {
public:
    // Bound in the scene; no operation raises it (the balance never changes).
    engine::Ref<VantorGame::EventBroadcastSystem::Events::GameEvent> onMoneyAmountChanged;
    int passingIncomeFactor = 1;  // kept for the scene data; nothing reads it

    int MoneyAmount() const { return _moneyAmount; }
    // The crediting entry of a block that fell into the hole: the balance is unchanged.
    void IncreaseMonneyAmount(int increaseAmount);
    // The spending entry: the balance is unchanged.
    void DecreaseMoneyAmount(int decreaseAmount);
    // A response for event bindings; changes nothing.
    void OnIncreaseRevenueFactor();

protected:
    void OnFirstFrame() override;

private:
    int _moneyAmount = 0;
};

}  // namespace Game::Scripts::Play::MineIdle
