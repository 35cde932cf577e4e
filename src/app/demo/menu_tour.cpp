/*
 * Plays the menu flow from the first level through a buff offer, an advertisement and the settings
 * to one success and one failure. Play waits on conditions where the game sets the pace, and on
 * real seconds between the other steps. The helpers ask the managers afresh at each check, so no
 * pointer to a level or panel is kept across a wait.
 */
#include "app/demo/menu_tour.h"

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

// Null while there is no game panel or it has no opener; the wait for the offer relies on that and
// keeps polling.
Game::Scripts::Play::Idle::BuffOpener* Offer() {
    auto* panel = MenuManager::Instance()->GamePanel();
    return panel ? panel->buffsOpener.Get() : nullptr;
}

// With no current level the answer is false, so a wait goes on until one exists.
bool LevelIn(Level::State state) {
    const Level* level = LevelManager::Instance()->CurrentLevel();
    return level && level->state == state;
}

bool AdShowing() {
    // Without an ad service this is false, and the wait for the advertisement's end passes at
    // once.
    const auto* ads = engine::AdMediation::TryCurrent();
    return ads && ads->IsShowing();
}

}  // namespace

engine::time::Routine MenuTour::Play() {
    using engine::time::WaitRealSeconds;
    co_await Until([] { return LevelIn(Level::State::Loaded); });
    Say("level loaded: the game panel and the tutorial");
    co_await WaitRealSeconds(1.5f);
    co_await Tap("Canvas/Tutorial");  // the hint takes no presses: the first touch
    Say("first touch: the level started, the tutorial hidden");

    co_await Until([] { return Offer() && !Offer()->SelectedList().empty(); });
    Say("the buff offer opened");
    co_await WaitRealSeconds(2);
    const std::string picked = Offer()->SelectedList()[1]->Owner().Name();
    // The decline button comes 6 s into this stage, so 7 s leaves a second to spare before it is
    // reported.
    co_await TapAndSay("Canvas/Game/Offer/" + picked + "/Buy", "took " + picked + " for free: the advertisement stage",
                       7);
    Say("the decline button is in view");
    co_await WaitRealSeconds(1);
    co_await Tap("Canvas/Game/NoThanks");
    Say("declined: an interstitial advertisement, play resumed");
    co_await Until([] { return !AdShowing(); });
    Say("the advertisement closed");

    co_await WaitRealSeconds(1.5f);
    co_await TapAndSay("Canvas/Game/TopBar/Settings", "the settings panel opened");
    co_await TapAndSay("Canvas/Settings/Window/Sound/Switch", "sound switched off", 1.5f);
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
    // The new level gets its first touch too, before the failure is asked for.
    co_await Tap("Canvas/Tutorial");
    co_await WaitRealSeconds(1.5f);
    LevelManager::Instance()->StartCurrentLevelBeforeFail();
    Say("the level failed");
    co_await WaitRealSeconds(2);
    co_await TapAndSay("Canvas/Failed/Window/Action", "try again: the tour is over");
    End();
}

namespace {
const bool g_registered = engine::reflect::Register<MenuTour>("UiDemo::MenuTour").Base<Tour>();
}

}  // namespace UiDemo
