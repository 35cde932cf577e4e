// The panel of play: the level caption and progress bar, the settings and
// developer buttons, a control shown only on developer devices, and the buff
// offer's panel (reached by other components as MenuManager.GamePanel.buffsOpener).
#pragma once

#include <string>
#include <vector>

#include "economy/buffs/buff_opener.h"
#include "ui/panels/level_progress_bar.h"
#include "ui/panels/panel.h"

namespace Game::Scripts::UI {

class GamePanel : public ListenedPanel<IGamePanel> {
public:
    engine::Ref<engine::Button> settingsButton;
    engine::Ref<engine::Text> levelIndexText;
    engine::Ref<LevelProgressBar> levelProgressBar;
    engine::Ref<engine::SceneObject> deviceTest;  // shown only on developer devices
    engine::Ref<Play::Idle::BuffOpener> buffsOpener;

    // Button actions: report to the listener (the settings button also clicks).
    void SettingsButtonTapped();
    void EditorButtonTapped();
    void UpdateLevelIndex(const std::string& displayingLevelText, int displayingLevelIndex);
    void UpdateProgressBar(float newProgress);
    void DisplaySettingsButton(bool display);
    // Shows the offer panel's scene object without drawing an offer.
    void OpenSkillArea();
    // Shows deviceTest exactly when this device's unique identifier is in the list.
    void CheckSpecificDevice(const std::vector<std::string>& deviceUniqueIds);

protected:
    void OnFirstFrame() override;
};

}  // namespace Game::Scripts::UI
