// The developer panel's game-settings page: fills the level chooser with the
// names of the catalogue's level templates. Its other responses have no effect:
// no game setting is read or written through this page yet.
#pragma once

#include "engine/ui/ui.h"

namespace Game::Scripts::UI::Components {
class RangeInputField;
}

namespace Game::Scripts::UI::Editors {

class EditorGameSettings : public engine::Component {
public:
    // Also filled by EditorPanel with "Level #" texts: whichever first-frame
    // hook runs later decides what it shows.
    engine::Ref<engine::Dropdown> levelsDropdown;

    // No effect.
    void OnRangeInputFieldChanged(Components::RangeInputField& field);
    void OnToggleValueChanged(bool value);
    void GetProperties();
    void SetProperties();

protected:
    void OnFirstFrame() override;
};

}  // namespace Game::Scripts::UI::Editors
