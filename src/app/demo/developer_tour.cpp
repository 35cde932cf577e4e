/*
 * Walks through the developer panel by tapping its widgets, first with wrong entries and then with
 * the password from the environment. Play holds the sequence; the base class's Say calls Showing
 * at each report, which joins the panel state from Panel with the counts from Pulses. Waits are in
 * real seconds because the open panel stops game time.
 */
#include "app/demo/developer_tour.h"

#include <cstdlib>

#include "engine/app/app.h"
#include "engine/sdk/haptics.h"
#include "engine/ui/ui.h"
#include "ui/menu_manager.h"

namespace DeveloperDemo {

namespace {

std::string Pulses() {
    const auto* haptics = engine::Haptics::TryCurrent();
    if (!haptics) return "no haptics";
    return fmt::format("haptic pulses sent: {} medium, {} failure",
                       haptics->PulseCount(engine::HapticKind::MediumImpact),
                       haptics->PulseCount(engine::HapticKind::Failure));
}

// What the developer panel shows: closed, the keypad (with its stars) or the
// home page.
std::string Panel() {
    // The answer comes from which objects are active in the scene, not from what the tour expects.
    // The order matters: a hidden panel ends the search, and the keypad is looked for before the
    // home page.
    engine::World& world = engine::World::Current();
    const engine::SceneObject* panel = world.FindObject("Canvas/Editor");
    if (!panel || !panel->ActiveInHierarchy()) return "panel closed";
    const engine::SceneObject* stars = world.FindObject("Canvas/Editor/Login/Window/Entry/Stars");
    if (stars && stars->ActiveInHierarchy())
        return fmt::format("keypad shown, entry \"{}\"", stars->GetComponent<engine::Text>()->text);
    const engine::SceneObject* home = world.FindObject("Canvas/Editor/Home");
    return home && home->ActiveInHierarchy() ? "home page shown" : "nothing shown";
}

}  // namespace

std::string DeveloperTour::Showing() const {
    return Panel() + "; " + Pulses();
}

engine::time::Routine DeveloperTour::Play() {
    using engine::time::WaitRealSeconds;
    using UiDemo::Tap;
    const std::string login = "Canvas/Editor/Login/Window/";
    const std::string home = "Canvas/Editor/Home/Window/";
    co_await WaitRealSeconds(1);
    Say("the game runs");
    // What the menu manager does for the game panel's developer button.
    if (auto* panel = Game::Scripts::UI::MenuManager::Instance()->EditorPanel()) panel->Display();
    co_await WaitRealSeconds(1);
    Say("the developer panel opened on its keypad");
    co_await TapAndSay(login + "Keys/Okay", "OK with nothing typed: the failure pulse, nothing opens");
    // Tapped without a report; the step for the fourth digit then logs all four stars.
    for (const char* key : {"Key1", "Key2", "Key3"}) co_await Tap(login + "Keys/" + key);
    co_await TapAndSay(login + "Keys/Key4", "four digits typed: four stars");
    co_await TapAndSay(login + "Keys/Okay", "a wrong password: the wrong-entry flash, nothing opens");

    const char* password = std::getenv("SINKHOLE_DEVELOPER_PASSWORD");
    if (!password) {
        Say("SINKHOLE_DEVELOPER_PASSWORD is not set: the tour ends at the keypad");
    } else {
        // Each character becomes part of a key's name, so 12 would tap Key1 and then Key2. A
        // character without such a key makes Tap log an error, and the tour goes on.
        for (const char* c = password; *c; ++c) co_await Tap(login + "Keys/Key" + std::string(1, *c));
        co_await TapAndSay(login + "Keys/Okay", "the right password: the home page, the game still paused");
        co_await TapAndSay(home + "Pages/Levels/Choice", "the level chooser opened");
        co_await Tap(home + "Pages/Levels/Choice");
        co_await Tap(home + "Tabs/Tab1");
        co_await engine::time::NextFrame();  // the page shown is laid out in the next frame
        co_await Tap(home + "Pages/Camera/Choose0");
        for (int i = 0; i < 4; ++i) co_await Tap(home + "Pages/Camera/Y/Plus");
        co_await TapAndSay(home + "Pages/Camera/Z/Minus",
                           "the camera page: a camera chosen, its offset stepped; it waits while paused");
        co_await TapAndSay(home + "Tabs/Tab2", "the device page");
        co_await TapAndSay(home + "Tabs/Tab3", "the console page: the log window is open");
        // Two seconds pass here, not the default one, before the next line reports the camera's
        // place.
        co_await TapAndSay(home + "Close", "closed: play resumes and the camera glides to its new offset", 2);
        Say("the camera is at its new offset");
    }
    // Both branches end here, so quitAtEnd is honoured with or without the password.
    End();
}

namespace {
const bool g_registered =
    engine::reflect::Register<DeveloperTour>("DeveloperDemo::DeveloperTour").Base<UiDemo::Tour>();
}

}  // namespace DeveloperDemo
