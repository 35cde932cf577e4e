/*
 * Turns a level number into the pair of labels at the bar's ends and a progress fraction into a
 * slider position, skipping whichever widgets are not set.
 */
#include "ui/panels/level_progress_bar.h"

#include <algorithm>

#include <fmt/format.h>

namespace Game::Scripts::UI {

// For 7 the labels read "7" and "8"; for 2147483647 the second reads "2147483648", where adding in
// int would overflow.
void LevelProgressBar::UpdateLevelIndex(int displayingLevelIndex) {
    if (currentLevelIndexText) currentLevelIndexText->text = fmt::format("{}", displayingLevelIndex);
    // Widened: the largest count a store can hold has a next one too.
    if (nextLevelIndexText) nextLevelIndexText->text = fmt::format("{}", static_cast<long long>(displayingLevelIndex) + 1);
}

void LevelProgressBar::UpdateProgressBar(float newProgress) {
    // Clamped, not rescaled: 0 lands on 0.06, 0.5 stays 0.5 and 1 lands on 0.94, so changes below
    // 0.06 or above 0.94 do not move the slider.
    if (slider) slider->SetValue(std::clamp(newProgress, 0.06f, 0.94f));
}

namespace {
const bool g_registered = engine::reflect::Register<LevelProgressBar>("Game::Scripts::UI::LevelProgressBar")
                              .Base<engine::Component>()
                              .Field("currentLevelIndexText", &LevelProgressBar::currentLevelIndexText)
                              .Field("nextLevelIndexText", &LevelProgressBar::nextLevelIndexText)
                              .Field("slider", &LevelProgressBar::slider)
                              .Method("UpdateLevelIndex", &LevelProgressBar::UpdateLevelIndex)
                              .Method("UpdateProgressBar", &LevelProgressBar::UpdateProgressBar);
}

}  // namespace Game::Scripts::UI
