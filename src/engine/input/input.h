// input: touches, mouse, keys and named virtual buttons, one frame at a time.
//
// Input (one per Engine, reachable as Input::Current()) owns the per-frame state
// of what the player does. It is built at the start of every frame (BeginFrame,
// which the Engine runs before the first-frame hooks) from the events that
// arrived since the previous frame: SDL events handed over by the window's event
// pump (HandleEvent; Input opens no window and needs no SDL initialisation), or
// events injected by tests and the headless game (the Inject* calls). Everything
// read between two BeginFrames describes that one frame.
//
// Screen positions are pixels of the drawn image (the window's drawable size)
// with the origin at the bottom-left corner and y up. SDL events are converted
// with the size of the window they name; events that name no window SDL knows
// (built by hand) use the size given to SetScreenSize. Injected positions are
// used as given.
//
// Touches: one entry per finger on the screen, in the order they came down. A
// finger shows phase Began in the frame it comes down, then Moved or Stationary,
// then Ended (or Canceled) in the frame it lifts; in the next frame it is gone. A
// finger that comes down and lifts within one frame shows Began in that frame and
// Ended in the next, so no touch is lost. Finger ids are small numbers: the lowest
// one free (0 for the only finger). rawPosition is where the finger came down,
// deltaPosition its movement in this frame, deltaTime the real seconds since the
// previous frame (0 at Began). tapCount counts quick taps at one place: a touch
// that begins within kTapSeconds and kTapPixels of where the previous one ended
// counts one more than it. SDL's own conversions between mouse and touch are
// ignored: the mouse stays the mouse and a finger a finger (a game that wants the
// mouse as a touch simulates it itself). Any real touch event, or
// SetTouchSupported, makes TouchSupported() true.
//
// Text typed during the frame (SDL's text-input events, UTF-8) is Text(); SDL
// sends those only while text input is started (SDL_StartTextInput).
//
// Mouse buttons are 0 left, 1 right, 2 middle, 3 back, 4 forward. Keys are SDL
// scancodes, the physical keys (SDL_SCANCODE_W is where W is on a US keyboard).
// "Down" and "Up" mean pressed and released during this frame; both can be true
// in one frame for a very short press. Held is the state after the frame's events.
// Losing the window's focus releases everything held.
//
// Virtual buttons and axes come from the data file "Input" (data/Input.json),
// when there is one:
//   { "type": "InputBindings",
//     "buttons": [ { "name": "Submit", "keys": ["Return", "Space"], "mouse": ["Left"] } ],
//     "axes": [ { "name": "Horizontal", "negative": ["Left", "A"], "positive": ["Right", "D"] } ] }
// Key names are SDL's scancode names ("Space", "Return", "Left Ctrl", "A"); an
// unknown one is a load error of that file. A button is held while any of its keys
// or mouse buttons is held, down when any of them went down this frame, up when
// any went up. An axis reads -1, 0 or 1 from its keys. Asking for a name the file
// does not have logs one error for that name and reads as not held (0).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <SDL_scancode.h>

#include "engine/assets/assets.h"
#include "engine/base/base.h"
#include "engine/reflect/reflect.h"

union SDL_Event;

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class TouchType { Direct, Indirect, Stylus };

struct Touch {
    int fingerId = 0;
    Vector2 position{0, 0};
    Vector2 rawPosition{0, 0};
    Vector2 deltaPosition{0, 0};
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
    TouchType type = TouchType::Direct;
};

using Key = SDL_Scancode;
// The key SDL calls `name` ("Space", "A", "Left"), or SDL_SCANCODE_UNKNOWN.
Key KeyFromName(std::string_view name);

enum class MouseButton { Left = 0, Right = 1, Middle = 2, Back = 3, Forward = 4 };

struct VirtualButton {
    std::string name;
    std::vector<Key> keys;
    std::vector<MouseButton> mouse;
    static void Describe(reflect::RecordBuilder<VirtualButton>& b);
};

struct VirtualAxis {
    std::string name;
    std::vector<Key> negative;
    std::vector<Key> positive;
    static void Describe(reflect::RecordBuilder<VirtualAxis>& b);
};

// The data file of virtual buttons and axes.
class InputBindings : public Asset {
public:
    std::vector<VirtualButton> buttons;
    std::vector<VirtualAxis> axes;
};

class Input : public Installed<Input> {
public:
    static constexpr float kTapSeconds = 0.5f;
    static constexpr float kTapPixels = 40.0f;
    static constexpr int kMouseButtons = 5;

    Input();
    ~Input();

    // -- The frame
    // Builds this frame's state from the events since the last call.
    void BeginFrame(float realDeltaTime);

    // -- Feeding
    // An event from SDL's queue (keyboard, mouse, finger and window events; others
    // are ignored). Applied at the next BeginFrame.
    void HandleEvent(const SDL_Event& event);
    // The window's size in the units of SDL's mouse events.
    void SetScreenSize(int width, int height);
    Vector2 ScreenSize() const { return screen_; }
    void SetTouchSupported(bool supported) { touchSupported_ = supported; }

    // Scripted input, applied at the next BeginFrame in the order given, exactly as
    // SDL events would be. `finger` names a finger across calls (any number); the
    // touch it makes gets its own small fingerId. Positions are screen pixels.
    void InjectTouchDown(std::int64_t finger, Vector2 position, TouchType type = TouchType::Direct);
    void InjectTouchMove(std::int64_t finger, Vector2 position);
    void InjectTouchUp(std::int64_t finger);
    void InjectTouchCancel(std::int64_t finger);
    void InjectMouseMove(Vector2 position);
    void InjectMouseButton(int button, bool down);
    void InjectMouseWheel(Vector2 delta);
    void InjectKey(Key key, bool down);
    void InjectText(std::string_view utf8);
    // Lifts every key, button and finger (what losing the focus does).
    void InjectReleaseAll();

    // -- Touches
    bool TouchSupported() const { return touchSupported_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }
    // `index` below TouchCount(); anything else is a programmer error.
    const Touch& GetTouch(int index) const;
    std::span<const Touch> Touches() const { return touches_; }

    // -- Mouse
    Vector2 MousePosition() const { return mouse_; }
    Vector2 MouseDelta() const { return mouseDelta_; }
    Vector2 MouseWheel() const { return wheel_; }
    // False for buttons outside 0..4.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;

    // -- Keys and text
    // UTF-8 text typed during this frame.
    const std::string& Text() const { return text_; }
    bool GetKey(Key key) const;
    bool GetKeyDown(Key key) const;
    bool GetKeyUp(Key key) const;
    bool AnyKey() const;
    bool AnyKeyDown() const;

    // -- Virtual buttons and axes
    // Loads the bindings file `path` through `assets` if it exists (no file: no
    // bindings). Fails when the file is bad, a data error the assets have logged.
    Result<void> LoadBindings(Assets& assets, std::string_view path = "Input");
    void SetBindings(const InputBindings* bindings);
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;

private:
    struct Event;
    struct Slot;
    void Queue(const Event& e);
    void Apply(const Event& e);
    Vector2 FromWindow(std::uint32_t window, float x, float y);
    Vector2 FromNormalised(std::uint32_t window, float x, float y);
    void UpdateScreen(std::uint32_t window);
    const VirtualButton* FindButton(std::string_view name) const;
    bool AnyOf(const VirtualButton& b, const std::bitset<SDL_NUM_SCANCODES>& keys,
               const std::array<bool, kMouseButtons>& mouse) const;

    std::vector<Event> pending_;
    std::vector<Slot> slots_;
    std::vector<Touch> touches_;
    std::bitset<SDL_NUM_SCANCODES> keysHeld_, keysDown_, keysUp_;
    std::array<bool, kMouseButtons> mouseHeld_{}, mouseDown_{}, mouseUp_{};
    Vector2 mouse_{0, 0}, mouseDelta_{0, 0}, wheel_{0, 0};
    std::string text_;
    Vector2 windowScale_{1, 1};  // drawable pixels per window unit, of the last event's window
    Vector2 screen_{0, 0};
    bool touchSupported_ = false;
    double now_ = 0;
    float frameDelta_ = 0;
    double lastTapTime_ = -1e9;
    Vector2 lastTapPosition_{0, 0};
    int lastTapCount_ = 0;
    Ref<InputBindings> bindings_;
    mutable std::vector<std::string> unknownNames_;
};

namespace reflect {
template <>
struct FieldCodec<Key> : PlainCodec<Key> {
    static std::string Name() { return "key"; }
    static void Read(const Json& j, Key& v, ReadContext& ctx);
    static Json Write(Key v);
};
}  // namespace reflect

}  // namespace engine
