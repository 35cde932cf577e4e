// The developer panel: a keypad login page and, once the right password is
// typed, a home page of developer pages (level chooser, camera, device,
// console). It reports its load and close buttons to its listener, the menu
// manager, which shows and hides it. Whichever page was showing when it closed
// shows again when it opens.
#pragma once

#include "devtools/editors/editor_game_settings.h"
#include "devtools/editors/editor_home.h"
#include "devtools/editors/editor_login.h"
#include "ui/panels/panel.h"

namespace Game::Scripts::UI::Editors {

class EditorPanel : public ListenedPanel<IEditorPanel> {
public:
    engine::Ref<EditorLogin> loginPage;
    engine::Ref<EditorHome> homePage;
    // Holds the level chooser, which this panel fills with "Level 1" ... "Level N"
    // (N = LevelSettings.totalLevelCount) at its first frame.
    engine::Ref<EditorGameSettings> gameSettings;

    // Button actions: load the level chosen in the level chooser; resume the game
    // and report the close.
    void LoadLevelButtonTapped();
    void CloseButtonTapped();
    // Hides whichever of the login and home pages is showing and shows the other.
    void TogglePage();

protected:
    void OnFirstFrame() override;
};

}  // namespace Game::Scripts::UI::Editors
