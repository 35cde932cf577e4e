/*
 * Controls the pace of play through the clock's time scale and runs what follows an offer through
 * callbacks that other layers supply. The first frame captures the scale that ResumeGame restores,
 * while ContinueGame sets 1 whatever was captured.
 */
#include "flow/managers/game_manager.h"

#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace VantorGame::Managers {

void GameManager::OnCreate() {
    CheckEventSystem();
    Singleton<GameManager>::OnCreate();
}

void GameManager::OnFirstFrame() {
    engine::Clock& clock = engine::Clock::Current();
    clock.SetTargetFrameRate(60);
    // Read once: later changes to the scale do not alter what ResumeGame returns to. Until this
    // runs, that value is 1.
    _defaultTimeScale = clock.TimeScale();
}

void GameManager::PauseGame() {
    engine::Clock::Current().SetTimeScale(0);
}

void GameManager::ResumeGame() {
    engine::Clock::Current().SetTimeScale(_defaultTimeScale);
}

bool GameManager::IsPaused() const {
    // The exact comparison works because PauseGame writes a plain 0.
    return engine::Clock::Current().TimeScale() == 0.0f;
}

GameManager::OfferSteps& GameManager::Steps() {
    // Built on the first call, so a layer can fill in its steps during static initialisation,
    // whatever the order.
    static OfferSteps steps;
    return steps;
}

void GameManager::ContinueGame() {
    engine::Clock::Current().SetTimeScale(1);
    const OfferSteps& steps = Steps();
    // Calling an empty std::function throws, hence the test before each step.
    if (steps.startCountdown) steps.startCountdown();
    if (steps.closeOffer) steps.closeOffer();
}

void GameManager::NoThanks() {
    const OfferSteps& steps = Steps();
    if (steps.showInterstitial) steps.showInterstitial();
    // Runs last, so the scale ends at 1 even if the interstitial step changed it before returning.
    ContinueGame();
}

void GameManager::CheckEventSystem() {
    // Two usually means a second scene brought its own; more is left alone.
    auto systems = Owner().GetWorld()->FindAll<engine::EventSystem>();
    if (systems.size() == 2) Owner().GetWorld()->Destroy(systems[1]->Owner());
}

namespace {
const bool g_registered = engine::reflect::Register<GameManager>("VantorGame::Managers::GameManager")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &GameManager::dontDestroy)
                              .Method("PauseGame", &GameManager::PauseGame)
                              .Method("ResumeGame", &GameManager::ResumeGame)
                              .Method("ContinueGame", &GameManager::ContinueGame)
                              .Method("NoThanks", &GameManager::NoThanks);
}

}  // namespace VantorGame::Managers
