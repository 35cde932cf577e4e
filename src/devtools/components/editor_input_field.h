// A stepper: a value with minus and plus buttons that keep it inside
// [minValue, maxValue]; SetValue from code may put it anywhere.
#pragma once

#include <string>

#include "engine/ui/ui.h"

namespace Game::Scripts::UI::Components {

class EditorInputField : public engine::Component {
public:
    std::string title;
    float value = 0;
    float changeRatio = 1;  // step per button press
    engine::Ref<engine::Text> titleTxtMesh;
    engine::Ref<engine::Text> valueTxtMesh;
    float minValue = 0;
    float maxValue = 1;

    // Not clamped.
    void SetValue(float newValue);
    float GetValue() const { return value; }
    // Responses of the plus and minus buttons: one step, clamped.
    void OnIncreaseButtonTapped0();
    void OnDecreaseButtonTapped0();

protected:
    void OnFirstFrame() override;

private:
    void Step(float by);
    void ShowValue();
};

}  // namespace Game::Scripts::UI::Components
