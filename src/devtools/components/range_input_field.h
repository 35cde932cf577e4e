// A slider paired with a text field and a reset button. Each user change (the
// slider moved, a number typed, reset) sets both widgets to the new value
// without their own change notifications, then notifies
// onRangeInputFieldChanged once. Text that is not a number is ignored.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/ui.h"

namespace Game::Scripts::UI::Components {

class RangeInputField : public engine::Component {
public:
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Button> resetButton;  // wired to OnResetButtonClick
    std::string title;
    float initialValue = 0;  // at start and after a reset
    float sliderMinValue = 0;
    float sliderMaxValue = 1;
    // Notified after each user change. Listeners added from code that need the
    // control itself take it through AddChangedListener.
    engine::ResponseList<> onRangeInputFieldChanged;

    float Value() const { return _value; }
    // Code listeners of onRangeInputFieldChanged that receive this control;
    // returns the id for onRangeInputFieldChanged.RemoveListener.
    int AddChangedListener(std::function<void(RangeInputField&)> listener);

    // Responses: the slider's change, the text field's change, the reset button.
    void OnSliderChanged(float value);
    void OnInputFieldChanged(const std::string& value);
    void OnResetButtonClick();
    // Brings the widgets in line with the fields after they were edited (the
    // caption, the initial value, the slider's range). The running game never
    // calls it; authoring tools may.
    void OnMyValidate();

protected:
    void OnFirstFrame() override;

private:
    void SetFields(float newValue);
    void Notify();

    std::string _title;
    float _initialValue = 0;
    float _sliderMinValue = 0;
    float _sliderMaxValue = 1;
    float _value = 0;
};

}  // namespace Game::Scripts::UI::Components
