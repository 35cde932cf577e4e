// The level-succeeded, level-failed and tutorial panels. Their level buttons do
// not hide them: the next level's load does.
#pragma once

#include <string>

#include "engine/ui/ui.h"
#include "ui/panels/panel.h"

namespace Game::Scripts::UI {

class LevelFailedPanel : public ListenedPanel<ILevelFailedPanel> {
public:
    engine::Ref<engine::Text> levelText;  // a caption

    void TryAgainButtonTapped();
    void UpdateLevelText(const std::string& text);
};

class LevelSucceededPanel : public ListenedPanel<ILevelSucceededPanel> {
public:
    engine::Ref<engine::Text> levelText;  // a caption

    void NextButtonTapped();
    // Writes the caption, as the failed panel's does.
    void UpdateLevelText(const std::string& text);
};

// Shown from a level's load until its first touch; it has no buttons.
class TutorialPanel : public ListenedPanel<ITutorialPanel> {};

}  // namespace Game::Scripts::UI
