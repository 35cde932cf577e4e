// The UI's view of the input module: touches and the mouse as pointers, arrows
// and WASD as the stick's axes, typed text and a few keys for input fields.
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

PointerPhase PhaseOf(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began:
            return PointerPhase::Began;
        case TouchPhase::Moved:
            return PointerPhase::Moved;
        case TouchPhase::Stationary:
            return PointerPhase::Stationary;
        case TouchPhase::Ended:
            return PointerPhase::Ended;
        case TouchPhase::Canceled:
            return PointerPhase::Cancelled;
    }
    // Reached only by a value outside the enumerators above; it ends the pointer rather than
    // leaving it pressed.
    return PointerPhase::Cancelled;
}

// The mouse is pointer -1, beside the fingers (0, 1, ...).
constexpr int kMousePointer = -1;

}  // namespace

// Builds the list afresh from the current input state, touches first and then the mouse's left
// button. A mouse that is neither pressed nor released adds no entry, so hovering is not reported.
// Without an Input the list is empty.
std::vector<Pointer> InputModuleSource::Pointers() {
    std::vector<Pointer> out;
    const Input* in = Input::TryCurrent();
    if (!in) return out;
    for (const Touch& t : in->Touches()) out.push_back({t.fingerId, t.position, PhaseOf(t.phase)});
    const Vector2 mouse = in->MousePosition();
    if (in->GetMouseButtonDown(0)) out.push_back({kMousePointer, mouse, PointerPhase::Began});
    // Separate from the check above, so a press and release seen together give Began and then
    // Ended, in that order. The branch below leaves out the press itself, which was already
    // reported as Began.
    if (in->GetMouseButtonUp(0)) {
        out.push_back({kMousePointer, mouse, PointerPhase::Ended});
    } else if (in->GetMouseButton(0) && !in->GetMouseButtonDown(0)) {
        const bool moved = in->MouseDelta() != Vector2(0, 0);
        out.push_back({kMousePointer, mouse, moved ? PointerPhase::Moved : PointerPhase::Stationary});
    }
    return out;
}

// Opposite keys cancel: left and right together give 0. Two directions at once give (1, 1), which
// is longer than 1; Joystick::FromKeys scales that back to unit length.
Vector2 InputModuleSource::KeyAxes() {
    const Input* in = Input::TryCurrent();
    if (!in) return {0, 0};
    auto held = [&](Key a, Key b) { return in->GetKey(a) || in->GetKey(b) ? 1.0f : 0.0f; };
    return {held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) - held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A),
            held(SDL_SCANCODE_UP, SDL_SCANCODE_W) - held(SDL_SCANCODE_DOWN, SDL_SCANCODE_S)};
}

std::string InputModuleSource::TakeText() {
    const Input* in = Input::TryCurrent();
    return in ? in->Text() : std::string();
}

std::vector<UiKey> InputModuleSource::KeysDown() {
    std::vector<UiKey> out;
    const Input* in = Input::TryCurrent();
    if (!in) return out;
    if (in->GetKeyDown(SDL_SCANCODE_BACKSPACE)) out.push_back(UiKey::Backspace);
    // Both Enter keys share one test, so pressing them together still adds a single Return.
    if (in->GetKeyDown(SDL_SCANCODE_RETURN) || in->GetKeyDown(SDL_SCANCODE_KP_ENTER))
        out.push_back(UiKey::Return);
    if (in->GetKeyDown(SDL_SCANCODE_ESCAPE)) out.push_back(UiKey::Escape);
    return out;
}

}  // namespace engine
