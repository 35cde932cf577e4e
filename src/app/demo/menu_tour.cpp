#include "app/demo/menu_tour.h"

#include "app/demo/taps.h"
#include "economy/buffs/buff_opener.h"
#include "engine/app/app.h"
#include "flow/level/level_manager.h"
#include "ui/menu_manager.h"

namespace UiDemo {

namespace {

using Game::Scripts::LevelManagement::Level;
using Game::Scripts::LevelManagement::LevelManager;
using Game::Scripts::UI::MenuManager;

engine::time::WaitUntil Until(std::function<bool()> condition) {
    return engine::time::WaitUntil{std::move(condition)};
}

Game::Scripts::Play::Idle::BuffOpener* Offer() {
    auto* panel = MenuManager::Instance()->GamePanel();
    return panel ? panel->buffsOpener.Get() : nullptr;
}

bool LevelIn(Level::State state) {
    const Level* level = LevelManager::Instance()->CurrentLevel();
    return level && level->state == state;
}

bool AdShowing() {
    const auto* ads = engine::AdMediation::TryCurrent();
    return ads && ads->IsShowing();
}

}  // namespace

void MenuTour::OnFirstFrame() {
    engine::time::Start(*this, Tour());
}

void MenuTour::Say(const std::string& what) const {
    const engine::Clock& clock = engine::Clock::Current();
    engine::log::Info("demo", "real {:.2f} s, game {:.2f} s: {}", clock.RealTime(), clock.Time(), what);
}

engine::time::Routine MenuTour::Tour() {
    using engine::time::WaitRealSeconds;
    co_await Until([] { return LevelIn(Level::State::Loaded); });
    Say("level loaded: the game panel and the tutorial");
    co_await WaitRealSeconds(1.5f);
    co_await Tap("Canvas/Tutorial");  // the hint takes no presses: the first touch
    Say("first touch: the level started, the tutorial hidden");

    co_await Until([] { return Offer() && !Offer()->SelectedList().empty(); });
    Say("the buff offer opened; time scale 0");
    co_await WaitRealSeconds(2);
    const std::string picked = Offer()->SelectedList()[1]->Owner().Name();
    co_await Tap("Canvas/Game/Offer/" + picked + "/Buy");
    Say("took " + picked + " for free: the advertisement stage");
    co_await WaitRealSeconds(7);
    Say("the decline button is in view");
    co_await WaitRealSeconds(1);
    co_await Tap("Canvas/Game/NoThanks");
    Say("declined: an interstitial advertisement, play resumed");
    co_await Until([] { return !AdShowing(); });
    Say("the advertisement closed");

    co_await WaitRealSeconds(1.5f);
    co_await Tap("Canvas/Game/TopBar/Settings");
    Say("the settings panel opened; time scale 0");
    co_await WaitRealSeconds(1);
    co_await Tap("Canvas/Settings/Window/Sound/Switch");
    Say("sound switched off");
    co_await WaitRealSeconds(1.5f);
    co_await Tap("Canvas/Settings/Window/Close");
    co_await Until([] { return engine::Clock::Current().TimeScale() > 0; });
    Say("the settings panel closed at the end of its animation; play resumed");

    co_await WaitRealSeconds(1.5f);
    LevelManager::Instance()->StartCurrentLevelBeforeSuccess();
    Say("the level succeeded");
    co_await WaitRealSeconds(2);
    co_await Tap("Canvas/Succeeded/Window/Action");
    Say("next level");
    co_await Until([] { return LevelIn(Level::State::Loaded); });
    co_await WaitRealSeconds(1.5f);
    co_await Tap("Canvas/Tutorial");
    co_await WaitRealSeconds(1.5f);
    LevelManager::Instance()->StartCurrentLevelBeforeFail();
    Say("the level failed");
    co_await WaitRealSeconds(2);
    co_await Tap("Canvas/Failed/Window/Action");
    Say("try again: the tour is over");
    if (quitAtEnd) {
        co_await WaitRealSeconds(1);
        engine::Engine::Current().RequestQuit(0);
    }
}

namespace {
const bool g_registered = engine::reflect::Register<MenuTour>("UiDemo::MenuTour")
                              .Base<engine::Component>()
                              .Field("quitAtEnd", &MenuTour::quitAtEnd);
}

}  // namespace UiDemo
