/*
 * Fills the level dropdown once, on the first frame, from the level templates in the current level
 * settings. The remaining responses are empty and leave all state alone.
 */
#include "devtools/editors/editor_game_settings.h"

#include "flow/level/level_settings.h"

namespace Game::Scripts::UI::Editors {

void EditorGameSettings::OnFirstFrame() {
    if (!levelsDropdown) return;
    std::vector<std::string> names;
    for (const auto& level : Game::Settings::LevelSettings::Current()->allLevelTemplates) {
        // Empty template slots are skipped, so a dropdown position need not equal a template
        // index: with the second of three slots empty, option 1 is template 2.
        if (level) names.push_back(Game::Settings::LevelSettings::NameOf(*level));
    }
    // AddOptions adds to what is there, so the list is cleared first to drop options set earlier.
    levelsDropdown->ClearOptions();
    levelsDropdown->AddOptions(names);
}

void EditorGameSettings::OnRangeInputFieldChanged(Components::RangeInputField&) {}
void EditorGameSettings::OnToggleValueChanged(bool) {}
void EditorGameSettings::GetProperties() {}
void EditorGameSettings::SetProperties() {}

namespace {
const bool g_registered = engine::reflect::Register<EditorGameSettings>(
                              "Game::Scripts::UI::Editors::EditorGameSettings")
                              .Base<engine::Component>()
                              .Field("levelsDropdown", &EditorGameSettings::levelsDropdown)
                              .Method("OnToggleValueChanged", &EditorGameSettings::OnToggleValueChanged)
                              .Method("GetProperties", &EditorGameSettings::GetProperties)
                              .Method("SetProperties", &EditorGameSettings::SetProperties);
}

}  // namespace Game::Scripts::UI::Editors
