// Input: touches, mouse and keys frame by frame, from injected events and from
// SDL events, and the virtual buttons of the data file.
#include <cstring>

#include <SDL.h>
#include <gmock/gmock.h>

#include "engine/app/app.h"
#include "support/test_engine.h"

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vector2;
using testing::ElementsAre;

namespace {

// Drives an Input without a window: a test queues injected calls or hand-built SDL events, starts
// a frame, then reads the state which that frame shows. One fixture holds the Input and its screen
// size, a second adds a virtual button and an axis on top, and the last two tests go through a
// whole engine and its bindings file. Touches, buttons, keys and text are expected to change only
// when a frame starts, so the order inject, Frame, expect matters throughout. Edges such as
// pressed, released, Began and Ended last one frame, which is why many tests run a further frame
// and look again.
constexpr float kFrame = 1.0f / 60.0f;

// GoogleTest builds a new fixture object for each test, so no held key or open touch carries over
// from one test to the next.
class InputTest : public testing::Test {
protected:
    // The size must be known before SDL events arrive: finger positions are fractions of it, and
    // window y is flipped against its height.
    InputTest() { input.SetScreenSize(800, 600); }
    // Starts a frame that takes in what was queued since the last one. The length matters for
    // touch deltaTime and for the pause between taps, so a single long frame can stand for a wait.
    void Frame(float seconds = kFrame) { input.BeginFrame(seconds); }
    // Lists the phases in touch order, so that one ElementsAre checks the number of touches, their
    // order and their phases together.
    std::vector<TouchPhase> Phases() const {
        std::vector<TouchPhase> out;
        for (const Touch& t : input.Touches()) out.push_back(t.phase);
        return out;
    }
    Input input;
};

TEST_F(InputTest, AFingerBeginsStandsMovesEndsAndIsGone) {
    input.InjectTouchDown(7, {100, 200});
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    Touch t = input.GetTouch(0);
    // The id handed to the game is a small slot number, not the 7 that was injected.
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 200));
    EXPECT_EQ(t.rawPosition, Vector2(100, 200));
    // A touch that has just begun has no earlier frame to measure from, so its deltaTime is zero;
    // the next frame reports a full kFrame.
    EXPECT_EQ(t.deltaTime, 0.0f);
    EXPECT_EQ(t.tapCount, 1);

    Frame();
    t = input.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Stationary);
    EXPECT_EQ(t.deltaPosition, Vector2(0, 0));
    EXPECT_FLOAT_EQ(t.deltaTime, kFrame);

    // Two moves in one frame merge into one: the last position wins, and the delta runs from where
    // the previous frame left the finger, (130 - 100, 180 - 200) = (30, -20). rawPosition stays at
    // the point of first contact.
    input.InjectTouchMove(7, {110, 190});
    input.InjectTouchMove(7, {130, 180});
    Frame();
    t = input.GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vector2(130, 180));
    EXPECT_EQ(t.deltaPosition, Vector2(30, -20));
    EXPECT_EQ(t.rawPosition, Vector2(100, 200));

    input.InjectTouchUp(7);
    Frame();
    // A lifted finger stays listed for one frame, at its last known position, so that game code
    // can see the end; it is gone in the frame after.
    EXPECT_THAT(Phases(), ElementsAre(TouchPhase::Ended));
    EXPECT_EQ(input.GetTouch(0).position, Vector2(130, 180));
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
}

// Began and Ended cannot share a frame, because a touch has a single phase. The lift therefore has
// to wait for the next frame, or game code would miss the whole tap.
TEST_F(InputTest, AFingerThatComesDownAndLiftsWithinOneFrameBeginsThenEndsInTheNext) {
    input.InjectTouchDown(1, {10, 10});
    input.InjectTouchUp(1);
    Frame();
    EXPECT_THAT(Phases(), ElementsAre(TouchPhase::Began));
    Frame();
    EXPECT_THAT(Phases(), ElementsAre(TouchPhase::Ended));
    Frame();
    EXPECT_TRUE(input.Touches().empty());
}

TEST_F(InputTest, FingersTakeTheLowestFreeIdAndKeepTheirOrder) {
    input.InjectTouchDown(50, {1, 1});
    input.InjectTouchDown(60, {2, 2});
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    input.InjectTouchUp(50);
    // The first of these frames shows the lifted finger as Ended; only the second drops it and
    // leaves its id free.
    Frame();
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 1);
    // Id 0 is free again and is the lowest, so the new finger gets it. It still goes to the end of
    // the list, at index 1 behind the older finger with id 1: the index is not the id.
    input.InjectTouchDown(70, {3, 3});
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(1).fingerId, 0);
    EXPECT_EQ(input.GetTouch(1).position, Vector2(3, 3));
    // Cancelling names the injected finger, 60, which sits at index 0, so the Canceled phase comes
    // first and the other finger is untouched.
    input.InjectTouchCancel(60);
    Frame();
    EXPECT_THAT(Phases(), ElementsAre(TouchPhase::Canceled, TouchPhase::Stationary));
}

struct TapCase {
    const char* name;
    float pause;     // seconds between the first tap's end and the second's start
    Vector2 second;  // where the second tap lands
    int tapCount;
};

// Runs on the InputTest fixture, so each case starts with no earlier tap to count from.
class TapTest : public InputTest, public testing::WithParamInterface<TapCase> {};

TEST_P(TapTest, QuickTapsAtOnePlaceCountUp) {
    // The first tap takes two frames, one for Began and one for Ended. The second uses another
    // finger number, so the count has to come from time and place and not from the finger.
    input.InjectTouchDown(1, {100, 100});
    Frame();
    input.InjectTouchUp(1);
    Frame();
    // The whole pause passes in one frame with nothing queued, and the second finger comes down
    // after it.
    Frame(GetParam().pause);
    input.InjectTouchDown(2, GetParam().second);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).tapCount, GetParam().tapCount);
}

// The first case lands about 11 pixels away after 0.2 s and counts 2. The other two each break one
// condition alone, 200 pixels of distance or 0.6 s of pause, and start again at 1.
INSTANTIATE_TEST_SUITE_P(Taps, TapTest,
                         testing::Values(TapCase{"QuickAndNear", 0.2f, {110, 95}, 2},
                                         TapCase{"QuickButFar", 0.2f, {300, 100}, 1},
                                         TapCase{"NearButSlow", 0.6f, {100, 100}, 1}),
                         [](const testing::TestParamInfo<TapCase>& i) { return std::string(i.param.name); });

TEST_F(InputTest, MouseButtonsAndKeysAreHeldPressedAndReleasedPerFrame) {
    input.InjectMouseMove({10, 20});
    input.InjectMouseButton(0, true);
    input.InjectKey(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetMouseButtonUp(0));
    EXPECT_TRUE(input.GetKey(SDL_SCANCODE_W));
    EXPECT_TRUE(input.GetKeyDown(SDL_SCANCODE_W));
    EXPECT_TRUE(input.AnyKeyDown());
    EXPECT_EQ(input.MousePosition(), Vector2(10, 20));
    // The pointer starts at (0, 0), so the first move counts in full as the delta.
    EXPECT_EQ(input.MouseDelta(), Vector2(10, 20));

    input.InjectMouseMove({15, 20});
    Frame();
    EXPECT_TRUE(input.GetMouseButton(0));
    // Nothing was sent for the button or the key in this frame: held state carries over by itself,
    // while the pressed edge is cleared.
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_FALSE(input.GetKeyDown(SDL_SCANCODE_W));
    EXPECT_TRUE(input.GetKey(SDL_SCANCODE_W));
    EXPECT_EQ(input.MouseDelta(), Vector2(5, 0));
    // The mouse is not a touch.
    EXPECT_EQ(input.TouchCount(), 0);

    input.InjectMouseButton(0, false);
    input.InjectKey(SDL_SCANCODE_W, false);
    Frame();
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_TRUE(input.GetKeyUp(SDL_SCANCODE_W));
    EXPECT_FALSE(input.AnyKey());

    // A press shorter than a frame is both pressed and released in it.
    input.InjectKey(SDL_SCANCODE_SPACE, true);
    // Both edges must be kept even though the key is up again when the frame starts; comparing
    // only the held state of two frames would lose the press.
    input.InjectKey(SDL_SCANCODE_SPACE, false);
    input.InjectMouseButton(1, true);
    input.InjectMouseButton(1, false);
    Frame();
    EXPECT_TRUE(input.GetKeyDown(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(input.GetKeyUp(SDL_SCANCODE_SPACE));
    EXPECT_FALSE(input.GetKey(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_TRUE(input.GetMouseButtonUp(1));
    Frame();
    EXPECT_FALSE(input.GetKeyDown(SDL_SCANCODE_SPACE));
    EXPECT_FALSE(input.GetMouseButtonUp(1));
    // A button number with no button behind it and the unknown scancode are valid questions that
    // read as not held.
    EXPECT_FALSE(input.GetMouseButton(9));
    EXPECT_FALSE(input.GetKey(SDL_SCANCODE_UNKNOWN));
}

// -- SDL events, built as SDL's pump would hand them over

SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    // Zeroing the event first leaves the fields that are not set below at a known value. SDL gives
    // finger x and y as fractions of the window, with y growing downwards.
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Mouse positions are in window pixels from the top left, unlike finger positions. The which value
// names the mouse, and a test sets it to mark a click that SDL made from a touch.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A nonzero repeat marks the key-down events that SDL sends while a key stays held.
SDL_Event KeyEvent(Uint32 type, SDL_Scancode key, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = key;
    e.key.repeat = repeat;
    return e;
}

TEST_F(InputTest, SdlFingersBecomeTouchesInPixelsFromTheBottomLeft) {
    EXPECT_FALSE(input.TouchSupported());
    input.HandleEvent(Finger(SDL_FINGERDOWN, 3, 11, 0.25f, 0.25f));
    Frame();
    EXPECT_TRUE(input.TouchSupported());
    ASSERT_EQ(input.TouchCount(), 1);
    // x is 0.25 * 800 = 200, and y is flipped: (1 - 0.25) * 600 = 450. The later move to the
    // middle gives (400, 300), hence the delta (200, -150).
    EXPECT_EQ(input.GetTouch(0).position, Vector2(200, 450));
    input.HandleEvent(Finger(SDL_FINGERMOTION, 3, 11, 0.5f, 0.5f));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(200, -150));
    // The lift carries a position of its own, different from the last move, and the ended touch
    // has to take it: (1 - 0.75) * 600 = 150.
    input.HandleEvent(Finger(SDL_FINGERUP, 3, 11, 0.5f, 0.75f));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(0).position, Vector2(400, 150));
}

TEST_F(InputTest, SdlMouseButtonsWheelAndKeysMapToTheirOwnNumbers) {
    input.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 30, 100));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = 2;
    input.HandleEvent(wheel);
    input.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT));
    Frame();
    // SDL numbers the buttons left 1, middle 2, right 3, while Input uses 0 for left and 1 for
    // right, so the number must be mapped and not just lowered by one.
    EXPECT_TRUE(input.GetMouseButtonDown(1));
    EXPECT_FALSE(input.GetMouseButton(0));
    // The click itself moves the pointer, without a motion event; y becomes 600 - 100 = 500.
    EXPECT_EQ(input.MousePosition(), Vector2(30, 500));
    EXPECT_EQ(input.MouseWheel(), Vector2(0, 2));
    EXPECT_TRUE(input.GetKeyDown(SDL_SCANCODE_LEFT));
    // Held keys repeat in SDL; a repeat is not a new press.
    input.HandleEvent(KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 1));
    Frame();
    EXPECT_FALSE(input.GetKeyDown(SDL_SCANCODE_LEFT));
    EXPECT_TRUE(input.GetKey(SDL_SCANCODE_LEFT));
    // The wheel reports movement within a frame, so it falls back to zero when no wheel event
    // came.
    EXPECT_EQ(input.MouseWheel(), Vector2(0, 0));
}

// SDL can send a touch a second time as a mouse click, and a click a second time as a finger.
// Taking both would count one press twice, so events with these special ids are dropped and do not
// mark touch as supported either.
TEST_F(InputTest, SdlsOwnMouseAndTouchConversionsAreIgnored) {
    input.HandleEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID));
    input.HandleEvent(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f));
    Frame();
    EXPECT_FALSE(input.GetMouseButton(0));
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_FALSE(input.TouchSupported());
}

TEST_F(InputTest, LosingTheFocusReleasesEverythingHeld) {
    input.InjectKey(SDL_SCANCODE_A, true);
    input.InjectMouseButton(2, true);
    input.InjectTouchDown(1, {5, 5});
    Frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // Key-up and finger-up events may go to another window once the focus is lost, so the loss
    // itself must release what is held. Keys and buttons get a normal release edge; the touch is
    // Canceled, not Ended.
    input.HandleEvent(focus);
    Frame();
    EXPECT_TRUE(input.GetKeyUp(SDL_SCANCODE_A));
    EXPECT_FALSE(input.GetKey(SDL_SCANCODE_A));
    EXPECT_TRUE(input.GetMouseButtonUp(2));
    EXPECT_THAT(Phases(), ElementsAre(TouchPhase::Canceled));
}

TEST_F(InputTest, AResizedWindowChangesTheFlip) {
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 400;
    resized.window.data2 = 300;
    input.HandleEvent(resized);
    // The new size holds at once, before a frame starts, so that the motion event handled next is
    // flipped against 300 and not 600: 300 - 50 = 250.
    EXPECT_EQ(input.ScreenSize(), Vector2(400, 300));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 50;
    input.HandleEvent(motion);
    Frame();
    EXPECT_EQ(input.MousePosition(), Vector2(10, 250));
}

TEST_F(InputTest, TextTypedDuringAFrameIsThatFramesText) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // The two escaped bytes are one accented letter in UTF-8, which must pass through unbroken.
    // SDL text and injected text join in order of arrival.
    std::strcpy(typed.text.text, "h\xc3\xa9");
    input.HandleEvent(typed);
    input.InjectText("llo");
    Frame();
    EXPECT_EQ(input.Text(), "h\xc3\xa9llo");
    Frame();
    EXPECT_EQ(input.Text(), "");
}

TEST_F(InputTest, EventsTakenFromSdlsQueueWithoutAWindow) {
    // SDL's queue works only once the events subsystem is started, and that needs no window.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event down = KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.HandleEvent(e);
    // The queue is already drained into the Input, so SDL can be shut down before the frame that
    // shows the key.
    SDL_Quit();
    Frame();
    EXPECT_TRUE(input.GetKeyDown(SDL_SCANCODE_RETURN));
}

// -- Virtual buttons and axes

class BindingsTest : public InputTest {
protected:
    // Fills both tables before handing over their address. The first key list of an axis pulls
    // towards -1 and the second towards +1.
    BindingsTest() {
        bindings.buttons.push_back(
            {"Fire", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_SPACE}, {engine::MouseButton::Left}});
        bindings.axes.push_back(
            {"Horizontal", {SDL_SCANCODE_LEFT, SDL_SCANCODE_A}, {SDL_SCANCODE_RIGHT, SDL_SCANCODE_D}});
        input.SetBindings(&bindings);
    }
    engine::InputBindings bindings;
};

TEST_F(BindingsTest, AButtonFollowsAnyOfItsKeysAndMouseButtons) {
    input.InjectKey(SDL_SCANCODE_SPACE, true);
    Frame();
    EXPECT_TRUE(input.GetButton("Fire"));
    EXPECT_TRUE(input.GetButtonDown("Fire"));
    input.InjectMouseButton(0, true);
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Fire"));  // a second of its inputs went down
    input.InjectKey(SDL_SCANCODE_SPACE, false);
    Frame();
    EXPECT_TRUE(input.GetButton("Fire"));
    // One input going up counts as a release even while the mouse button still holds Fire down, so
    // held and released are both true in this frame.
    EXPECT_TRUE(input.GetButtonUp("Fire"));
    input.InjectMouseButton(0, false);
    Frame();
    EXPECT_FALSE(input.GetButton("Fire"));
}

TEST_F(BindingsTest, AnAxisReadsMinusOneZeroOrOne) {
    Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    input.InjectKey(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
    // Opposite sides cancel to 0 even though the keys come from different pairs, A and the right
    // arrow. Letting go of A leaves +1.
    input.InjectKey(SDL_SCANCODE_RIGHT, true);
    Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.0f);
    input.InjectKey(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);
}

TEST_F(BindingsTest, AnUnknownNameLogsOnceAndReadsAsNotHeld) {
    // The capture must exist before the first query, since Jump is asked for twice but logged only
    // the first time.
    engine::log::Capture capture;
    Frame();
    EXPECT_FALSE(input.GetButton("Jump"));
    EXPECT_FALSE(input.GetButtonDown("Jump"));
    EXPECT_EQ(input.GetAxisRaw("Vertical"), 0.0f);
    EXPECT_THAT(capture.Texts("input"),
                ElementsAre("unknown virtual button 'Jump' (the buttons are listed in data/Input.json)",
                            "unknown virtual axis 'Vertical' (the axes are listed in data/Input.json)"));
}

TEST(InputDataTest, TheEngineLoadsTheBindingsFileAndUpdatesInputBeforeFirstFrameHooks) {
    sinkhole::test::TestEngine env("InputData");
    env.Write("Input", R"({"type": "InputBindings",
        "buttons": [{"name": "Submit", "keys": ["Return", "Keypad Enter"], "mouse": ["Right"]}],
        "axes": [{"name": "Vertical", "negative": ["Down", "S"], "positive": ["Up", "W"]}]})");
    engine::Engine& e = env.Start();
    EXPECT_EQ(&Input::Current(), &e.GetInput());

    // Records what the first-frame hook sees, because a check after RunFrames could not tell
    // whether input was updated before or after the hook.
    struct Reader : engine::Component {
        std::vector<std::string> seen;
        void OnFirstFrame() override {
            const Input& in = Input::Current();
            seen.push_back(in.GetButtonDown("Submit") ? "submit" : "-");
            seen.push_back(in.TouchCount() == 1 ? "touch" : "-");
        }
    };
    auto* reader = e.GetWorld().CreateObject("Reader").AddComponent<Reader>();
    // Queued before the frame runs: button 1 is the "Right" of the file, so it presses Submit, and
    // W is on the positive side of Vertical.
    e.GetInput().InjectMouseButton(1, true);
    e.GetInput().InjectTouchDown(0, {1, 1});
    e.GetInput().InjectKey(SDL_SCANCODE_W, true);
    e.RunFrames(1);
    EXPECT_THAT(reader->seen, ElementsAre("submit", "touch"));
    EXPECT_EQ(e.GetInput().GetAxisRaw("Vertical"), 1.0f);
}

TEST(InputDataTest, AnUnknownKeyNameInTheBindingsFileIsALoadError) {
    sinkhole::test::TestEngine env("InputBadData");
    env.Write("Input",
              R"({"type": "InputBindings", "buttons": [{"name": "Submit", "keys": ["Return", "Spcae"]}]})");
    engine::log::Capture capture;
    engine::Engine& e = env.Start();
    // The engine still starts with a bad file; the error is counted, and it ends the game only
    // later, through the exit code.
    EXPECT_EQ(e.GetAssets().ErrorCount(), 1);
    // Guards the [0] below, which would read past the end if nothing had been logged.
    ASSERT_EQ(capture.Texts("assets").size(), 1u);
    EXPECT_THAT(
        capture.Texts("assets")[0],
        testing::HasSubstr("Input.json: /buttons/0/keys/1: unknown key 'Spcae' (key names are SDL's"));
    // Asked again, the loader refuses the same file with the same reason, logged once.
    const auto again = e.GetInput().LoadBindings(e.GetAssets());
    EXPECT_THAT(again.Error(), testing::HasSubstr("unknown key 'Spcae'"));
    EXPECT_EQ(capture.Texts("assets").size(), 1u);
    // The game stops at the end of the frame in which a data error happened.
    e.RunFrames(1);
    EXPECT_EQ(e.ExitCode(), 2);
}

}  // namespace
