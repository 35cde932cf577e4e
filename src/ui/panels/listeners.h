// The interfaces through which panels report their buttons. Each operation
// receives the panel that reports.
#pragma once

namespace Game::Scripts::UI {

class GamePanel;
class SettingsPanel;
class LevelFailedPanel;
class LevelSucceededPanel;

namespace Editors {
class EditorPanel;  // the developer panel, built with the developer tools
}

class IGamePanel {
public:
    virtual ~IGamePanel() = default;
    virtual void GamePanelSettingsButtonTapped(GamePanel& panel) = 0;
    virtual void GamePanelEditorButtonTapped(GamePanel& panel) = 0;
};

class ISettingsPanel {
public:
    virtual ~ISettingsPanel() = default;
    // The end of the settings panel's closing animation.
    virtual void SettingsPanelCloseButtonTapped(SettingsPanel& panel) = 0;
};

class ILevelFailedPanel {
public:
    virtual ~ILevelFailedPanel() = default;
    virtual void LevelFailedPanelTryAgainButtonTapped(LevelFailedPanel& panel) = 0;
};

class ILevelSucceededPanel {
public:
    virtual ~ILevelSucceededPanel() = default;
    virtual void LevelSucceededPanelNextButtonTapped(LevelSucceededPanel& panel) = 0;
};

class ITutorialPanel {
public:
    virtual ~ITutorialPanel() = default;
};

class IEditorPanel {
public:
    virtual ~IEditorPanel() = default;
    virtual void EditorPanelLoadLevelButtonTapped(Editors::EditorPanel& panel, int levelIdx) = 0;
    virtual void EditorPanelCloseButtonTapped(Editors::EditorPanel& panel) = 0;
};

}  // namespace Game::Scripts::UI
