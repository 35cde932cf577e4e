/*
 * Forwards the retry and next buttons to the panels' listeners, writes the two captions, and
 * registers these panels and the tutorial panel with reflection.
 */
#include "ui/panels/level_panels.h"

namespace Game::Scripts::UI {

void LevelFailedPanel::TryAgainButtonTapped() {
    // The test comes first because the listener's arrow operator asserts that it is still there;
    // with none, the tap does nothing.
    if (listener) listener->LevelFailedPanelTryAgainButtonTapped(*this);
}

void LevelFailedPanel::UpdateLevelText(const std::string& text) {
    if (levelText) levelText->text = text;
}

void LevelSucceededPanel::NextButtonTapped() {
    if (listener) listener->LevelSucceededPanelNextButtonTapped(*this);
}

void LevelSucceededPanel::UpdateLevelText(const std::string& text) {
    if (levelText) levelText->text = text;
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<LevelFailedPanel>("Game::Scripts::UI::LevelFailedPanel")
        .Base<Panel>()
        .Field("levelText", &LevelFailedPanel::levelText)
        .Method("TryAgainButtonTapped", &LevelFailedPanel::TryAgainButtonTapped)
        .Method("UpdateLevelText", &LevelFailedPanel::UpdateLevelText);
    engine::reflect::Register<LevelSucceededPanel>("Game::Scripts::UI::LevelSucceededPanel")
        .Base<Panel>()
        .Field("levelText", &LevelSucceededPanel::levelText)
        .Method("NextButtonTapped", &LevelSucceededPanel::NextButtonTapped)
        .Method("UpdateLevelText", &LevelSucceededPanel::UpdateLevelText);
    // Nothing of its own to list: Display and Hide come from the Panel base.
    engine::reflect::Register<TutorialPanel>("Game::Scripts::UI::TutorialPanel").Base<Panel>();
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::UI
