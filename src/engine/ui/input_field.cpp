/*
 * Edits a UTF-8 string one code point at a time and shows it through a label, with a placeholder
 * while it is empty. Type and Backspace change the text, refresh the label and then notify, in
 * that order, so listeners see the finished state. Focus is a flag raised by ActivateInputField
 * and lowered by DeactivateInputField, which also reports the end of the edit.
 */
#include <SDL.h>

#include <algorithm>

#include "engine/ui/ui.h"

namespace engine {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts once.
size_t CodePoints(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Splits UTF-8 into code points (each as its bytes).
std::vector<std::string> Split(std::string_view s) {
    std::vector<std::string> out;
    for (char c : s) {
        if ((c & 0xC0) == 0x80 && !out.empty()) {
            out.back() += c;
        } else {
            out.emplace_back(1, c);
        }
    }
    return out;
}

}  // namespace

void InputField::OnCreate() {
    RefreshText();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::SetText(const std::string& t) {
    std::string next = t;
    if (characterLimit > 0) {
        const auto points = Split(t);
        // Cuts between code points rather than bytes, so a multi-byte character is never split.
        if (points.size() > static_cast<size_t>(characterLimit)) {
            next.clear();
            for (size_t i = 0; i < static_cast<size_t>(characterLimit); ++i) next += points[i];
        }
    }
    // Unchanged text notifies nobody, but the label is still rewritten in case it no longer
    // matches.
    if (next == text_) {
        RefreshText();
        return;
    }
    text_ = std::move(next);
    RefreshText();
    onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(const std::string& t) {
    text_ = t;
    RefreshText();
}

void InputField::RefreshText() {
    if (engine::Text* label = textComponent.Get()) label->text = text_;
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(text_.empty());
}

// Judges the whole text as it would become, not just the new character. Unfinished numbers such as
// "-" or "1." have to pass, since typing reaches "-1.5" through them.
bool InputField::Accepts(const std::string& candidate) const {
    if (characterLimit > 0 && CodePoints(candidate) > static_cast<size_t>(characterLimit)) return false;
    if (contentType == ContentType::Standard) return true;
    bool dot = false;
    for (size_t i = 0; i < candidate.size(); ++i) {
        const char c = candidate[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '-' && i == 0) continue;
        if (c == '.' && contentType == ContentType::DecimalNumber && !dot) {
            dot = true;
            continue;
        }
        return false;
    }
    return true;
}

void InputField::Type(std::string_view utf8) {
    for (const std::string& point : Split(utf8)) {
        // Control characters (newlines, tabs) are keys, not text.
        if (point.size() == 1 && static_cast<unsigned char>(point[0]) < 0x20) continue;
        // Each code point is tried alone, so a rejected one is skipped and the rest still go in:
        // "1a2" typed into an empty number field leaves "12".
        const std::string candidate = text_ + point;
        if (!Accepts(candidate)) continue;
        text_ = candidate;
        RefreshText();
        onValueChanged.Invoke(text_);
        if (!focused_) return;  // a response ended the edit
    }
}

void InputField::Backspace() {
    if (text_.empty()) return;
    // Steps back from the last byte to the start of its code point. For "aé" (61 C3 A9) cut goes
    // from 2 to 1, and the erase leaves "a".
    size_t cut = text_.size() - 1;
    while (cut > 0 && (text_[cut] & 0xC0) == 0x80) --cut;
    text_.erase(cut);
    RefreshText();
    onValueChanged.Invoke(text_);
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    // SDL sends typed text only while text input is on (on phones this shows the keyboard).
    if (SDL_WasInit(SDL_INIT_VIDEO) && !SDL_IsTextInputActive()) SDL_StartTextInput();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    // Cleared before the callback, so a listener that calls back in here returns at once and
    // onEndEdit fires once per edit.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerDown(const PointerEvent&) {
    if (!IsInteractable()) return;
    SetPressedState(true);
    ActivateInputField();
}

void InputField::OnPointerUp(const PointerEvent&) {
    SetPressedState(false);
}

}  // namespace engine
