// ui: the screen-space user interface, retained as components on scene objects.
//
// - Canvas: the root of a UI tree, on a root scene object. It is laid out at a
//   reference resolution (1080 x 1920 by default) scaled to the screen, and it
//   drives its own Transform so that world coordinates of everything under it
//   are screen pixels (bottom-left origin, +y up, as in render/).
// - RectTransform: the rectangle of a UI element inside its parent's (anchors,
//   pivot, size, offset). It keeps its object's Transform in step: the local
//   x, y of the Transform is the pivot's place in the parent, so code may move
//   widgets with Transform calls and tweens, and a move is read back into
//   anchoredPosition at the next layout.
// - Widgets: Image (colour, shapes, fills), Text, CanvasGroup (alpha and
//   interactability of a subtree), Button, Slider, Dropdown, InputField,
//   HorizontalLayoutGroup and the on-screen Joystick.
// - EventSystem: routes pointer presses to the topmost widget under the pointer
//   and keeps the selected object. Any component can take pointer events by
//   deriving from the handler interfaces below.
// - Animator and AnimatorController: states with keyframed clips, triggers by
//   name, animation events calling published methods, end notifications, in
//   scaled or real time.
// - ResponseList: calls bound in data to published methods (a button's click,
//   a slider's change), checked when the data is loaded.
// - Ui: the service behind it all. Each frame, before the frame hooks, it lays
//   out every canvas and delivers pointer and key events (Route); in the
//   Animators stage it advances animators (Animate); it draws every canvas
//   through render's 2D canvas after the 3D scene (an overlay of Graphics).
//
// Ownership: widgets are components, owned by their objects. The Ui service
// keeps Refs only, and per-pointer press state. Nothing here touches GL.
//
// Draw order and "topmost": canvases by sortOrder (then creation order); inside
// a canvas, parents before children and earlier siblings before later ones. The
// topmost widget under a point is the last drawn Image or Text with
// raycastTarget whose rectangle holds the point.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/base/base.h"
#include "engine/reflect/reflect.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace engine {

// ===========================================================================
// Layout

class Canvas;
class RectTransform;

// The root of a UI tree, on a root scene object. Its rectangle is the screen
// in canvas units: referenceResolution scaled to the screen, matching the width
// (match 0), the height (match 1) or a blend of the two.
class Canvas : public Component {
public:
    // Canvas units to screen pixels (valid after a layout).
    float ScaleFactor() const { return scale_; }
    // The canvas rectangle in its own space (centred on its pivot), canvas units.
    Rect LocalRect() const;
    Vector2 Size() const { return size_; }

    // Data fields
    Vector2 referenceResolution{1080, 1920};
    float match = 0;
    int sortOrder = 0;

private:
    friend class Ui;
    float scale_ = 1;
    Vector2 size_{1080, 1920};
};

// A UI element's rectangle in its parent's (a RectTransform or the Canvas).
//   size  = parent size * (anchorMax - anchorMin) + sizeDelta
//   pivot place in the parent = the point lerp(anchorMin, anchorMax, pivot) of the
//   parent's rectangle, plus anchoredPosition
// All in the parent's local units (canvas units under an unscaled chain).
class RectTransform : public Component {
public:
    // The rectangle in this object's own space, relative to its pivot.
    Rect LocalRect() const;
    Vector2 Size() const;
    // The rectangle in screen pixels (valid after a layout; the bounding box of
    // the transformed corners).
    Rect ScreenRect() const;
    // The canvas above this element, or nullptr.
    Canvas* GetCanvas() const;

    // Sets anchoredPosition and moves the Transform there at once.
    void SetAnchoredPosition(Vector2 p);
    // Lays this element out in its parent now (the Ui does it at every layout).
    void Refresh();
    // Makes the rectangle `size` big whatever the anchors (sets sizeDelta).
    void SetSize(Vector2 size);

    // Data fields
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition{0, 0};

private:
    friend class Ui;
    friend class HorizontalLayoutGroup;
    // The parent's rectangle in the parent's space, or nullopt outside a canvas.
    std::optional<Rect> ParentRect() const;
    // The rectangle relative to the pivot inside a parent of this size.
    Rect RectFor(Vector2 parentSize) const;
    // A rectangle of this object's space in screen pixels.
    Rect ScreenRectOf(const Rect& local) const;
    // Lays this element into `parent`: reads back a move made through the
    // Transform, then writes the Transform's local x, y.
    void Place(const Rect& parent);
    // Puts the pivot at `local` in the parent's space (layout groups).
    void PlacePivotAt(const Rect& parent, Vector2 local);

    std::optional<Vector2> written_;  // the local x, y last written to the Transform
};

// Alpha and interactability of an object and everything under it.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Where the children of a layout group sit inside it.
enum class Alignment {
    UpperLeft,
    UpperCentre,
    UpperRight,
    MiddleLeft,
    MiddleCentre,
    MiddleRight,
    LowerLeft,
    LowerCentre,
    LowerRight,
};

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void Describe(reflect::RecordBuilder<Padding>& b);
};

// Lines its active children up left to right, each at its own size, at every
// layout while enabled. Disabled, it leaves its children where they are, so
// code can move them freely; enabling it again lines them up at the next layout.
class HorizontalLayoutGroup : public Component {
public:
    // Positions the children now (the Ui does it at every layout).
    void Arrange();
    // Positions the children inside `rect`, this object's rectangle in its own space.
    void ArrangeIn(const Rect& rect);

    Padding padding;
    float spacing = 0;
    Alignment childAlignment = Alignment::MiddleCentre;
    bool reverseArrangement = false;
};

// ===========================================================================
// Pointer events

enum class PointerPhase { Began, Moved, Stationary, Ended, Cancelled };

// One touch (or the mouse as a touch), in screen pixels, bottom-left origin.
struct Pointer {
    int id = 0;
    Vector2 position{0, 0};
    PointerPhase phase = PointerPhase::Began;
};

struct PointerEvent {
    int pointerId = 0;
    Vector2 position{0, 0};          // screen pixels
    Vector2 pressPosition{0, 0};     // where the press began
    Vector2 delta{0, 0};             // since the last event of this pointer
    SceneObject* pressed = nullptr;  // the object the press went to (for up, drag, click)
};

// Components that take pointer events derive from these as well as from
// Component. The event system sends a press to the first object, from the
// widget hit upwards, that has a handler of that kind; every such handler on
// that object gets it. The release goes to the object that got the press, a
// click to the object whose click handler was pressed, if the release is over it.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};
// Moves of a pointer that pressed this object, while it is held.
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};

// Keys the UI itself reacts to.
enum class UiKey { Backspace, Return, Escape };

// What the UI reads from the player each frame. The engine connects the input
// module; tests feed one of their own (or use Ui::Inject*).
class InputSource {
public:
    virtual ~InputSource() = default;
    // The touches of this frame (a touch that began and ended within the frame
    // shows as Began then Ended).
    virtual std::vector<Pointer> Pointers() = 0;
    // Arrow keys and WASD as axes in -1..1 (x right, y up).
    virtual Vector2 KeyAxes() = 0;
    // Text typed since the last frame (UTF-8).
    virtual std::string TakeText() = 0;
    // Keys pressed this frame.
    virtual std::vector<UiKey> KeysDown() = 0;
};

// The input module's current Input as an InputSource: its touches (finger ids
// 0, 1, ...) and the left mouse button (pointer -1) as pointers, arrows and
// WASD as axes, its typed text, and Backspace, Return (or keypad Enter) and
// Escape. What the Ui reads when no other source is set.
class InputModuleSource : public InputSource {
public:
    std::vector<Pointer> Pointers() override;
    Vector2 KeyAxes() override;
    std::string TakeText() override;
    std::vector<UiKey> KeysDown() override;
};

// ===========================================================================
// Widgets

// Something drawn in the UI: an Image or a Text.
class Graphic : public Component {
public:
    // Colour after the tint of a selectable that drives it and the alpha of the
    // canvas groups above it.
    Colour DrawnColour() const;

    Colour colour{1, 1, 1, 1};
    // Hit by pointers (so it can stop presses reaching what lies under it).
    bool raycastTarget = true;

protected:
    Graphic() = default;

private:
    friend class Selectable;
    friend class Ui;
    Colour tint_{1, 1, 1, 1};
};

class Image : public Graphic {
public:
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    float FillAmount() const { return fillAmount_; }

    TextureRef texture;
    // Data files name the shape enumeration "ImageShape".
    QuadShape shape = QuadShape::Rectangle;
    float cornerRadius = 16;  // canvas units, for Rounded
    FillMethod fillMethod = FillMethod::None;
    bool fillFromEnd = false;   // Horizontal: from the right; Vertical: from the top
    float fillStartAngle = 90;  // Radial: degrees counter-clockwise from +x (90 = top)
    bool fillClockwise = true;  // Radial

private:
    friend struct UiRegistration;
    float fillAmount_ = 1;
};

// A text label, laid out in its rectangle.
class Text : public Graphic {
public:
    Text() { colour = {0.2f, 0.2f, 0.2f, 1}; }
    // The width of the text on one line, in canvas units.
    float PreferredWidth() const;

    std::string text;
    FontRef font;
    float size = 36;  // em size in canvas units
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    bool wrap = false;
};

// A widget that can be interactable, selected and pressed. Pressed, it tints
// its target graphic (its own Image or Text when none is named).
class Selectable : public Component {
public:
    // Interactable, active and enabled, and not under a non-interactable CanvasGroup.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    void SetInteractable(bool on) { interactable = on; }
    Graphic* TargetGraphic() const;

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Colour normalColour{1, 1, 1, 1};
    Colour pressedColour{0.78f, 0.78f, 0.78f, 1};
    Colour disabledColour{0.78f, 0.78f, 0.78f, 0.5f};

protected:
    Selectable() = default;
    void OnDisable() override;
    void SetPressedState(bool pressed);

private:
    friend class Ui;
    // `groups`: the canvas groups above let it be interactable (known to the layout).
    void UpdateTint(bool groups);
    void UpdateTint() { UpdateTint(GroupsAllow()); }
    bool GroupsAllow() const;
    bool pressed_ = false;
};

class Button : public Selectable,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
public:
    // Clicks it from code: runs onClick if it is interactable.
    void Press();

    ResponseList<> onClick;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value in [minValue, maxValue] set by pressing or dragging along the slider.
// fillRect is stretched from the start to the value; handleRect sits at the value.
class Slider : public Selectable, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    float Value() const { return value_; }
    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    // Clamps (and rounds, with wholeNumbers); notifies onValueChanged if it changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 along the slider.
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    void SetMinValue(float v);
    // Both clamp the value into the new range (notifying if it moved).
    void SetMaxValue(float v);

    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    ResponseList<float> onValueChanged;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

protected:
    void OnCreate() override;

private:
    friend class Ui;
    friend struct UiRegistration;
    void Set(float v, bool notify);
    void FromPointer(Vector2 screen);
    // Moves fillRect and handleRect to the value.
    void UpdateVisuals();

    float minValue_ = 0;
    float maxValue_ = 1;
    float value_ = 0;
};

// A choice of one option from a list shown on a click. The caption shows the
// selected option's text. Options are plain strings, set from data or code.
class Dropdown : public Selectable,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler {
public:
    // Removes every option and selects index 0. No notification.
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& more);
    void AddOption(const std::string& option);
    const std::vector<std::string>& Options() const { return options_; }
    int Value() const { return value_; }
    // Clamps to the options; notifies onValueChanged if it changed.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // Opens and closes the option list.
    void Show();
    void Hide();
    bool IsExpanded() const { return expanded_; }
    // Screen rectangle of option `index` in the open list (empty when closed).
    Rect ItemRect(int index) const;

    Ref<Text> captionText;
    ResponseList<int> onValueChanged;
    // The open list: option height in canvas units (0: the dropdown's height).
    float itemHeight = 0;
    Colour listColour{1, 1, 1, 1};
    Colour selectedColour{0.85f, 0.9f, 1, 1};
    Colour itemTextColour{0.2f, 0.2f, 0.2f, 1};

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    friend class Ui;
    friend struct UiRegistration;
    void Set(int index, bool notify);
    void RefreshCaption();
    std::vector<std::string> options_;
    int value_ = 0;
    bool expanded_ = false;
};

enum class ContentType { Standard, IntegerNumber, DecimalNumber };

// A line of text typed by the player while it has the focus (from a press on
// it until Return, or until the selection moves elsewhere).
class InputField : public Selectable, public PointerDownHandler, public PointerUpHandler {
public:
    const std::string& Text() const { return text_; }
    // Notifies onValueChanged if the text changed.
    void SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    bool IsFocused() const { return focused_; }
    void ActivateInputField();
    // Ends editing: onEndEdit runs with the text.
    void DeactivateInputField();

    int characterLimit = 0;  // 0: no limit
    ContentType contentType = ContentType::Standard;
    Ref<engine::Text> textComponent;
    Ref<Graphic> placeholder;
    Colour caretColour{0.2f, 0.2f, 0.2f, 1};
    ResponseList<std::string> onValueChanged;
    ResponseList<std::string> onEndEdit;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;

protected:
    void OnCreate() override;
    void OnDisable() override;

private:
    friend class Ui;
    void Type(std::string_view utf8);
    void Backspace();
    void RefreshText();
    bool Accepts(const std::string& candidate) const;
    friend struct UiRegistration;
    std::string text_;
    bool focused_ = false;
};

// The on-screen stick. A press on its area (this object's rectangle) centres
// the background under the finger when floating; dragging moves the handle and
// sets the axes, in -1..1, to the handle's offset over the background's radius.
// Released, the axes return to 0. While no finger holds it, the arrow keys and
// WASD deflect it (on desktop). Found by name: Joystick::Find("Movement").
class Joystick : public Component, public PointerDownHandler, public PointerUpHandler, public DragHandler {
public:
    // The first created joystick of the current world with this name (enabled or
    // not), or nullptr.
    static Joystick* Find(std::string_view name);

    float Horizontal() const;
    float Vertical() const;
    Vector2 Direction() const { return {Horizontal(), Vertical()}; }
    bool IsHeld() const { return held_.has_value(); }

    std::string name;
    // How far the handle may travel, as a fraction of the background's radius.
    float handleRange = 1;
    // Deflections shorter than this (0..1) read as 0.
    float deadZone = 0;
    bool floating = true;
    // Hide the background while nothing holds the stick.
    bool hideWhenIdle = false;
    bool keyboard = true;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Ui;
    void FromPointer(Vector2 screen);
    void SetInput(Vector2 input);
    // Keys, when no finger holds the stick.
    void FromKeys(Vector2 axes);
    void Release();

    Vector2 input_{0, 0};
    // The pointer holding it: any id, the mouse's -1 included.
    std::optional<int> held_;
    std::optional<Vector2> restPosition_;
};

// ===========================================================================
// Event system

// Routes pointers and keeps the selected object. Normally one per scene; with
// several, the first enabled one (in creation order) is current and routes.
class EventSystem : public Component {
public:
    // The event system that routes in the current world (its first live one), or nullptr.
    static EventSystem* Current();

    // The selected object, or nullptr (also once it has been destroyed).
    SceneObject* SelectedObject() const { return selected_.Get(); }
    void SetSelected(SceneObject* object);

private:
    Ref<SceneObject> selected_;
};

// ===========================================================================
// Animators

// What a track of a clip animates on its target.
enum class AnimatedProperty {
    Scale,     // local scale; a number is uniform
    Alpha,     // the alpha of a CanvasGroup on the target (one is added if missing)
    Position,  // anchoredPosition of a RectTransform, else the local position
    Active,    // the active flag; steps at each key
};

struct Keyframe {
    float time = 0;
    Vector3 value{0, 0, 0};           // scale/position in x, y, z; alpha or active (0/1) in x
    std::optional<tween::Ease> ease;  // of the segment from this key to the next; none: linear
};

struct Track {
    std::string target;  // path below the animator's object; empty or ".": the object itself
    AnimatedProperty property = AnimatedProperty::Scale;
    std::vector<Keyframe> keys;  // by time
    // The value at `time` (clamped to the first and last keys).
    Vector3 Sample(float time) const;
};

// A call at a time of a clip: a published method of a component on the
// animator's object (or on `target` below it).
struct AnimationEvent {
    float time = 0;
    std::string target;
    std::string typeName;    // the component type, as written
    std::string methodName;  // the method, as written after the dot
    const reflect::TypeInfo* type = nullptr;
    const reflect::MethodInfo* method = nullptr;
    std::optional<reflect::Arg> argument;
};

struct AnimationClip {
    float length = 0;  // seconds; at least the last key's and the last event's time
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<AnimationEvent> events;  // by time
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1;
};

struct AnimatorTransition {
    int from = -1;  // state index; -1: from any state
    int to = 0;
    std::string trigger;  // empty: taken when the `from` state's clip has played to its end
};

// The states of an animator and how it moves between them. In data:
//   {"type": "AnimatorController", "machine": {
//      "entry": "Hidden",
//      "states": [ {"name": "Hidden", "clip": {"tracks": [
//                     {"property": "scale", "keys": [{"time": 0, "value": 0}]}]}},
//                  {"name": "Open", "speed": 1, "clip": {"length": 0.3, "tracks": [
//                     {"target": "Window", "property": "alpha",
//                      "keys": [{"time": 0, "value": 0, "ease": "OutQuad"}, {"time": 0.3, "value": 1}]}],
//                   "events": [{"time": 0.3, "method": "Panel.OnOpened"}]}},
//                  {"name": "Shown"} ],
//      "transitions": [ {"from": "Any", "to": "Open", "trigger": "Open"},
//                       {"from": "Open", "to": "Shown"} ] }}
// Unknown states, easings, properties, types or methods fail the load.
struct StateMachine {
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int entry = 0;
    std::vector<std::string> triggers;  // every trigger a transition names
    int FindState(std::string_view name) const;
};

class AnimatorController : public Asset {
public:
    StateMachine machine;
};

enum class AnimatorUpdateMode { Scaled, RealTime };

// Plays an AnimatorController on its object. Enabled again after being
// disabled, it starts over from the entry state with no trigger set, so a panel
// shown afresh plays its entry state; a trigger set while its object is inactive
// is ignored. A trigger stays set until a transition takes it (or ResetTrigger).
class Animator : public Component {
public:
    // Unknown trigger names are logged (warning) and ignored.
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string& trigger);
    bool IsTriggerSet(std::string_view trigger) const;
    // Jumps to a state by name, from its start.
    void Play(const std::string& state);
    // The current state's name (the entry state before the first update).
    std::string CurrentState() const;
    // Seconds into the current state (scaled by its speed).
    float StateTime() const { return time_; }
    // Advances by `dt` seconds of its clock. The Animators stage calls it.
    void Advance(float dt);

    Ref<AnimatorController> controller;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Scaled;
    // Runs with the state's name when its clip (of some length, not looping) reaches its end.
    ResponseList<std::string> onAnimationEnd;

protected:
    void OnDisable() override;

private:
    void Enter(int state);
    void Apply();
    bool FireEvents(float from, float to, bool inclusive);
    SceneObject* FindTarget(const std::string& path) const;
    void Bind();

    int state_ = -1;
    float time_ = 0;
    bool ended_ = false;
    bool fresh_ = true;  // no event fired yet in this state
    std::vector<std::string> triggers_;
    std::uint64_t epoch_ = 0;  // grows on every state change, so callbacks can tell
    struct Binding {
        Ref<SceneObject> object;
        Ref<RectTransform> rect;
        Ref<CanvasGroup> group;
    };
    std::vector<std::vector<Binding>> bindings_;  // per state, per track
    const AnimatorController* bound_ = nullptr;
    std::vector<std::string> reported_;  // missing targets already logged
};

// ===========================================================================
// The service

class Ui : public Installed<Ui> {
public:
    // With graphics, draws every frame as one of its overlays.
    explicit Ui(World& world, Graphics* graphics = nullptr);
    ~Ui();

    // Screen pixels the canvases fill: the graphics' target, unless set here.
    Vector2 ScreenSize() const;
    void SetScreenSize(std::optional<Vector2> size) { screenOverride_ = size; }

    // Where Route reads pointers and keys (not owned); nullptr: the input module.
    void SetInput(InputSource* input) { input_ = input; }
    // Events for the next Route, on top of the input source's (for tests and tools).
    void InjectPointer(const Pointer& pointer) { injectedPointers_.push_back(pointer); }
    void InjectText(std::string utf8) { injectedText_ += utf8; }
    void InjectKey(UiKey key) { injectedKeys_.push_back(key); }
    void SetInjectedKeyAxes(Vector2 axes) { injectedAxes_ = axes; }
    // Presses that begin where `covers` says yes are not routed: for overlays
    // drawn above the UI that take their own input (a full-screen advertisement).
    // Empty: none.
    void SetCover(std::function<bool(Vector2 screen)> covers) { cover_ = std::move(covers); }

    // Before the frame hooks: lays out every canvas and delivers this frame's
    // pointer and key events through the current event system.
    void Route();
    // The Animators stage: advances every active animator by its clock.
    void Animate();
    // Lays out every canvas now.
    void Layout();
    // Records every canvas into `canvas` (laying out first).
    void Draw(Canvas2D& canvas);

    // The topmost widget object under a screen point (see the top of the file),
    // or nullptr. Uses the last layout.
    SceneObject* Raycast(Vector2 screen) const;
    // Checks the UI tree's invariants; returns the first problem, or empty.
    std::string Validate() const;

private:
    struct Element {
        Ref<Graphic> graphic;
        Rect rect;    // screen pixels
        float alpha;  // of the canvas groups above
        bool blocks;  // pointers can hit it
        float scale;  // screen pixels per local unit
    };
    struct Press {
        int pointer;
        Ref<SceneObject> pressed;
        Ref<SceneObject> click;
        Ref<SceneObject> drag;
        Ref<Selectable> selectable;
        Vector2 pressPosition;
        Vector2 last;
    };
    void LayoutCanvas(Canvas& canvas, Vector2 screen);
    void LayoutChildren(SceneObject& object, const Rect& rect, float alpha, bool blocks, bool interactable,
                        float scale);
    void Deliver(EventSystem& system, const Pointer& pointer);
    bool RoutePopup(const Pointer& pointer);
    void DrawPopup(Canvas2D& canvas, const Dropdown& dropdown) const;
    void DrawCaret(Canvas2D& canvas, const InputField& field) const;
    void Select(EventSystem& system, SceneObject* object);
    std::vector<Canvas*> SortedCanvases() const;

    World& world_;
    Graphics* graphics_;
    int overlay_ = 0;
    std::optional<Vector2> screenOverride_;
    InputSource* input_ = nullptr;
    InputModuleSource inputModule_;
    std::vector<Pointer> injectedPointers_;
    std::string injectedText_;
    std::vector<UiKey> injectedKeys_;
    Vector2 injectedAxes_{0, 0};
    std::function<bool(Vector2)> cover_;
    std::vector<Element> elements_;  // draw order, from the last layout
    std::vector<Press> presses_;
};

}  // namespace engine


namespace engine::reflect {
template <>
struct FieldCodec<StateMachine> {
    static std::string Name() { return "state machine"; }
    static void Read(const Json& j, StateMachine& v, ReadContext& ctx);
    static Json Write(const StateMachine& v);
    static void RemapValue(StateMachine&, const Remap&) {}
};
}  // namespace engine::reflect
