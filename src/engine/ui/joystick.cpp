/*
 * Turns one held pointer, or the key axes while no pointer is held, into a stick vector of length
 * at most 1. OnPointerDown claims the pointer, OnDrag feeds its positions to FromPointer, and
 * Release gives it up and zeroes the input. Both sources end in SetInput, which stores the vector
 * and moves the handle to match.
 */
#include <algorithm>

#include "engine/ui/ui.h"

namespace engine {

Joystick* Joystick::Find(std::string_view name) {
    const World* world = World::TryCurrent();
    if (!world) return nullptr;
    for (Joystick* j : world->Created<Joystick>()) {
        if (j->name == name) return j;
    }
    return nullptr;
}

void Joystick::OnEnable() {
    if (hideWhenIdle && background) background->Owner().SetActive(false);
}

// Drops the held pointer too, so the stick does not come back enabled with an old finger or input.
void Joystick::OnDisable() {
    Release();
}

float Joystick::Horizontal() const {
    return IsActiveAndEnabled() ? input_.x : 0;
}

float Joystick::Vertical() const {
    return IsActiveAndEnabled() ? input_.y : 0;
}

void Joystick::OnPointerDown(const PointerEvent& event) {
    if (!IsActiveAndEnabled() || held_) return;
    held_ = event.pointerId;
    if (RectTransform* bg = background.Get()) {
        if (hideWhenIdle) bg->Owner().SetActive(true);
        if (floating) {
            // Recorded on the first floating press only and kept after release, so later presses
            // cannot take a shifted place for the resting one.
            if (!restPosition_) restPosition_ = bg->anchoredPosition;
            // Move the background so that its centre, wherever its pivot is, lies under the finger.
            Transform& t = bg->GetTransform();
            const Vector2 centre = bg->ScreenRect().Centre();
            t.SetPosition(t.Position() + Vector3(event.position - centre, 0));
        }
    }
    // Read after the background has moved, so a floating stick starts its press near zero.
    FromPointer(event.position);
}

void Joystick::OnDrag(const PointerEvent& event) {
    // An empty held_ equals no id, so drags from other fingers, or after a release, are ignored.
    if (event.pointerId == held_) FromPointer(event.position);
}

void Joystick::OnPointerUp(const PointerEvent& event) {
    if (event.pointerId == held_) Release();
}

void Joystick::Release() {
    held_.reset();
    SetInput({0, 0});
    if (RectTransform* bg = background.Get()) {
        if (floating && restPosition_) bg->SetAnchoredPosition(*restPosition_);
        if (hideWhenIdle && IsAlive() && !Owner().IsDestroyed()) bg->Owner().SetActive(false);
    }
}

void Joystick::FromPointer(Vector2 screen) {
    const RectTransform* area = background ? background.Get() : GetComponent<RectTransform>();
    if (!area) return;
    const Rect r = area->ScreenRect();
    const float radius = r.size.x * 0.5f;
    if (radius <= 0) return;
    // A background 200 wide has radius 100: a finger 150 to the right gives 1.5, which is cut to
    // 1, and one 5 away gives 0.05, which a dead zone of 0.1 turns into 0.
    Vector2 d = (screen - r.Centre()) / radius;
    const float length = glm::length(d);
    if (length > 1) d /= length;
    if (length < deadZone) d = {0, 0};
    SetInput(d);
}

void Joystick::FromKeys(Vector2 axes) {
    if (!keyboard || held_ || !IsActiveAndEnabled()) return;
    const float length = glm::length(axes);
    if (length > 1) axes /= length;
    // Letting go of the keys gives (0, 0), which differs from the last input and so recentres the
    // handle.
    if (axes != input_) SetInput(axes);
}

void Joystick::SetInput(Vector2 input) {
    input_ = input;
    RectTransform* h = handle.Get();
    if (!h) return;
    const RectTransform* bg = background ? background.Get() : GetComponent<RectTransform>();
    // Uses the local size, not the screen size as FromPointer does, because the handle's anchored
    // position is in local units.
    const float radius = bg ? bg->Size().x * 0.5f : 0;
    h->SetAnchoredPosition(input * radius * handleRange);
}

}  // namespace engine
