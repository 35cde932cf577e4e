/*
 * Keeps a number within two bounds and shows it by moving the anchors of a fill and a handle.
 * Changes by setter, by bound or by pointer all end in Set, which clamps, optionally rounds,
 * refreshes the visuals and then notifies if the value differs. Pointer positions become a
 * fraction of the track first, and a drag counts only while the slider is pressed.
 */
#include <algorithm>
#include <cmath>

#include "engine/ui/ui.h"

namespace engine {

namespace {
bool Horizontal(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft;
}
bool Reversed(SliderDirection d) {
    return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom;
}
}  // namespace

void Slider::OnCreate() {
    Set(value_, false);
}

float Slider::NormalizedValue() const {
    if (math::Approximately(minValue_, maxValue_)) return 0;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    Set(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f), true);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}

void Slider::Set(float v, bool notify) {
    // std::clamp needs its low bound first, so the bounds are sorted here and a minimum above the
    // maximum still works.
    v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != value_;
    value_ = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    const int axis = Horizontal(direction) ? 0 : 1;
    const float t = NormalizedValue();
    // With bounds 0 and 10, value 3 gives t = 0.3. Left to right fills 0 to 0.3; right to left
    // puts the handle at 0.7 and fills 0.7 to 1.
    const float at = Reversed(direction) ? 1 - t : t;
    if (RectTransform* fill = fillRect.Get()) {
        Vector2 lo(0, 0), hi(1, 1);
        if (Reversed(direction)) {
            lo[axis] = at;
        } else {
            hi[axis] = at;
        }
        fill->anchorMin = lo;
        fill->anchorMax = hi;
        fill->Refresh();
    }
    if (RectTransform* h = handleRect.Get()) {
        Vector2 lo(0, 0), hi(1, 1);
        lo[axis] = hi[axis] = at;
        h->anchorMin = lo;
        h->anchorMax = hi;
        h->Refresh();
    }
}

void Slider::FromPointer(Vector2 screen) {
    // Along the area the handle (or the fill) moves in, else the slider itself.
    const RectTransform* area = nullptr;
    // The handle's parent wins over the fill's when both have a rectangle.
    for (const RectTransform* part : {handleRect.Get(), fillRect.Get()}) {
        if (part && part->Owner().Parent()) {
            area = part->Owner().Parent()->GetComponent<RectTransform>();
            if (area) break;
        }
    }
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    const Rect r = area->ScreenRect();
    const int axis = Horizontal(direction) ? 0 : 1;
    // An area with no length would divide by zero below.
    if (r.size[axis] <= 0) return;
    float t = (screen[axis] - r.min[axis]) / r.size[axis];
    if (Reversed(direction)) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEvent& event) {
    if (!IsInteractable()) return;
    SetPressedState(true);
    FromPointer(event.position);
}

void Slider::OnDrag(const PointerEvent& event) {
    if (IsInteractable() && IsPressed()) FromPointer(event.position);
}

void Slider::OnPointerUp(const PointerEvent&) {
    SetPressedState(false);
}

}  // namespace engine
