// The panel of play: the level caption and progress bar, the settings and
// developer buttons, a control shown only on developer devices, and the buff
// offer's panel (reached by other components as MenuManager.GamePanel.buffsOpener).
#pragma once

#include <cstdint>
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
    // The currency counter and the coins counted by OnCoinCollect (its start value is authored).
    engine::Ref<engine::Text> collectibleBarText;
    std::int32_t coinIndex = 0;

    // Button actions: report to the listener (the settings button also clicks).
    void SettingsButtonTapped();
    void EditorButtonTapped();
    void UpdateLevelIndex(const std::string& displayingLevelText, int displayingLevelIndex);
    void UpdateProgressBar(float newProgress);
    void DisplaySettingsButton(bool display);
    // Shows the offer panel's scene object without drawing an offer.
    void OpenSkillArea();
    // The counter shows the first currency's amount (CollectibleManager); the
    // manager calls this after it saves or loads the amounts.
    void UpdateCollectibleBar();
    // Counts one coin more and shows the count (overwritten by the next
    // UpdateCollectibleBar).
    void OnCoinCollect();
    // Shows deviceTest exactly when this device's unique identifier is in the list.
    void CheckSpecificDevice(const std::vector<std::string>& deviceUniqueIds);

protected:
    void OnFirstFrame() override;
};

}  // namespace Game::Scripts::UI
