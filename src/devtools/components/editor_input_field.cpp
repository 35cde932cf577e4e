/*
 * Holds a number that two buttons move by changeRatio, and keeps its label in step. Both button
 * responses go through Step, which clamps, while SetValue stores what it is given; both paths end
 * in ShowValue, so the label follows the value. Either text reference may be unset.
 */
#include "devtools/components/editor_input_field.h"

#include <algorithm>

#include "devtools/components/number_text.h"

namespace Game::Scripts::UI::Components {

// The starting value is shown as it stands and is not clamped until the first step.
void EditorInputField::OnFirstFrame() {
    if (titleTxtMesh) titleTxtMesh->text = title;
    ShowValue();
}

void EditorInputField::ShowValue() {
    if (valueTxtMesh) valueTxtMesh->text = NumberText(value);
}

void EditorInputField::SetValue(float newValue) {
    value = newValue;
    ShowValue();
}

// The clamp applies to the result, not to the amount. With value 0.5, step 1 and bounds 0 and 1,
// 1.5 becomes 1. A value that SetValue put at 5 goes to 4 on a minus press and so lands on 1.
void EditorInputField::Step(float by) {
    // max then min, so bounds given the wrong way round still give one of them.
    value = std::min(std::max(value + by, minValue), maxValue);
    ShowValue();
}

void EditorInputField::OnIncreaseButtonTapped0() {
    Step(changeRatio);
}

void EditorInputField::OnDecreaseButtonTapped0() {
    Step(-changeRatio);
}

namespace {
const bool g_registered = engine::reflect::Register<EditorInputField>(
                              "Game::Scripts::UI::Components::EditorInputField")
                              .Base<engine::Component>()
                              .Field("title", &EditorInputField::title)
                              .Field("value", &EditorInputField::value)
                              .Field("changeRatio", &EditorInputField::changeRatio)
                              .Field("titleTxtMesh", &EditorInputField::titleTxtMesh)
                              .Field("valueTxtMesh", &EditorInputField::valueTxtMesh)
                              .Field("minValue", &EditorInputField::minValue)
                              .Field("maxValue", &EditorInputField::maxValue)
                              .Method("SetValue", &EditorInputField::SetValue)
                              .Method("GetValue", &EditorInputField::GetValue)
                              .Method("OnIncreaseButtonTapped0", &EditorInputField::OnIncreaseButtonTapped0)
                              .Method("OnDecreaseButtonTapped0", &EditorInputField::OnDecreaseButtonTapped0);
}

}  // namespace Game::Scripts::UI::Components
