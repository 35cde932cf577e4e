// The game panel's progress bar: the current and the next level number, and a
// slider kept clear of its two ends.
#pragma once

#include "engine/ui/ui.h"

namespace Game::Scripts::UI {

class LevelProgressBar : public engine::Component {
public:
    engine::Ref<engine::Text> currentLevelIndexText;
    engine::Ref<engine::Text> nextLevelIndexText;
    engine::Ref<engine::Slider> slider;  // 0..1

    // The number, and the number + 1.
    void UpdateLevelIndex(int displayingLevelIndex);
    // The slider at `newProgress` clamped to 0.06 ... 0.94.
    void UpdateProgressBar(float newProgress);
};

}  // namespace Game::Scripts::UI
