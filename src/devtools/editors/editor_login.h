// The developer panel's keypad login. Each key types its digit (shown as one
// "*"), delete takes the last one back, and OK checks the entry against the
// developer password's salted hash (EditorLoginSettings): a match swaps the
// panel to its home page, a mismatch gives the failure pulse and flashes
// `wrongEffect`. There is no lock-out and no message. The game stays paused
// while the keypad is enabled.
#pragma once

#include <string>

#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace Game::Scripts::UI::Editors {

class EditorLogin : public engine::Component {
public:
    // The digits typed so far; never logged or shown, cleared by every OK.
    std::string currentPassword;
    // Shows one "*" per typed digit.
    engine::Ref<engine::Text> virtualPassword;
    // Shown for kWrongEffectSeconds of real time after a wrong entry (the keypad
    // keeps the game paused, so a wait in game time would never end); optional.
    engine::Ref<engine::Transform> wrongEffect;

    static constexpr float kWrongEffectSeconds = 0.4f;

    // Responses of the keypad's keys: each digit key passes its own digit.
    void OnPressedKey(const std::string& number);
    void OnRemoveButton();
    void OnOkayButton();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::time::Routine ShowWrongEffect();
    engine::time::RoutineHandle _wrongEffect;
};

}  // namespace Game::Scripts::UI::Editors
