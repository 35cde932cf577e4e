#include "devtools/editors/camera_settings.h"
#include "devtools/editors/editor_login.h"
#include "devtools/editors/editor_panel.h"
#include "flow/level/level_settings.h"
#include "support/menu_test.h"

using namespace sinkhole::test;
using Game::Scripts::UI::Editors::EditorLogin;

namespace {

// The shipped developer panel on the shipped game canvas, played by taps. The
// right password is the shipped setting's and stays out of the tests: the
// right-password path is tested over a test hash (editor_panel_test.cpp).
class ShippedDeveloperPanelTest : public MenuTest {
protected:
    ShippedDeveloperPanelTest() : MenuTest("devtools") {}
    void SetUp() override {
        StartMenu();
        Frames(2);
        // What the game panel's developer button does (it shows only on developer devices).
        MenuManager::Instance()->GamePanelEditorButtonTapped(*MenuManager::Instance()->GamePanel());
        Frames(2);
    }
    static std::string Key(const std::string& name) { return "Canvas/Editor/Login/Window/Keys/" + name; }
    std::string Stars() { return Get<engine::Text>("Canvas/Editor/Login/Window/Entry/Stars")->text; }
};

TEST_F(ShippedDeveloperPanelTest, OpensOnTheKeypadAndPausesTheGame) {
    EXPECT_TRUE(Active("Canvas/Editor/Login"));
    EXPECT_FALSE(Active("Canvas/Editor/Home"));
    EXPECT_EQ(TimeScale(), 0);
    const auto& options = Get<engine::Dropdown>("Canvas/Editor/Home/Window/Pages/Levels/Choice")->Options();
    ASSERT_EQ(options.size(), static_cast<size_t>(Game::Settings::LevelSettings::Current()->totalLevelCount));
    ASSERT_FALSE(options.empty());
    EXPECT_EQ(options.front(), "Level #1");
}

TEST_F(ShippedDeveloperPanelTest, EveryKeyTypesItsDigitAndTheEntryIsClearedByAWrongOk) {
    for (int d = 0; d <= 9; ++d) Tap(Key("Key" + std::to_string(d)));
    EXPECT_EQ(Stars(), "**********");
    EXPECT_EQ(Get<EditorLogin>("Canvas/Editor/Login")->currentPassword, "0123456789");
    Tap(Key("Delete"));
    EXPECT_EQ(Stars(), "*********");
    Tap(Key("Okay"));
    EXPECT_EQ(Stars(), "");
    EXPECT_TRUE(Active("Canvas/Editor/Login/Window/Wrong"));
    EXPECT_FALSE(Active("Canvas/Editor/Home"));
}

TEST_F(ShippedDeveloperPanelTest, TheCloseButtonHidesThePanelAndResumesTheGame) {
    Tap("Canvas/Editor/Login/Window/Close");
    EXPECT_FALSE(Active("Canvas/Editor"));
    EXPECT_EQ(TimeScale(), 1);
}

TEST_F(ShippedDeveloperPanelTest, TheLoadButtonLoadsTheChosenLevelWhoseLoadClosesThePanel) {
    Get<Game::Scripts::UI::Editors::EditorPanel>("Canvas/Editor")->TogglePage();  // as the right password does
    Frames(2);
    auto* chooser = Get<engine::Dropdown>("Canvas/Editor/Home/Window/Pages/Levels/Choice");
    ASSERT_GE(chooser->Options().size(), 2u);
    chooser->SetValue(1);
    Tap("Canvas/Editor/Home/Window/Pages/Levels/Load");
    Frames(2);
    EXPECT_EQ(LevelManager::Instance()->CurrentLevelIdx(), 1);
    EXPECT_FALSE(Active("Canvas/Editor"));
    EXPECT_EQ(TimeScale(), 1);
}

// The level's cameras live inside the level instance, not at a scene root:
// the choice buttons found none there and chose nothing.
TEST_F(ShippedDeveloperPanelTest, TheCameraButtonsChooseTheLoadedLevelsCameras) {
    Get<Game::Scripts::UI::Editors::EditorPanel>("Canvas/Editor")->TogglePage();
    Frames(2);
    Tap("Canvas/Editor/Home/Window/Tabs/Tab1");
    Frames(1);  // the page shown by the tap is laid out
    ASSERT_TRUE(Active("Canvas/Editor/Home/Window/Pages/Camera"));
    ASSERT_NE(CurrentLevel(), nullptr);
    const std::string level = CurrentLevel()->Owner().Path();
    auto* page = Get<Game::Scripts::UI::Editors::CameraSettings>("Canvas/Editor/Home/Window/Pages/Camera");
    for (const auto& [button, camera] : {std::pair{"Choose0", "Cameras/Follow"}, std::pair{"Choose1", "Cameras/Top"}}) {
        Tap(std::string("Canvas/Editor/Home/Window/Pages/Camera/") + button);
        ASSERT_NE(page->CurrentVirtualCamera(), nullptr) << button;
        EXPECT_EQ(page->CurrentVirtualCamera()->Owner().Path(), level + "/" + camera);
        // The offset shown is the camera's own.
        const engine::Vector3 offset = page->CurrentVirtualCamera()->Body()->Offset();
        EXPECT_EQ(page->offset, offset) << button;
    }
}

}  // namespace
