/*
 * Works out how widgets look and whether they respond, from their own fields and the canvas groups
 * above them. Selectable writes its state into the target graphic's tint_, which DrawnColour later
 * multiplies into the authored colour. Button turns pointer events into that pressed state and
 * into onClick.
 */
#include <algorithm>

#include "engine/ui/ui.h"

namespace engine {

// ---------------------------------------------------------------------------
// Graphics

Colour Graphic::DrawnColour() const {
    Colour c = colour * tint_;
    for (const SceneObject* o = &Owner(); o; o = o->Parent()) {
        // A disabled group is passed over but the climb goes on. Alphas multiply: two groups at
        // 0.5 leave a quarter of the alpha.
        if (const auto* group = o->GetComponent<CanvasGroup>(); group && group->Enabled())
            c.a *= group->alpha;
        // Tested after the group, so a group on the canvas object itself still counts and those
        // above it do not.
        if (o->GetComponent<Canvas>()) break;
    }
    return c;
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

float Text::PreferredWidth() const {
    return font.Get().Measure(text, size);
}

// ---------------------------------------------------------------------------
// Selectable and Button

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupsAllow();
}

bool Selectable::GroupsAllow() const {
    for (const SceneObject* o = &Owner(); o; o = o->Parent()) {
        if (const auto* group = o->GetComponent<CanvasGroup>();
            group && group->Enabled() && !group->interactable) {
            return false;
        }
        if (o->GetComponent<Canvas>()) break;
    }
    return true;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::UpdateTint(bool groups) {
    Graphic* g = TargetGraphic();
    if (!g) return;
    const bool on = interactable && IsActiveAndEnabled() && groups;
    g->tint_ = !on ? disabledColour : pressed_ ? pressedColour : normalColour;
}

void Selectable::SetPressedState(bool pressed) {
    pressed_ = pressed;
    UpdateTint();
}

void Selectable::OnDisable() {
    // Cleared so that a widget disabled mid-press does not come back looking pressed.
    pressed_ = false;
    UpdateTint();
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) SetPressedState(true);
}

void Button::OnPointerUp(const PointerEvent&) {
    // Unlike the press, the release is not gated: a button made non-interactable while held still
    // drops its pressed state.
    SetPressedState(false);
}

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

}  // namespace engine
