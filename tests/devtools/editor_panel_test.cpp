/*
 * Drives the developer panel as a user would: open it, type on the keypad, confirm, and see which
 * page shows. Start writes the settings, builds the scene and runs the first frames, and Open must
 * follow it before a test looks at the pages. The keypad and home pages share one panel, and
 * either of them pauses the game. Haptic pulses are limited by game time, so tests that count them
 * must let time run, while the flash after a wrong password runs on real time.
 */
#include "devtools/editors/editor_login.h"
#include "devtools/editors/editor_login_settings.h"
#include "devtools/editors/editor_panel.h"
#include "devtools_fixture.h"
#include "engine/sdk/haptics.h"
#include "flow/managers/game_manager.h"
#include "ui/menu_manager.h"

using Game::Scripts::UI::Editors::EditorLogin;
using Game::Scripts::UI::Editors::EditorPanel;
using Game::Scripts::UI::Editors::PasswordHash;
using VantorGame::Managers::GameManager;
using namespace devtools_testing;

namespace {

// The developer panel behind the menu manager, closed, with its keypad page
// showing and a home page of one level-chooser page. The password is "4071".
class EditorPanelTest : public DevtoolsTest {
protected:
    // levelCount and the template list are set apart: there is one template, Forest, whatever the
    // count. That lets a test tell which of the two filled the level chooser.
    void Start(int levelCount = 3, const std::string& password = "4071") {
        // The hash is made from the plain password on the spot, so each test can choose its own.
        env.Write("EditorLoginSettings", R"({"type": "EditorLoginSettings", "passwordHash": ")" +
                                             PasswordHash::Of(password, true).encoded + R"("})");
        env.Write("Levels/Forest", R"({"template": {"name": "Forest"}})");
        env.Write("LevelSettings", R"({"type": "LevelSettings", "allLevelTemplates": ["Levels/Forest"],
            "totalLevelCount": )" + std::to_string(levelCount) + "}");
        StartScene(R"({"name": "GameManager", "components": [{"type": "GameManager"}]},
                      {"name": "Menu", "components": [{"type": "MenuManager", "editorPanel": "Canvas/Editor"}]})",
                   R"({"name": "Editor", "active": false, "components": [{"type": "RectTransform"},
                        {"type": "EditorPanel", "loginPage": "Canvas/Editor/Login", "homePage": "Canvas/Editor/Home",
                         "gameSettings": "Canvas/Editor/Home/Levels"}],
                       "children": [
                        {"name": "Login", "components": [{"type": "RectTransform"}, {"type": "EditorLogin",
                          "virtualPassword": "Canvas/Editor/Login/Stars", "wrongEffect": "Canvas/Editor/Login/Wrong"}],
                         "children": [{"name": "Stars", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
                                      {"name": "Wrong", "active": false, "components": [{"type": "RectTransform"}]}]},
                        {"name": "Home", "active": false, "components": [{"type": "RectTransform"},
                          {"type": "EditorHome", "views": [{"viewName": "Levels", "view": "Canvas/Editor/Home/Levels"}]}],
                         "children": [{"name": "Levels", "components": [{"type": "RectTransform"},
                           {"type": "EditorGameSettings", "levelsDropdown": "Canvas/Editor/Home/Levels/Choice"}],
                           "children": [{"name": "Choice", "components": [{"type": "RectTransform"},
                             {"type": "Image"}, {"type": "Dropdown"}]}]}]}]})");
        // Past the haptics' first 0.1 s, in which every pulse is dropped.
        Frames(10);
    }
    // Display alone is not enough: the frames after it let the opened pages do their first work.
    void Open() {
        Panel().Display();
        Frames();
    }
    // The keypad keeps the game paused, and the haptics let one pulse through per
    // 0.1 s of game time: tests of the pulses let time run between presses.
    void Unpause() { env.Get().GetClock().SetTimeScale(1); }
    // 0.15 s is more than the 0.1 s between pulses, but it only counts as game time after Unpause.
    void Later() { env.Get().Step(0.15f); }
    EditorPanel& Panel() { return Get<EditorPanel>("Canvas/Editor"); }
    EditorLogin& Login() { return Get<EditorLogin>("Canvas/Editor/Login"); }
    // Sends one key per digit, as the keypad's buttons do, with no frame in between.
    void Type(const std::string& digits) {
        for (char d : digits) Login().OnPressedKey(std::string(1, d));
    }
    // A page counts as shown only if its parents are active too, so a closed panel hides both
    // pages.
    bool Shown(const std::string& path) { return Object(path).ActiveInHierarchy(); }
    float TimeScale() { return env.Get().GetClock().TimeScale(); }
    std::uint64_t Pulses(engine::HapticKind kind) { return env.Get().GetPlatform().GetHaptics().PulseCount(kind); }
};

TEST_F(EditorPanelTest, TheLevelChooserListsLevelOneToTheCatalogueCountUntilItsPageFirstOpens) {
    Start(3);
    Open();
    const auto& chooser = Get<engine::Dropdown>("Canvas/Editor/Home/Levels/Choice");
    // The panel fills the chooser from the count of 3, numbering from one, although only one
    // template exists.
    EXPECT_THAT(chooser.Options(), testing::ElementsAre("Level #1", "Level #2", "Level #3"));
    // The page's own first frame comes later, when the home page first shows,
    // and writes the template names over them.
    Panel().TogglePage();
    Frames();
    // The names replace the numbered entries and are not added to them, so one entry is left.
    EXPECT_THAT(chooser.Options(), testing::ElementsAre("Forest"));
}

TEST_F(EditorPanelTest, NoLevelsGiveAnEmptyChooser) {
    // The template is still listed, so an empty chooser shows that the count decides at this
    // point.
    Start(0);
    Open();
    EXPECT_TRUE(Get<engine::Dropdown>("Canvas/Editor/Home/Levels/Choice").Options().empty());
}

TEST_F(EditorPanelTest, EachDigitShowsAStarAndPulses) {
    Start();
    Open();
    Unpause();
    // Each press is followed by Later, so that its pulse is not dropped for coming too soon after
    // the last.
    for (int i = 1; i <= 3; ++i) {
        Login().OnPressedKey(std::to_string(i));
        EXPECT_EQ(TextOf("Canvas/Editor/Login/Stars"), std::string(static_cast<size_t>(i), '*'));
        EXPECT_EQ(Pulses(engine::HapticKind::MediumImpact), static_cast<std::uint64_t>(i));
        Later();
    }
    EXPECT_EQ(Login().currentPassword, "123");
    // Deleting a digit pulses in the same way, which makes the fourth.
    Login().OnRemoveButton();
    EXPECT_EQ(TextOf("Canvas/Editor/Login/Stars"), "**");
    EXPECT_EQ(Login().currentPassword, "12");
    EXPECT_EQ(Pulses(engine::HapticKind::MediumImpact), 4u);
}

TEST_F(EditorPanelTest, DeletingWithNothingTypedDoesNothingAndDoesNotPulse) {
    Start();
    Open();
    Unpause();
    Login().OnRemoveButton();
    EXPECT_EQ(TextOf("Canvas/Editor/Login/Stars"), "");
    // Counts pulses of every kind, not just the one a key gives.
    EXPECT_EQ(env.Get().GetPlatform().GetHaptics().PulseCount(), 0u);
}

TEST_F(EditorPanelTest, AWrongPasswordGivesTheFailurePulseFlashesAndOpensNothing) {
    Start();
    Open();
    Unpause();
    // The four digits come at the same game time, so the wait after them is needed or the failure
    // pulse would be dropped.
    Type("4072");
    Later();
    Login().OnOkayButton();
    EXPECT_EQ(Pulses(engine::HapticKind::Failure), 1u);
    // A wrong attempt clears the entry, so the next one starts from nothing.
    EXPECT_EQ(Login().currentPassword, "");
    EXPECT_EQ(TextOf("Canvas/Editor/Login/Stars"), "");
    EXPECT_TRUE(Shown("Canvas/Editor/Login"));
    EXPECT_FALSE(Shown("Canvas/Editor/Home"));
    // The flash runs in real time, so it ends while the keypad keeps the game paused.
    env.Get().GetClock().SetTimeScale(0);
    EXPECT_TRUE(Shown("Canvas/Editor/Login/Wrong"));
    // The first step carries real time 0.05 s past the length of the flash, and the short one
    // gives it another frame to finish in.
    env.Get().Step(EditorLogin::kWrongEffectSeconds + 0.05f);
    env.Get().Step(0.02f);
    EXPECT_FALSE(Shown("Canvas/Editor/Login/Wrong"));
    // No lock-out: the right one still opens.
    Type("4071");
    Login().OnOkayButton();
    EXPECT_TRUE(Shown("Canvas/Editor/Home"));
}

TEST_F(EditorPanelTest, TheRightPasswordOpensTheHomePageWhichStaysForTheNextOpening) {
    Start();
    Open();
    EXPECT_EQ(TimeScale(), 0);
    Type("4071");
    Login().OnOkayButton();
    EXPECT_FALSE(Shown("Canvas/Editor/Login"));
    EXPECT_TRUE(Shown("Canvas/Editor/Home/Levels"));
    EXPECT_EQ(TimeScale(), 0);  // the home page pauses as the keypad did
    // The entry is cleared after success too, not only after a wrong password.
    EXPECT_EQ(Login().currentPassword, "");
    Panel().CloseButtonTapped();
    EXPECT_FALSE(Shown("Canvas/Editor"));
    // Closing the panel gives the game its normal speed back.
    EXPECT_EQ(TimeScale(), 1);
    Open();
    // The panel remembers the page it was on, so within the same run the keypad does not come
    // back.
    EXPECT_TRUE(Shown("Canvas/Editor/Home"));
    EXPECT_FALSE(Shown("Canvas/Editor/Login"));
}

// Pairs the password that is set with whether an empty entry should open the home page.
struct EmptyEntry {
    const char* name;
    const char* password;
    bool opens;
};
class EmptyEntryTest : public EditorPanelTest, public testing::WithParamInterface<EmptyEntry> {};

TEST_P(EmptyEntryTest, OkWithNothingTypedComparesTheEmptyString) {
    Start(3, GetParam().password);
    Open();
    // Nothing is typed first. The empty entry is compared like any other, so it fails against 4071
    // and matches only when the password itself is empty.
    Login().OnOkayButton();
    EXPECT_EQ(Shown("Canvas/Editor/Home"), GetParam().opens);
}
INSTANTIATE_TEST_SUITE_P(Passwords, EmptyEntryTest,
                         testing::Values(EmptyEntry{"Set", "4071", false}, EmptyEntry{"Empty", "", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditorPanelTest, TogglePageSwapsTheTwoPages) {
    Start();
    Open();
    // Both pages are checked after each toggle, so showing one without hiding the other would
    // fail. The second toggle must lead back to the keypad.
    Panel().TogglePage();
    EXPECT_TRUE(Shown("Canvas/Editor/Home"));
    EXPECT_FALSE(Shown("Canvas/Editor/Login"));
    Panel().TogglePage();
    EXPECT_FALSE(Shown("Canvas/Editor/Home"));
    EXPECT_TRUE(Shown("Canvas/Editor/Login"));
}

}  // namespace
