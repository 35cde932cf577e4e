/*
 * Taps through the menu and checks which panels are shown, what the top bar says, what the
 * switches store and when time stands still. MenuFlowTest begins each test with the level already
 * loaded, while MenuStartTest leaves the start to the test, which can then change data, time scale
 * or panels before the first frame. After a tap that opens or closes the settings, the animation
 * has to be run out before its result can be relied on.
 */
#include "flow/managers/game_manager.h"
#include "flow/managers/persist_manager.h"
#include "support/menu_test.h"
#include "ui/settings/developer_settings.h"

using namespace sinkhole::test;
using Game::Scripts::UI::GamePanel;
using VantorGame::Managers::PersistManager;

namespace {

// Expected lists must keep this order, since ElementsAre compares position by position. A panel
// not named here, such as the developer panel, goes unnoticed by those checks.
const char* kPanels[] = {"Game", "Settings", "Succeeded", "Failed", "Tutorial"};

class MenuFlowTest : public MenuTest {
protected:
    MenuFlowTest() : MenuTest("ui") {}
    void SetUp() override {
        StartMenu();
        Frames(2);  // the level loads at the first frame
    }
    // The panels shown, in kPanels order.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const char* p : kPanels)
            if (Active(std::string("Canvas/") + p)) out.push_back(p);
        return out;
    }
    float Slider() { return Get<engine::Slider>("Canvas/Game/TopBar/Progress/Bar")->Value(); }
    std::string TextOf(const std::string& path) { return Get<engine::Text>(path)->text; }
    void FirstTouch() { Tap("Canvas/Tutorial"); }
    // The settings button, then its opening animation to its end.
    void OpenSettings() {
        Tap("Canvas/Game/TopBar/Settings");
        // The tap has stopped game time, so this half second passes in real time only.
        Seconds(0.5);
    }
    // The close button, then the closing animation to its end.
    void CloseSettings() {
        Tap("Canvas/Settings/Window/Close");
        // Without this wait the panel is still shown and time still stands at 0.
        Seconds(0.5);
    }
};

TEST_F(MenuFlowTest, ALevelLoadShowsExactlyTheGamePanelAndTheTutorial) {
    EXPECT_THAT(Shown(), testing::ElementsAre("Game", "Tutorial"));
    EXPECT_FLOAT_EQ(Slider(), 0.06f);  // 0.05 clamped
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Caption"), "LEVEL 1");
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Progress/Current/Number"), "1");
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Progress/Next/Number"), "2");
}

TEST_F(MenuFlowTest, TheFirstTouchHidesTheTutorial) {
    FirstTouch();
    EXPECT_EQ(CurrentLevel()->state, Level::State::Started);
    EXPECT_THAT(Shown(), testing::ElementsAre("Game"));
}

TEST_F(MenuFlowTest, TheCaptionAndBarShowTheDisplayedLevel) {
    UIController::Instance()->UpdateLevelIndex(7);
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Caption"), "LEVEL 7");
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Progress/Current/Number"), "7");
    // The right-hand number is the displayed level plus one, so it needs no level of that index to
    // exist in this test.
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Progress/Next/Number"), "8");
}

TEST_F(MenuFlowTest, TheProgressBarKeepsClearOfItsEnds) {
    GamePanel* panel = MenuManager::Instance()->GamePanel();
    // Each pair is the progress given and the bar value expected. Values are held between 0.06 and
    // 0.94: 0.99 and 2 both give 0.94, 0 and -3 both give 0.06, and 0.5 passes unchanged.
    for (const auto& [progress, shown] : std::vector<std::pair<float, float>>{
             {0.99f, 0.94f}, {0.5f, 0.5f}, {0.0f, 0.06f}, {-3.0f, 0.06f}, {0.94f, 0.94f}, {2.0f, 0.94f}}) {
        panel->UpdateProgressBar(progress);
        EXPECT_FLOAT_EQ(Slider(), shown) << progress;
    }
}

TEST_F(MenuFlowTest, SuccessAndFailureShowTheirPanelsAndTheirButtonsLoadLevels) {
    FirstTouch();
    LevelManager::Instance()->StartCurrentLevelBeforeSuccess();
    EXPECT_THAT(Shown(), testing::ElementsAre("Succeeded"));
    Seconds(0.5);
    Tap("Canvas/Succeeded/Window/Action");
    Frames(1);
    EXPECT_THAT(Shown(), testing::ElementsAre("Game", "Tutorial"));  // the next level's load
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Caption"), "LEVEL 2");
    // The index counts from 0 and the caption from 1, so index 1 goes with LEVEL 2.
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelIdx(), 1);
    FirstTouch();
    LevelManager::Instance()->StartCurrentLevelBeforeFail();
    EXPECT_THAT(Shown(), testing::ElementsAre("Failed"));
    Seconds(0.5);
    Tap("Canvas/Failed/Window/Action");
    Frames(1);
    EXPECT_THAT(Shown(), testing::ElementsAre("Game", "Tutorial"));
    // Failure moves neither the index nor the caption, where success moved both by one.
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelIdx(), 1);  // the same level again
    EXPECT_EQ(TextOf("Canvas/Game/TopBar/Caption"), "LEVEL 2");
}

// ---------------------------------------------------------------------------
// The settings panel

TEST_F(MenuFlowTest, TheSettingsButtonPausesAndOnlyTheEndOfTheClosingAnimationResumes) {
    FirstTouch();
    OpenSettings();
    EXPECT_EQ(TimeScale(), 0);
    EXPECT_THAT(Shown(), testing::ElementsAre("Game", "Settings"));
    // The button that opened the panel is hidden as long as the panel is open, and comes back with
    // the resume.
    EXPECT_FALSE(Active("Canvas/Game/TopBar/Settings"));
    Seconds(1);
    Tap("Canvas/Settings/Window/Close");
    EXPECT_EQ(TimeScale(), 0) << "the close button alone does not resume";
    EXPECT_TRUE(Active("Canvas/Settings"));
    Seconds(0.5);  // the closing animation runs in real time
    EXPECT_EQ(TimeScale(), 1);
    EXPECT_THAT(Shown(), testing::ElementsAre("Game"));  // no tutorial after the first touch
    EXPECT_TRUE(Active("Canvas/Game/TopBar/Settings"));
}

TEST_F(MenuFlowTest, ClosingTheSettingsBeforeTheFirstTouchBringsTheTutorialBack) {
    // There is no FirstTouch before this, so the level has not started and the tutorial still has
    // a reason to return.
    OpenSettings();
    EXPECT_THAT(Shown(), testing::ElementsAre("Game", "Settings"));
    CloseSettings();
    EXPECT_THAT(Shown(), testing::ElementsAre("Game", "Tutorial"));
}

class MenuStartTest : public MenuTest {
protected:
    MenuStartTest() : MenuTest("ui") {}
};

TEST_F(MenuStartTest, ClosingTheSettingsRestoresTheTimeScaleCapturedAtTheFirstFrame) {
    StartMenu();
    // Must come before the first frame, when the scale is captured. After it, 1 would be captured
    // and the last check would see 1 instead of 0.5.
    E().GetClock().SetTimeScale(0.5f);
    Frames(2);
    Tap("Canvas/Game/TopBar/Settings");
    EXPECT_EQ(TimeScale(), 0);
    Seconds(0.5);
    Tap("Canvas/Settings/Window/Close");
    Seconds(0.5);
    EXPECT_FLOAT_EQ(TimeScale(), 0.5f);
}

TEST_F(MenuStartTest, AMalformedDeveloperDeviceIsReportedByIndex) {
    std::filesystem::remove(env.Dir() / "data/DeveloperSettings.json");
    // Entry 0 is well formed. Entry 1 is the same identifier in lower case and entry 2 is too
    // short, so two reports are due: case counts, and one bad entry does not keep the next from
    // being reported.
    env.Write("DeveloperSettings", R"({"type": "DeveloperSettings", "deviceUniqueIds": ["4C2E9A71-B83D05F6A1C7E294",
        "4c2e9a71-b83d05f6a1c7e294", "short"]})");
    // Has to exist before the menu starts, or messages logged during the start would be missed.
    engine::log::Capture capture;
    StartMenu();
    Frames(2);
    const auto errors = capture.Texts("ui");
    // An assertion, because the lines below index both entries and would read past the end of a
    // shorter list.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], testing::HasSubstr("/deviceUniqueIds/1: expected a device identifier"));
    EXPECT_THAT(errors[1], testing::HasSubstr("/deviceUniqueIds/2: expected a device identifier"));
}

TEST_F(MenuFlowTest, TheHapticsSwitchFlipsTheStoredSwitchAndShowsTheOffMarkOnlyWhileOff) {
    OpenSettings();
    const std::string mark = "Canvas/Settings/Window/Haptics/Switch/OffMark";
    EXPECT_FALSE(Active(mark));
    Tap("Canvas/Settings/Window/Haptics/Switch");
    EXPECT_FALSE(PersistManager::Instance()->HapticsEnabled());
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(E().GetPrefs().GetInt("HapticsEnabled", -1), 0);
    EXPECT_TRUE(Active(mark));
    Tap("Canvas/Settings/Window/Haptics/Switch");
    EXPECT_TRUE(PersistManager::Instance()->HapticsEnabled());
    EXPECT_EQ(E().GetPrefs().GetInt("HapticsEnabled", -1), 1);
    EXPECT_FALSE(Active(mark));
}

TEST_F(MenuFlowTest, TurningSoundOffIsSilentAndTurningItOnClicks) {
    OpenSettings();
    auto* source = Get<engine::AudioSource>("SoundManager");
    // Counted after the panel has opened, so any sound of that tap is already included. Switching
    // off must leave the count as it is, and switching on must add exactly one voice.
    const int before = source->VoiceCount();
    Tap("Canvas/Settings/Window/Sound/Switch");
    EXPECT_FALSE(PersistManager::Instance()->SoundsEnabled());
    EXPECT_TRUE(Active("Canvas/Settings/Window/Sound/Switch/OffMark"));
    EXPECT_EQ(source->VoiceCount(), before);
    Tap("Canvas/Settings/Window/Sound/Switch");
    EXPECT_EQ(source->VoiceCount(), before + 1);
}

TEST_F(MenuFlowTest, TheSwitchesShowTheStoredStateWhenThePanelOpens) {
    // Changed behind the panel's back, not through its switch, so the mark can only be right if
    // the panel reads the stored state when it opens.
    PersistManager::Instance()->SoundsEnabled(false);
    OpenSettings();
    EXPECT_TRUE(Active("Canvas/Settings/Window/Sound/Switch/OffMark"));
    EXPECT_FALSE(Active("Canvas/Settings/Window/Haptics/Switch/OffMark"));
}

// ---------------------------------------------------------------------------
// The developer panel: built with the developer tools, reached here as a Panel.

class DeveloperPanelStandIn : public Game::Scripts::UI::ListenedPanel<Game::Scripts::UI::IEditorPanel> {};

TEST_F(MenuFlowTest, TheDeveloperButtonShowsTheDeveloperPanelWhichTheNextLoadHides) {
    engine::SceneObject& object = E().GetWorld().CreateObject("Developer");
    auto* developer = object.AddComponent<DeveloperPanelStandIn>();
    // Starts hidden, so that being active later is the work of the button.
    object.SetActive(false);
    MenuManager* menu = MenuManager::Instance();
    menu->editorPanel = developer;
    menu->GamePanel()->EditorButtonTapped();
    EXPECT_TRUE(object.ActiveSelf());
    // Called directly, without loading a level, so the hiding is checked on its own.
    menu->OnLevelLoad();
    EXPECT_FALSE(object.ActiveSelf());
}

TEST_F(MenuStartTest, TheMenuListensToTheDeveloperPanelItKnowsOnlyAsAPanel) {
    StartMenu();
    engine::SceneObject& object = E().GetWorld().CreateObject("Developer");
    auto* developer = object.AddComponent<DeveloperPanelStandIn>();
    // Set before any frame is stepped here, because the menu connects itself as the listener in
    // its first frame. In the test above that frame has already passed.
    MenuManager::Instance()->editorPanel = developer;
    Frames(1);  // the menu's first frame
    // The cast turns the menu into the interface type that the listener holds, so both sides point
    // at the same base part of the object.
    EXPECT_EQ(developer->listener.Get(), static_cast<Game::Scripts::UI::IEditorPanel*>(MenuManager::Instance()));
}

// ---------------------------------------------------------------------------
// The developer-device control

TEST_F(MenuFlowTest, TheDeveloperControlShowsOnlyOnListedDevices) {
    // The panel is not passed this object, so its identifier must be set before the calls that
    // compare against it.
    engine::FixedDeviceInfo device;
    GamePanel* panel = MenuManager::Instance()->GamePanel();
    device.uniqueIdentifier = "0123ABCD-0000111122223333";
    panel->CheckSpecificDevice({"0123ABCD-0000111122223333"});
    EXPECT_TRUE(Active("Canvas/Game/TopBar/Developer"));
    panel->CheckSpecificDevice({"0123abcd-0000111122223333"});  // exact comparison
    EXPECT_FALSE(Active("Canvas/Game/TopBar/Developer"));
    // The control is already hidden by now; this checks that an empty list does not bring it back.
    panel->CheckSpecificDevice({});
    EXPECT_FALSE(Active("Canvas/Game/TopBar/Developer"));
}

TEST_F(MenuFlowTest, ThisDeviceIsNotInTheShippedList) {
    EXPECT_FALSE(Active("Canvas/Game/TopBar/Developer"));
    const auto& ids = Game::Settings::DeveloperSettings::Current()->deviceUniqueIds;
    // Guards the access to the first entry, and ties the test to the shipped data: listing a
    // second device there means changing this count.
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_TRUE(Game::Settings::DeveloperSettings::IsDeviceIdentifier(ids[0]));
}

}  // namespace

// The shipped data is linked into the test's folder: a test's own file of a
// shipped name once wrote through the link into the shipped folder.
TEST_F(MenuStartTest, AFileWrittenByATestLeavesTheShippedOneAlone) {
    // Read before the write below, which replaces the link with a plain file. It throws if the
    // file is not a link, so the test cannot pass without linked data.
    const auto shipped = std::filesystem::read_symlink(env.Dir() / "data/DeveloperSettings.json");
    const std::string before = ReadText(shipped);
    env.Write("DeveloperSettings", R"({"type": "DeveloperSettings", "deviceUniqueIds": []})");
    env.Write("Events/OnlyThisTest", R"({"type": "GameEvent"})");
    EXPECT_EQ(ReadText(shipped), before);
    // A new name needs its own check: were the Events folder itself a link, the new file would
    // land in the shipped folder although no existing file changed.
    EXPECT_FALSE(std::filesystem::exists(shipped.parent_path() / "Events/OnlyThisTest.json"));
}
