// Decides which panels show when: on the level's events (load, start, success,
// fail, bound in data) and on the panels' buttons, which every panel reports to
// this manager, its listener.
//
//   level loaded          all hidden; progress 0.05 (shown as 0.06); game and tutorial panels
//   level started         tutorial hidden
//   level succeeded/failed  all hidden; the succeeded / failed panel
//   settings button       paused; settings button and tutorial hidden; settings panel shown
//   settings closed (at the end of its closing animation)
//                         resumed at the default time scale; settings panel hidden;
//                         settings button shown; tutorial again before the first touch
//   developer button / its close   developer panel shown / hidden
//   level buttons         load that level / restart / the next level (the load hides the panels)
#pragma once

#include "core/utilities/singleton.h"
#include "ui/panels/game_panel.h"
#include "ui/panels/level_panels.h"
#include "ui/panels/settings_panel.h"

namespace Game::Scripts::UI {

class MenuManager : public VantorGame::Utilities::Singleton<MenuManager>,
                    public IGamePanel,
                    public ISettingsPanel,
                    public ILevelFailedPanel,
                    public ILevelSucceededPanel,
                    public ITutorialPanel,
                    public IEditorPanel {
public:
    engine::Ref<UI::GamePanel> gamePanel;
    engine::Ref<UI::SettingsPanel> settingsPanel;
    engine::Ref<UI::LevelFailedPanel> levelFailedPanel;
    engine::Ref<UI::LevelSucceededPanel> levelSucceededPanel;
    engine::Ref<UI::TutorialPanel> tutorialPanel;
    // The developer panel; the menu flow only shows and hides it (and, when it is
    // a ListenedPanel<IEditorPanel>, sets itself as its listener).
    engine::Ref<Panel> editorPanel;

    UI::GamePanel* GamePanel() const { return gamePanel.Get(); }
    UI::SettingsPanel* SettingsPanel() const { return settingsPanel.Get(); }
    UI::LevelFailedPanel* LevelFailedPanel() const { return levelFailedPanel.Get(); }
    UI::LevelSucceededPanel* LevelSucceededPanel() const { return levelSucceededPanel.Get(); }
    UI::TutorialPanel* TutorialPanel() const { return tutorialPanel.Get(); }
    Panel* EditorPanel() const { return editorPanel.Get(); }

    // Responses to the level's events.
    void OnLevelLoad();
    void OnLevelStart();
    void OnLevelSuccess();
    void OnLevelFail();

    void GamePanelSettingsButtonTapped(UI::GamePanel& panel) override;
    void GamePanelEditorButtonTapped(UI::GamePanel& panel) override;
    void SettingsPanelCloseButtonTapped(UI::SettingsPanel& panel) override;
    void LevelFailedPanelTryAgainButtonTapped(UI::LevelFailedPanel& panel) override;
    void LevelSucceededPanelNextButtonTapped(UI::LevelSucceededPanel& panel) override;
    void EditorPanelLoadLevelButtonTapped(Editors::EditorPanel& panel, int levelIdx) override;
    void EditorPanelCloseButtonTapped(Editors::EditorPanel& panel) override;

protected:
    void OnFirstFrame() override;

private:
    // Hides the game, settings, succeeded, failed, tutorial and developer panels, in this order.
    void HideAllPanels();
};

}  // namespace Game::Scripts::UI
