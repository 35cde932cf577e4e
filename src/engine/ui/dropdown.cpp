/*
 * Holds a list of option strings and one chosen index, and mirrors the chosen option into a
 * caption label. SetValue and SetValueWithoutNotify both go through Set, which clamps, stores,
 * refreshes the caption and only then may notify. Clicks toggle an expanded flag, and ItemRect
 * yields option rectangles only while that flag is on.
 */
#include <algorithm>

#include "engine/ui/ui.h"

namespace engine {

void Dropdown::OnCreate() {
    Set(value_, false);
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options_.insert(options_.end(), more.begin(), more.end());
    RefreshCaption();
}

void Dropdown::AddOption(const std::string& option) {
    AddOptions({option});
}

void Dropdown::SetValue(int index) {
    Set(index, true);
}

void Dropdown::SetValueWithoutNotify(int index) {
    Set(index, false);
}

void Dropdown::Set(int index, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0. An empty list is split off because its
    // upper bound would be -1, and std::clamp needs the lower bound not to exceed the upper.
    index = options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
    const bool changed = index != value_;
    value_ = index;
    RefreshCaption();
    // Runs last so that listeners already find the new value and caption in place.
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshCaption() {
    if (Text* caption = captionText.Get()) {
        caption->text = options_.empty() ? std::string() : options_[static_cast<size_t>(value_)];
    }
}

void Dropdown::Show() {
    if (!IsInteractable() || options_.empty()) return;
    expanded_ = true;
}

void Dropdown::Hide() {
    expanded_ = false;
}

Rect Dropdown::ItemRect(int index) const {
    const auto* rt = GetComponent<RectTransform>();
    if (!expanded_ || !rt || index < 0 || index >= static_cast<int>(options_.size())) return {};
    const Rect r = rt->ScreenRect();
    const float perUnit = rt->Size().y > 0 ? r.size.y / rt->Size().y : 1;
    const float h = itemHeight > 0 ? itemHeight * perUnit : r.size.y;
    const auto n = static_cast<float>(options_.size());
    const auto i = static_cast<float>(index);
    // Below the dropdown, unless the list would leave the bottom of the screen.
    if (r.min.y - n * h >= 0) return {{r.min.x, r.min.y - (i + 1) * h}, {r.size.x, h}};
    // Option 0 is on top either way. With three rows of height 30 and a box from y 50 to 80, 50 -
    // 90 is below 0, so the rows start at 140, 110 and 80.
    return {{r.min.x, r.Max().y + (n - 1 - i) * h}, {r.size.x, h}};
}

void Dropdown::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) SetPressedState(true);
}

void Dropdown::OnPointerUp(const PointerEvent&) {
    SetPressedState(false);
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (expanded_) {
        Hide();
    } else {
        Show();
    }
}

}  // namespace engine
