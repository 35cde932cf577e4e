// The per-frame input state, the SDL events that feed it and the virtual buttons.
#include "engine/input/input.h"

#include <algorithm>
#include <filesystem>

#include <SDL.h>

namespace engine {

// One thing that happened, from SDL or injected, waiting for the next frame.
struct Input::Event {
    enum Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseMove,
        MouseButton,
        Wheel,
        KeyChange,
        TextTyped,
        ReleaseAll
    };
    Kind kind;
    std::int64_t device = 0;  // touch device
    std::int64_t finger = 0;
    // Screen pixels for touches and mouse moves; for Wheel it holds the scroll amount instead.
    Vector2 position{0, 0};
    // An injected TouchUp sets -1 here to say that it carries no position.
    int code = 0;  // mouse button or key
    bool down = false;
    TouchType type = TouchType::Direct;
    std::string text{};
};

// A finger on the screen; `touch` is what this frame reports of it.
struct Input::Slot {
    std::int64_t device = 0;
    std::int64_t finger = 0;
    // While this is set, Apply no longer matches the slot, so the same finger can come down again
    // in that frame as a new touch.
    bool liftNextFrame = false;  // came down and lifted within one frame
    // Read only together with liftNextFrame; it turns the delayed Ended into Canceled.
    bool cancelNextFrame = false;
    Touch touch;
};

namespace {
// Injected fingers live on a device of their own.
constexpr std::int64_t kInjectedDevice = -2;

// An ended or canceled touch stays in slots_ for the rest of its frame so that it can be reported,
// and BeginFrame removes it at the next one.
bool Live(const Touch& t) {
    return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
}
}  // namespace

Key KeyFromName(std::string_view name) {
    // A string_view need not end in a null character, which SDL's C function relies on, hence the
    // copy.
    return SDL_GetScancodeFromName(std::string(name).c_str());
}

// The constructor and destructor are defined here because the vectors of Event and Slot need those
// types complete, and the header only declares them.
Input::Input() = default;
Input::~Input() = default;

// ---------------------------------------------------------------------------
// Feeding

void Input::Queue(const Event& e) {
    // Events only wait here. The state that queries read changes in BeginFrame, so it holds still
    // between two frames.
    pending_.push_back(e);
}

void Input::SetScreenSize(int width, int height) {
    screen_ = Vector2(width, height);
}

// SDL's window units may be fewer than the drawn pixels (high-density screens).
void Input::UpdateScreen(std::uint32_t window) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Window* w = SDL_GetWindowFromID(window);
    // An event naming a window SDL does not know keeps the size and scale set earlier.
    if (!w) return;
    int width = 0, height = 0, pixelsWide = 0, pixelsHigh = 0;
    SDL_GetWindowSize(w, &width, &height);
    SDL_GL_GetDrawableSize(w, &pixelsWide, &pixelsHigh);
    // A window with no area would cause a division by zero below, so the last usable values stay.
    if (width <= 0 || height <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) return;
    screen_ = Vector2(pixelsWide, pixelsHigh);
    windowScale_ = Vector2(static_cast<float>(pixelsWide) / static_cast<float>(width),
                           static_cast<float>(pixelsHigh) / static_cast<float>(height));
}

Vector2 Input::FromWindow(std::uint32_t window, float x, float y) {
    // The size has to be refreshed first, since both the scale and the flip of y depend on it. For
    // an 800x600 window drawn at 1600x1200 the scale is 2, and the point (100, 50) becomes (200,
    // 1200 - 100) = (200, 1100).
    UpdateScreen(window);
    return Vector2(x * windowScale_.x, screen_.y - y * windowScale_.y);
}

Vector2 Input::FromNormalised(std::uint32_t window, float x, float y) {
    UpdateScreen(window);
    // SDL gives finger positions as fractions with y pointing down, so no window scale is needed:
    // (0.25, 0.25) on a 1600x1200 image becomes (400, 900).
    return Vector2(x * screen_.x, (1.0f - y) * screen_.y);
}

void Input::HandleEvent(const SDL_Event& event) {
    Event e{};
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Repeats from a key kept down are not new presses. After ReleaseAll has cleared the
            // held keys, a repeat would otherwise count as one.
            if (event.key.repeat) return;
            e.kind = Event::KeyChange;
            e.code = event.key.keysym.scancode;
            e.down = event.type == SDL_KEYDOWN;
            break;
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches; those fingers already arrive as finger
            // events and would be counted twice.
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            e.kind = Event::MouseMove;
            e.position = FromWindow(event.motion.windowID, static_cast<float>(event.motion.x),
                                    static_cast<float>(event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            // SDL numbers left, middle, right, back, forward from 1.
            static constexpr int kFromSdl[] = {-1, 0, 2, 1, 3, 4};
            // Keeps the table lookup below in bounds for mice with more buttons. Entry 0 is only a
            // filler, as SDL counts from 1, and its -1 is turned away further down.
            if (event.button.button >= std::size(kFromSdl)) return;
            // The click brings its own position, so the pointer is in the right place even when no
            // motion event came before it.
            Queue({Event::MouseMove, 0, 0,
                   FromWindow(event.button.windowID, static_cast<float>(event.button.x),
                              static_cast<float>(event.button.y))});
            e.kind = Event::MouseButton;
            e.code = kFromSdl[event.button.button];
            e.down = event.type == SDL_MOUSEBUTTONDOWN;
            if (e.code < 0) return;
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return;
            // In flipped mode SDL reports the amounts with the opposite sign, so this makes the
            // wheel read alike in both modes. The precise values keep fractions of a notch.
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.kind = Event::Wheel;
            e.position = Vector2(event.wheel.preciseX, event.wheel.preciseY) * flip;
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Checked before touchSupported_ is set, so touches that SDL makes from the mouse do
            // not pass for a touch screen.
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            touchSupported_ = true;
            e.kind = event.type == SDL_FINGERDOWN ? Event::TouchDown
                     : event.type == SDL_FINGERUP ? Event::TouchUp
                                                  : Event::TouchMove;
            // Finger ids are told apart per device, so Apply matches on the pair of device and
            // finger.
            e.device = event.tfinger.touchId;
            e.finger = event.tfinger.fingerId;
            e.position = FromNormalised(event.tfinger.windowID, event.tfinger.x, event.tfinger.y);
            // SDL knows its touch devices only once video is up (and crashes if asked before).
            e.type = TouchType::Direct;
            if (SDL_WasInit(SDL_INIT_VIDEO)) {
                const SDL_TouchDeviceType kind = SDL_GetTouchDeviceType(event.tfinger.touchId);
                if (kind == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE ||
                    kind == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
                    e.type = TouchType::Indirect;
                }
            }
            break;
        case SDL_TEXTINPUT:
            e.kind = Event::TextTyped;
            e.text = event.text.text;
            break;
        case SDL_WINDOWEVENT:
            // Releases that happen while another window has the focus may not reach this one,
            // which would leave keys and buttons held.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                e.kind = Event::ReleaseAll;
                break;
            }
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The event gives the size in window units, so it is stored with a scale of 1 as a
                // fallback. UpdateScreen then replaces both with the drawable size if it can find
                // the window.
                SetScreenSize(event.window.data1, event.window.data2);
                windowScale_ = Vector2(1, 1);
                UpdateScreen(event.window.windowID);
            }
            return;
        default:
            return;
    }
    Queue(e);
}

void Input::InjectTouchDown(std::int64_t finger, Vector2 position, TouchType type) {
    Event e{Event::TouchDown, kInjectedDevice, finger, position};
    e.type = type;
    Queue(e);
}
void Input::InjectTouchMove(std::int64_t finger, Vector2 position) {
    Queue({Event::TouchMove, kInjectedDevice, finger, position});
}
void Input::InjectTouchUp(std::int64_t finger) {
    // With -1 as its code the lift has no position, and the touch ends where it last was.
    Queue({Event::TouchUp, kInjectedDevice, finger, {}, -1});
}
void Input::InjectTouchCancel(std::int64_t finger) {
    Queue({Event::TouchCancel, kInjectedDevice, finger});
}
void Input::InjectMouseMove(Vector2 position) {
    Queue({Event::MouseMove, 0, 0, position});
}
void Input::InjectMouseButton(int button, bool down) {
    // Checked here because Apply uses the number as an array index without a test. Keys are
    // checked in Apply instead.
    if (button < 0 || button >= kMouseButtons) return;
    Queue({Event::MouseButton, 0, 0, {}, button, down});
}
void Input::InjectMouseWheel(Vector2 delta) {
    Queue({Event::Wheel, 0, 0, delta});
}
void Input::InjectKey(Key key, bool down) {
    Queue({Event::KeyChange, 0, 0, {}, key, down});
}
void Input::InjectText(std::string_view utf8) {
    Event e{Event::TextTyped};
    e.text = std::string(utf8);
    Queue(e);
}
void Input::InjectReleaseAll() {
    Queue({Event::ReleaseAll});
}

// ---------------------------------------------------------------------------
// The frame

void Input::BeginFrame(float realDeltaTime) {
    // The clock for tap timing moves only here, so everything applied in one frame happens at the
    // same moment.
    now_ += realDeltaTime;
    frameDelta_ = realDeltaTime;
    // Only the marks and amounts that belong to a single frame are cleared; held keys and buttons
    // carry over until a release arrives.
    keysDown_.reset();
    keysUp_.reset();
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    wheel_ = Vector2(0);
    text_.clear();
    // The delta is the net movement of the frame: from x = 10, moves to 30 and then 25 give 15.
    const Vector2 mouseBefore = mouse_;

    // Fingers that lifted last frame are gone; the others stand still until told.
    std::erase_if(slots_, [](const Slot& s) { return !Live(s.touch); });
    for (Slot& s : slots_) {
        Touch& t = s.touch;
        t.deltaPosition = Vector2(0);
        t.deltaTime = realDeltaTime;
        // Finishes a lift that was put off. A finger that went down and up before frame 1 shows
        // Began in frame 1 and Ended in frame 2, and is gone in frame 3.
        if (s.liftNextFrame) {
            s.liftNextFrame = false;
            t.phase = s.cancelNextFrame ? TouchPhase::Canceled : TouchPhase::Ended;
            // The end of a touch is recorded for counting taps only when it was a real lift; a
            // canceled touch leaves the earlier record alone.
            if (!s.cancelNextFrame) {
                lastTapTime_ = now_;
                lastTapPosition_ = t.position;
                lastTapCount_ = t.tapCount;
            }
        } else {
            // Began and Moved last one frame. Apply sets Moved again if this frame's events move
            // the finger.
            t.phase = TouchPhase::Stationary;
        }
    }
    std::vector<Event> events;
    // Swapping empties pending_ while the list is walked, so each event is applied exactly once.
    events.swap(pending_);
    for (const Event& e : events) Apply(e);

    mouseDelta_ = mouse_ - mouseBefore;
    // Rebuilt from the slots, so a span or reference taken from Touches or GetTouch must not be
    // kept past the next BeginFrame.
    touches_.clear();
    for (const Slot& s : slots_) touches_.push_back(s.touch);
}

void Input::Apply(const Event& e) {
    // Finds the slot of a finger that is still down. Slots that have ended or are waiting to lift
    // are passed over, so later moves and lifts cannot reach them.
    auto find = [&]() -> Slot* {
        for (Slot& s : slots_) {
            if (s.device == e.device && s.finger == e.finger && Live(s.touch) && !s.liftNextFrame) return &s;
        }
        return nullptr;
    };
    switch (e.kind) {
        case Event::TouchDown: {
            if (find()) return;  // already down: nothing new
            // Slots that ended in this frame still occupy their ids, so no two touches reported
            // together share one. With 0 and 2 taken, the new touch gets 1.
            int id = 0;
            while (std::any_of(slots_.begin(), slots_.end(),
                               [&](const Slot& s) { return s.touch.fingerId == id; })) {
                ++id;
            }
            Slot s;
            s.device = e.device;
            s.finger = e.finger;
            Touch& t = s.touch;
            t.fingerId = id;
            t.position = t.rawPosition = e.position;
            t.deltaTime = 0;
            t.phase = TouchPhase::Began;
            t.type = e.type;
            // The starting value of lastTapTime_ lies so far back that the very first touch is not
            // quick. Any lifted touch counts as the previous one, however long it was held. If it
            // had tapCount 1 and ended at 2.0 s, a touch 10 pixels away at 2.3 s gets 2, and one
            // at 2.6 s gets 1.
            const bool quick = now_ - lastTapTime_ <= kTapSeconds;
            t.tapCount =
                quick && glm::length(e.position - lastTapPosition_) <= kTapPixels ? lastTapCount_ + 1 : 1;
            slots_.push_back(s);
            return;
        }
        case Event::TouchMove: {
            Slot* s = find();
            if (!s) return;
            Touch& t = s->touch;
            // Several moves in one frame add up, since BeginFrame has reset the delta to zero.
            t.deltaPosition += e.position - t.position;
            t.position = e.position;
            // Began stays for the whole first frame even if the finger moves, so the start of a
            // touch cannot be overlooked; the movement still shows in deltaPosition.
            if (t.phase != TouchPhase::Began && t.deltaPosition != Vector2(0)) t.phase = TouchPhase::Moved;
            return;
        }
        case Event::TouchUp:
        case Event::TouchCancel: {
            Slot* s = find();
            if (!s) return;
            Touch& t = s->touch;
            const bool cancel = e.kind == Event::TouchCancel;
            // A lift from SDL has a position, and its last bit of movement belongs to the delta
            // too.
            if (e.kind == Event::TouchUp && e.code != -1) {
                t.deltaPosition += e.position - t.position;
                t.position = e.position;
            }
            // Ending the touch now would overwrite Began before anyone had read it, so BeginFrame
            // finishes the lift in the next frame.
            if (t.phase == TouchPhase::Began) {
                s->liftNextFrame = true;
                s->cancelNextFrame = cancel;
                return;
            }
            t.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
            if (!cancel) {
                lastTapTime_ = now_;
                lastTapPosition_ = t.position;
                lastTapCount_ = t.tapCount;
            }
            return;
        }
        case Event::MouseMove:
            mouse_ = e.position;
            return;
        case Event::MouseButton: {
            const auto b = static_cast<std::size_t>(e.code);
            // Only a change of state leaves a mark, so a second press without a release does
            // nothing. A press and release in one frame set both marks and end up not held.
            if (e.down && !mouseHeld_[b]) {
                mouseHeld_[b] = true;
                mouseDown_[b] = true;
            } else if (!e.down && mouseHeld_[b]) {
                mouseHeld_[b] = false;
                mouseUp_[b] = true;
            }
            return;
        }
        case Event::Wheel:
            // Scrolls within a frame add up, as BeginFrame starts the sum at zero.
            wheel_ += e.position;
            return;
        case Event::TextTyped:
            text_ += e.text;
            return;
        case Event::KeyChange: {
            // InjectKey passes on any value, so the range is checked before it serves as an index
            // into the bitsets.
            if (e.code <= SDL_SCANCODE_UNKNOWN || e.code >= SDL_NUM_SCANCODES) return;
            const auto k = static_cast<std::size_t>(e.code);
            if (e.down && !keysHeld_[k]) {
                keysHeld_[k] = true;
                keysDown_[k] = true;
            } else if (!e.down && keysHeld_[k]) {
                keysHeld_[k] = false;
                keysUp_[k] = true;
            }
            return;
        }
        case Event::ReleaseAll:
            // Must come before the reset, which would wipe out the keys to report. Or-ing keeps
            // the releases already seen in this frame.
            keysUp_ |= keysHeld_;
            keysHeld_.reset();
            for (int b = 0; b < kMouseButtons; ++b) {
                if (mouseHeld_[b]) mouseUp_[b] = true;
                mouseHeld_[b] = false;
            }
            for (Slot& s : slots_) {
                if (!Live(s.touch)) continue;
                // A finger that came down in this same frame shows Began now and Canceled in the
                // next. If its lift was already waiting, it turns into a cancel as well.
                if (s.touch.phase == TouchPhase::Began) {
                    s.liftNextFrame = s.cancelNextFrame = true;
                } else {
                    s.touch.phase = TouchPhase::Canceled;
                }
            }
            return;
    }
}

// ---------------------------------------------------------------------------
// Queries

const Touch& Input::GetTouch(int index) const {
    ENGINE_ASSERT(index >= 0 && index < TouchCount(), "touch index out of range");
    return touches_[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButton(int button) const {
    // The range test comes first because a negative number would turn into a huge index in the
    // cast.
    return button >= 0 && button < kMouseButtons && mouseHeld_[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) const {
    return button >= 0 && button < kMouseButtons && mouseDown_[static_cast<std::size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) const {
    return button >= 0 && button < kMouseButtons && mouseUp_[static_cast<std::size_t>(button)];
}

namespace {
// SDL_NUM_SCANCODES is the size of the bitsets, not a key, so it is excluded along with the
// unknown key.
bool InRange(Key key) {
    return key > SDL_SCANCODE_UNKNOWN && key < SDL_NUM_SCANCODES;
}
}  // namespace

bool Input::GetKey(Key key) const {
    return InRange(key) && keysHeld_[static_cast<std::size_t>(key)];
}
bool Input::GetKeyDown(Key key) const {
    return InRange(key) && keysDown_[static_cast<std::size_t>(key)];
}
bool Input::GetKeyUp(Key key) const {
    return InRange(key) && keysUp_[static_cast<std::size_t>(key)];
}
bool Input::AnyKey() const {
    // Mouse buttons count as keys here; touches and the wheel do not.
    return keysHeld_.any() || std::any_of(mouseHeld_.begin(), mouseHeld_.end(), [](bool b) { return b; });
}
bool Input::AnyKeyDown() const {
    return keysDown_.any() || std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; });
}

// ---------------------------------------------------------------------------
// Virtual buttons and axes

Result<void> Input::LoadBindings(Assets& assets, std::string_view path) {
    // A missing file is no error, but it does clear bindings that were set earlier.
    if (!std::filesystem::exists(assets.DataDir() / (std::string(path) + ".json"))) {
        SetBindings(nullptr);
        return {};
    }
    auto bindings = assets.Load<InputBindings>(path);
    // A failed load clears the earlier bindings too, before the error is handed back.
    SetBindings(bindings.ValueOr(nullptr));
    if (!bindings) return Fail(bindings.Error());
    return {};
}

void Input::SetBindings(const InputBindings* bindings) {
    // Ref takes a non-const pointer, hence the cast; the queries here only read the bindings.
    bindings_ = Ref<InputBindings>(const_cast<InputBindings*>(bindings));
    // Names missing from the old bindings may exist in the new ones, and those still missing get
    // logged once more.
    unknownNames_.clear();
}

const VirtualButton* Input::FindButton(std::string_view name) const {
    if (const InputBindings* b = bindings_.Get()) {
        // If two buttons have the same name, the first in the list is used.
        for (const auto& button : b->buttons) {
            if (button.name == name) return &button;
        }
    }
    // Remembering the name keeps a query made in every frame from logging each time. The list is
    // mutable so that const queries can add to it, and axes share it, so a name logged as a button
    // is not logged again as an axis.
    if (std::find(unknownNames_.begin(), unknownNames_.end(), name) == unknownNames_.end()) {
        unknownNames_.emplace_back(name);
        log::Error("input", "unknown virtual button '{}' (the buttons are listed in data/Input.json)", name);
    }
    return nullptr;
}

// The three button queries share this and differ only in whether they pass the held, pressed or
// released state.
bool Input::AnyOf(const VirtualButton& b, const std::bitset<SDL_NUM_SCANCODES>& keys,
                  const std::array<bool, kMouseButtons>& mouse) const {
    for (Key k : b.keys) {
        if (InRange(k) && keys[static_cast<std::size_t>(k)]) return true;
    }
    for (MouseButton m : b.mouse) {
        if (mouse[static_cast<std::size_t>(m)]) return true;
    }
    return false;
}

bool Input::GetButton(std::string_view name) const {
    const VirtualButton* b = FindButton(name);
    return b && AnyOf(*b, keysHeld_, mouseHeld_);
}
bool Input::GetButtonDown(std::string_view name) const {
    const VirtualButton* b = FindButton(name);
    // Each key counts by itself: with Return and Space on one button, pressing Space while Return
    // is held reads as down again, and letting go of one reads as up while the button is still
    // held.
    return b && AnyOf(*b, keysDown_, mouseDown_);
}
bool Input::GetButtonUp(std::string_view name) const {
    const VirtualButton* b = FindButton(name);
    return b && AnyOf(*b, keysUp_, mouseUp_);
}

float Input::GetAxisRaw(std::string_view name) const {
    if (const InputBindings* b = bindings_.Get()) {
        for (const auto& axis : b->axes) {
            if (axis.name != name) continue;
            // GetKey checks the range, so an invalid key in the list simply reads as not held.
            auto held = [&](const std::vector<Key>& keys) {
                return std::any_of(keys.begin(), keys.end(), [&](Key k) { return GetKey(k); });
            };
            // Opposite directions cancel out, 1 - 1 = 0, and two positive keys held together still
            // give 1.
            return (held(axis.positive) ? 1.0f : 0.0f) - (held(axis.negative) ? 1.0f : 0.0f);
        }
    }
    // Reached when there are no bindings at all, as well as when the axis is not among them.
    if (std::find(unknownNames_.begin(), unknownNames_.end(), name) == unknownNames_.end()) {
        unknownNames_.emplace_back(name);
        log::Error("input", "unknown virtual axis '{}' (the axes are listed in data/Input.json)", name);
    }
    return 0;
}

void VirtualButton::Describe(reflect::RecordBuilder<VirtualButton>& b) {
    b.Field("name", &VirtualButton::name)
        .Field("keys", &VirtualButton::keys)
        .Field("mouse", &VirtualButton::mouse);
}

void VirtualAxis::Describe(reflect::RecordBuilder<VirtualAxis>& b) {
    b.Field("name", &VirtualAxis::name)
        .Field("negative", &VirtualAxis::negative)
        .Field("positive", &VirtualAxis::positive);
}

namespace reflect {

void FieldCodec<Key>::Read(const Json& j, Key& v, ReadContext& ctx) {
    if (!j.is_string()) ctx.Expected("a key name", j);
    const auto name = j.get<std::string>();
    const Key key = KeyFromName(name);
    if (key == SDL_SCANCODE_UNKNOWN) {
        ctx.Fail(fmt::format(
            "unknown key '{}' (key names are SDL's, such as \"Space\", \"Return\", \"A\", \"Left\")", name));
    }
    v = key;
}

Json FieldCodec<Key>::Write(Key v) {
    // Writes the same SDL name that Read looks up, so a named key can be saved and loaded again.
    return SDL_GetScancodeName(v);
}

}  // namespace reflect

namespace {
// Runs during static initialisation. The enum strings are the names data files use in a button's
// mouse list, and their values double as indices into the mouse arrays.
const bool g_registered = [] {
    reflect::RegisterEnum<MouseButton>("MouseButton", {{"Left", MouseButton::Left},
                                                       {"Right", MouseButton::Right},
                                                       {"Middle", MouseButton::Middle},
                                                       {"Back", MouseButton::Back},
                                                       {"Forward", MouseButton::Forward}});
    reflect::Register<InputBindings>("engine::InputBindings")
        .Base<Asset>()
        .Field("buttons", &InputBindings::buttons)
        .Field("axes", &InputBindings::axes);
    return true;
}();
}  // namespace

}  // namespace engine
