#include <algorithm>

#include "engine/ui/internal.h"
#include "engine/ui/ui.h"

namespace engine::ui {

void Dropdown::OnCreate() {
    Set(value, false);
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::ClearOptions() {
    options.clear();
    value = 0;
    RefreshCaption();
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
    options.insert(options.end(), more.begin(), more.end());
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
    index = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    const bool changed = index != value;
    value = index;
    RefreshCaption();
    if (changed && notify) onValueChanged.Invoke(value);
}

void Dropdown::RefreshCaption() {
    if (Text* caption = captionText.Get()) {
        caption->text = options.empty() ? std::string() : options[static_cast<size_t>(value)];
    }
}

void Dropdown::Show() {
    if (!IsInteractable() || options.empty()) return;
    expanded_ = true;
    internal::Enlist(internal::Live<Dropdown>(), this);
}

void Dropdown::Hide() {
    expanded_ = false;
    internal::Delist(internal::Live<Dropdown>(), this);
}

Rect Dropdown::ItemRect(int index) const {
    const auto* rt = GetComponent<RectTransform>();
    if (!expanded_ || !rt || index < 0 || index >= static_cast<int>(options.size())) return {};
    const Rect r = rt->ScreenRect();
    const float perUnit = rt->Size().y > 0 ? r.size.y / rt->Size().y : 1;
    const float h = itemHeight > 0 ? itemHeight * perUnit : r.size.y;
    const auto n = static_cast<float>(options.size());
    const auto i = static_cast<float>(index);
    // Below the dropdown, unless the list would leave the bottom of the screen.
    if (r.min.y - n * h >= 0) return {{r.min.x, r.min.y - (i + 1) * h}, {r.size.x, h}};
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

}  // namespace engine::ui
