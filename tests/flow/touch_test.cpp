/*
 * Checks which input counts as the first touch of a level, how the mouse stands in for touch, and
 * how managers find or prune scene objects. Tests inject input and then run a frame, because the
 * managers look at input in their frame hooks. InputManager raises the first-touch event once and
 * sets a flag that blocks further ones until OnLevelLoad clears it.
 */
#include "flow_fixture.h"
#include "flow/managers/game_manager.h"
#include "flow/managers/input_manager.h"
#include "flow/managers/universal_input.h"

using VantorGame::Managers::GameManager;
using VantorGame::Managers::InputManager;
using VantorGame::Utilities::SimulateTouchWithMouse;
using VantorGame::Utilities::UniversalInput;
using namespace flow_testing;

namespace {

class TouchTest : public FlowTest {
protected:
    void SetUp() override {
        // The simulated touch is static state that outlives an engine, so it is cleared before
        // each test.
        SimulateTouchWithMouse::Reset();
        env.Write("Events/OnFirstTouch", R"({"type": "GameEvent"})");
        env.Write("project", R"({"scenes": ["T"]})");
        // A 200 x 200 button in the middle of a 720 x 1280 screen.
        env.Write("T", R"({"scene": [
            {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
            {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280]}], "children": [
              {"name": "Button", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                               {"type": "Image"}, {"type": "Button"}]}]},
            {"name": "InputManager", "components": [{"type": "InputManager", "onFirstTouch": "Events/OnFirstTouch"}]}
          ]})");
        Start();
        ASSERT_TRUE(env.Get().Start(0));
        env.Get().RunFrames(1);
        // Loaded by the same path as the manager's onFirstTouch, so the counter hears the event
        // that the manager raises.
        Event("OnFirstTouch")->RegisterListener(&touches);
    }
    // The counter is a member of the fixture and must leave the event before it is destroyed.
    void TearDown() override { Event("OnFirstTouch")->UnregisterListener(&touches); }
    engine::Input& In() { return engine::Input::Current(); }
    void Frame() { env.Get().RunFrames(1); }

    Counter touches;
};

TEST_F(TouchTest, TouchOnTheSelectedButtonDoesNotStartALaterOneElsewhereDoes) {
    In().SetTouchSupported(true);
    // The button covers x 260 to 460 and y 540 to 740, so (360, 640) is its centre and (50, 50)
    // below is well outside.
    In().InjectTouchDown(1, {360, 640});
    Frame();
    EXPECT_EQ(touches.count, 0);
    EXPECT_FALSE(InputManager::Instance()->didFirstTouch);
    // The first finger has to be lifted and a frame run, so that the next touch takes index 0, the
    // one the manager looks at.
    In().InjectTouchUp(1);
    Frame();
    In().InjectTouchDown(2, {50, 50});
    Frame();
    EXPECT_EQ(touches.count, 1);
    EXPECT_TRUE(InputManager::Instance()->didFirstTouch);
}

TEST_F(TouchTest, OnlyTouchZeroInItsBeganPhaseCounts) {
    In().SetTouchSupported(true);
    In().InjectTouchDown(1, {50, 50});
    Frame();
    EXPECT_EQ(touches.count, 1);
    // Clears the first-touch flag, so the count can stay at 1 only because of the touches
    // themselves. The first finger is no longer in its began phase, and the second is not touch
    // zero.
    InputManager::Instance()->OnLevelLoad();
    In().InjectTouchDown(2, {60, 60});  // a second finger while the first is down
    Frame();
    Frame();
    EXPECT_EQ(touches.count, 1);
}

TEST_F(TouchTest, MouseStandsInForTouchWithoutTouchSupport) {
    ASSERT_FALSE(UniversalInput::TouchSupported());
    EXPECT_EQ(UniversalInput::touchCount(), 0);
    In().InjectMouseMove({50, 50});
    In().InjectMouseButton(0, true);
    Frame();  // the manager's frame hook saw the press as a began touch
    EXPECT_EQ(touches.count, 1);
    Frame();
    // The button is still held and the pointer has not moved since the last frame, hence one touch
    // in the Stationary phase.
    ASSERT_EQ(UniversalInput::touchCount(), 1);
    EXPECT_EQ(UniversalInput::GetTouch(0).phase, engine::TouchPhase::Stationary);
    In().InjectMouseMove({80, 50});
    Frame();
    const engine::Touch moved = UniversalInput::GetTouch(5);  // any index: the one simulated touch
    EXPECT_EQ(moved.phase, engine::TouchPhase::Moved);
    EXPECT_EQ(moved.type, engine::TouchType::Indirect);
    // The pointer went from x = 50 to x = 80 at the same height, which gives (30, 0).
    EXPECT_EQ(moved.deltaPosition, engine::Vector2(30, 0));
    EXPECT_EQ(UniversalInput::Touches().size(), 1u);
    // Paused: scaled time stands still, the last touch stays.
    env.Get().GetClock().SetTimeScale(0);
    // The button is released during the pause, but the simulated touch is not updated, so it still
    // reads as Moved two frames later.
    In().InjectMouseButton(0, false);
    Frame();
    Frame();
    EXPECT_EQ(UniversalInput::GetTouch(0).phase, engine::TouchPhase::Moved);
    env.Get().GetClock().SetTimeScale(1);
    // With time running again, one frame is enough for the release to take effect and the touch to
    // disappear.
    Frame();
    EXPECT_EQ(UniversalInput::touchCount(), 0);
    // GetTouch has no empty result, so callers have to check touchCount first.
    EXPECT_THROW(UniversalInput::GetTouch(0), std::bad_optional_access);
}

// Regression: a keyboard-only player could not start the level, since only a
// touch or a click counted as the first touch.
class FirstKeyTest : public TouchTest, public testing::WithParamInterface<const char*> {};

TEST_P(FirstKeyTest, AKeyPressIsTheFirstTouch) {
    In().InjectKey(engine::KeyFromName(GetParam()), true);
    Frame();
    EXPECT_EQ(touches.count, 1);
    EXPECT_TRUE(InputManager::Instance()->didFirstTouch);
    // The key is released for a frame so that the next press is a new one. The count then stays at
    // 1 because of the flag, not because the key was still down.
    In().InjectKey(engine::KeyFromName(GetParam()), false);
    Frame();
    In().InjectKey(engine::KeyFromName(GetParam()), true);  // once per level
    Frame();
    EXPECT_EQ(touches.count, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, FirstKeyTest, testing::Values("Up", "Left", "W", "D", "Space"));

TEST_F(TouchTest, AKeyHeldFromBeforeTheLoadDoesNotStartTheNextLevel) {
    In().InjectKey(engine::KeyFromName("Up"), true);
    Frame();
    ASSERT_EQ(touches.count, 1);
    // The level is ready for a first touch again while the key is still down. Only a new press may
    // count, or a player holding a key would start the next level without meaning to.
    InputManager::Instance()->OnLevelLoad();
    Frame();
    Frame();
    EXPECT_EQ(touches.count, 1);  // held, not pressed again
}

TEST_F(TouchTest, AKeyPressWhileAWidgetIsSelectedIsTheWidgets) {
    // With the button selected, the key press belongs to the interface and must not start the
    // level as well.
    engine::EventSystem::Current()->SetSelected(env.Get().GetWorld().FindObject("Canvas/Button"));
    In().InjectKey(engine::KeyFromName("Space"), true);
    Frame();
    EXPECT_EQ(touches.count, 0);
}

// Regression: the "Movement" joystick was found only when it came before the
// manager in the scene file.
class JoystickOrderTest : public FlowTest, public testing::WithParamInterface<bool> {};

TEST_P(JoystickOrderTest, TheMovementJoystickIsFoundWhereverItStands) {
    const std::string manager = R"({"name": "InputManager", "components": [{"type": "InputManager"}]})";
    // The "Aim" joystick comes first, so taking the first joystick found would give the wrong one.
    // The match is on the component's name, "Movement", and not on its object's name, "Stick".
    const std::string stick = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Other", "components": [{"type": "RectTransform"}, {"type": "Joystick", "name": "Aim"}]},
        {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Joystick", "name": "Movement"}]}]})";
    const bool managerFirst = GetParam();
    env.Write("project", R"({"scenes": ["T"]})");
    env.Write("T", R"({"scene": [)" + (managerFirst ? manager + "," + stick : stick + "," + manager) + "]}");
    engine::Engine& e = Start();
    ASSERT_TRUE(e.Start(0));
    // The lookup is checked after a frame, when both objects exist whichever of them the scene
    // lists first.
    e.RunFrames(1);
    engine::Joystick* found = InputManager::Instance()->joystick.Get();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(&found->Owner(), e.GetWorld().FindObject("Canvas/Stick"));
}

// Bool() gives false and true, so the scene is built once with the manager last and once with it
// first.
INSTANTIATE_TEST_SUITE_P(ManagerFirstOrLast, JoystickOrderTest, testing::Bool());

class EventSystemCountTest : public FlowTest, public testing::WithParamInterface<int> {};

TEST_P(EventSystemCountTest, ExactlyTwoLosesTheSecond) {
    engine::Engine& e = Start();
    const int n = GetParam();
    for (int i = 0; i < n; ++i) {
        e.GetWorld().CreateObject("EventSystem" + std::to_string(i)).AddComponent<engine::EventSystem>();
    }
    // Asking for the instance brings the manager into the world, and its work on the event systems
    // is checked after one frame.
    GameManager::Instance();
    e.RunFrames(1);
    const auto left = e.GetWorld().FindAll<engine::EventSystem>();
    // One stays one and three stay three; only a count of exactly two is reduced, to the one
    // created first.
    EXPECT_EQ(static_cast<int>(left.size()), n == 2 ? 1 : n);
    if (n == 2) {
        EXPECT_EQ(left[0]->Name(), "EventSystem0");
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, EventSystemCountTest, testing::Values(1, 2, 3));

}  // namespace
