/*
 * Fills the level chooser at the first frame, passes the load and close buttons on to the
 * listener, and flips between the login and home pages. Filling and loading are tied by list order
 * alone: the listener receives the dropdown's value, not a level number or label. A missing
 * chooser or listener is tolerated, while a missing page is logged.
 */
#include "devtools/editors/editor_panel.h"

#include <fmt/format.h>

#include "flow/level/level_settings.h"
#include "flow/managers/game_manager.h"

namespace Game::Scripts::UI::Editors {

void EditorPanel::OnFirstFrame() {
    Panel::OnFirstFrame();
    std::vector<std::string> options;
    const int count = Game::Settings::LevelSettings::Current()->totalLevelCount;
    // The label is one more than the option's place in the list: with three levels, "Level #1" is
    // at place 0 and "Level #3" at place 2. A count of 0 adds nothing.
    for (int i = 1; i <= count; ++i) options.push_back(fmt::format("Level #{}", i));
    if (gameSettings && gameSettings->levelsDropdown) {
        // Entries already in the dropdown would otherwise stay ahead of the new ones and shift
        // their places.
        gameSettings->levelsDropdown->ClearOptions();
        gameSettings->levelsDropdown->AddOptions(options);
    }
}

void EditorPanel::LoadLevelButtonTapped() {
    // Without a chooser the index falls back to 0, so the button still reports a load.
    const int index = gameSettings && gameSettings->levelsDropdown ? gameSettings->levelsDropdown->Value() : 0;
    if (listener) listener->EditorPanelLoadLevelButtonTapped(*this, index);
}

void EditorPanel::CloseButtonTapped() {
    // The game is resumed before the close is reported, and also when no listener is set.
    VantorGame::Managers::GameManager::Instance()->ResumeGame();
    if (listener) listener->EditorPanelCloseButtonTapped(*this);
}

void EditorPanel::TogglePage() {
    // Both pages are tested before either is touched, so a missing one leaves the panel as it was.
    if (!loginPage || !homePage) {
        engine::log::Error("devtools", "'{}': the developer panel needs both its login and home pages",
                           Owner().Path());
        return;
    }
    // The login page's flag alone decides, and it is read before it is changed. Even if both pages
    // were on, or both off, exactly one is active afterwards: both on gives home, both off gives
    // login.
    const bool loginShown = loginPage->Owner().ActiveSelf();
    loginPage->Owner().SetActive(!loginShown);
    homePage->Owner().SetActive(loginShown);
}

namespace {
const bool g_registered = engine::reflect::Register<EditorPanel>("Game::Scripts::UI::Editors::EditorPanel")
                              .Base<Panel>()
                              .Field("loginPage", &EditorPanel::loginPage)
                              .Required()
                              .Field("homePage", &EditorPanel::homePage)
                              .Required()
                              .Field("gameSettings", &EditorPanel::gameSettings)
                              .Method("LoadLevelButtonTapped", &EditorPanel::LoadLevelButtonTapped)
                              .Method("CloseButtonTapped", &EditorPanel::CloseButtonTapped)
                              .Method("TogglePage", &EditorPanel::TogglePage);
}

}  // namespace Game::Scripts::UI::Editors
