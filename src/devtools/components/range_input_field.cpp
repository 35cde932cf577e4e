/*
 * Keeps one number in step between a slider, a text field and the control's own _value. The
 * slider, text and reset responses each pass the new number to SetFields and then call Notify, so
 * listeners find Value() and both widgets already updated. The underscore members remember what
 * was last applied, and OnMyValidate compares the public fields with them to update only what
 * differs.
 */
#include "devtools/components/range_input_field.h"

#include <cmath>

#include "devtools/components/number_text.h"

namespace Game::Scripts::UI::Components {

namespace {
// Differences up to this size count as no change in OnMyValidate.
constexpr float kSame = 1e-7f;
}

// The response list is invoked without arguments, so the listener is wrapped in a lambda that
// supplies this control. The lambda holds a plain this pointer and must not be called after the
// control is gone.
int RangeInputField::AddChangedListener(std::function<void(RangeInputField&)> listener) {
    return onRangeInputFieldChanged.AddListener([this, listener = std::move(listener)] { listener(*this); });
}

// Records the fields as the baseline for OnMyValidate, then shows the initial value without
// notifying anyone.
void RangeInputField::OnFirstFrame() {
    _title = title;
    _initialValue = initialValue;
    _sliderMinValue = sliderMinValue;
    _sliderMaxValue = sliderMaxValue;
    SetFields(initialValue);
}

// The widgets are set through their WithoutNotify forms because a normal change would come back
// through OnSliderChanged or OnInputFieldChanged and notify again. No range is applied here:
// typing 5 with a slider range of 0 to 1 makes _value 5.
void RangeInputField::SetFields(float newValue) {
    _initialValue = newValue;
    _value = newValue;
    if (slider) slider->SetValueWithoutNotify(newValue);
    if (inputField) inputField->SetTextWithoutNotify(NumberText(newValue));
}

void RangeInputField::Notify() {
    onRangeInputFieldChanged.Invoke();
}

void RangeInputField::OnSliderChanged(float value) {
    SetFields(value);
    Notify();
}

void RangeInputField::OnInputFieldChanged(const std::string& value) {
    const std::optional<float> parsed = ParseNumber(value);
    // Text that does not parse, such as a lone "-" while typing, leaves the value, the slider and
    // the typed text as they are.
    if (!parsed) return;
    SetFields(*parsed);
    Notify();
}

void RangeInputField::OnResetButtonClick() {
    SetFields(initialValue);
    Notify();
}

void RangeInputField::OnMyValidate() {
    if (_title != title) {
        _title = title;
        if (titleText) titleText->text = title;
    }
    // _initialValue follows each value passed to SetFields, so this compares the field with the
    // value last set, and a difference puts initialValue back into both widgets without a
    // notification.
    if (std::fabs(_initialValue - initialValue) > kSame) SetFields(initialValue);
    if (std::fabs(_sliderMinValue - sliderMinValue) > kSame) {
        _sliderMinValue = sliderMinValue;
        if (slider) slider->SetMinValue(sliderMinValue);
    }
    if (std::fabs(_sliderMaxValue - sliderMaxValue) > kSame) {
        _sliderMaxValue = sliderMaxValue;
        if (slider) slider->SetMaxValue(sliderMaxValue);
    }
}

namespace {
const bool g_registered = engine::reflect::Register<RangeInputField>(
                              "Game::Scripts::UI::Components::RangeInputField")
                              .Base<engine::Component>()
                              .Field("titleText", &RangeInputField::titleText)
                              .Field("slider", &RangeInputField::slider)
                              .Field("inputField", &RangeInputField::inputField)
                              .Field("resetButton", &RangeInputField::resetButton)
                              .Field("title", &RangeInputField::title)
                              .Field("initialValue", &RangeInputField::initialValue)
                              .Field("sliderMinValue", &RangeInputField::sliderMinValue)
                              .Field("sliderMaxValue", &RangeInputField::sliderMaxValue)
                              .Field("onRangeInputFieldChanged", &RangeInputField::onRangeInputFieldChanged)
                              .Method("Value", &RangeInputField::Value)
                              .Method("OnSliderChanged", &RangeInputField::OnSliderChanged)
                              .Method("OnInputFieldChanged", &RangeInputField::OnInputFieldChanged)
                              .Method("OnResetButtonClick", &RangeInputField::OnResetButtonClick)
                              .Method("OnMyValidate", &RangeInputField::OnMyValidate);
}

}  // namespace Game::Scripts::UI::Components
