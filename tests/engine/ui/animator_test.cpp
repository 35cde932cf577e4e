/*
 * Runs Animators through a state machine loaded from JSON and checks the current state, the values
 * its clips write to widgets, the events they fire and the end notices. Most tests set a trigger,
 * step the animator by hand with Advance and compare; the engine test lets frames step two
 * animators while the game clock stands still. Both use the same controller text, so changing a
 * time, value or name in it shifts the numbers expected below. The last test feeds broken
 * controllers to the loader and checks the error messages.
 */
#include "engine/ui/fixture.h"
#include "support/test_engine.h"

namespace ui_test {
namespace {

// A panel that opens, stays shown, closes and hides; the end of the close calls Probe.Poke.
constexpr const char* kPanelController = R"({"type": "AnimatorController", "machine": {
  "entry": "Hidden",
  "states": [
    {"name": "Hidden", "clip": {"tracks": [{"property": "scale", "keys": [{"time": 0, "value": 0}]}]}},
    {"name": "Open", "clip": {"length": 0.4, "tracks": [
        {"property": "scale", "keys": [{"time": 0, "value": 0}, {"time": 0.4, "value": 1}]},
        {"target": "Window", "property": "alpha", "keys": [{"time": 0, "value": 0, "ease": "InQuad"}, {"time": 0.4, "value": 1}]},
        {"target": "Window", "property": "position", "keys": [{"time": 0, "value": [0, -100]}, {"time": 0.4, "value": [0, 0]}]},
        {"target": "Badge", "property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.2, "value": true}]}],
     "events": [{"time": 0, "method": "Probe.Say", "argument": "opening"}, {"time": 0.2, "method": "Probe.Say", "argument": "half"}]}},
    {"name": "Shown"},
    {"name": "Close", "speed": 2, "clip": {"length": 0.6, "tracks": [
        {"property": "scale", "keys": [{"time": 0, "value": 1}, {"time": 0.6, "value": [0, 0.5]}]}],
     "events": [{"time": 0.6, "method": "Probe.Poke"}]}},
    {"name": "Pulse", "clip": {"length": 0.5, "loop": true, "events": [{"time": 0.25, "method": "Probe.Poke"}]}}
  ],
  "transitions": [
    {"from": "Any", "to": "Open", "trigger": "Open"},
    {"from": "Open", "to": "Shown"},
    {"from": "Shown", "to": "Close", "trigger": "Close"},
    {"from": "Close", "to": "Hidden"},
    {"from": "Any", "to": "Pulse", "trigger": "Pulse"}
  ]}})";

// Builds a Panel with the children Window and Badge, whose names must match the targets in the
// controller's tracks. Probe and Animator sit on the Panel itself, since tracks without a target
// and the Probe events act on the animator's own object.
class AnimatorTest : public UiTest {
protected:
    AnimatorTest() {
        // The controller must be written before it is loaded by the same path. A failed load
        // leaves null instead of stopping the constructor, which the first test asserts on.
        Write("Animations/Panel", kPanelController);
        controller = assets->Load<AnimatorController>("Animations/Panel").ValueOr(nullptr);
        SceneObject& canvas = MakeCanvas();
        panel = &Widget(canvas, "Panel", {600, 600});
        window = &Widget(*panel, "Window", {500, 500});
        badge = &Widget(*panel, "Badge", {50, 50});
        probe = panel->AddComponent<Probe>();
        animator = panel->AddComponent<Animator>();
        animator->controller = controller;
        animator->onAnimationEnd.AddListener([this](const std::string& s) { ended.push_back(s); });
    }
    float Scale() const { return panel->GetTransform().LocalScale().x; }

    AnimatorController* controller = nullptr;
    SceneObject* panel;
    SceneObject* window;
    SceneObject* badge;
    Probe* probe;
    Animator* animator;
    std::vector<std::string> ended;
};

TEST_F(AnimatorTest, TriggersPlayStatesWhoseKeysAreSampledInTime) {
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    animator->Advance(0.1f);
    EXPECT_EQ(Scale(), 0);

    animator->SetTrigger("Open");
    // 0.1 s into a 0.4 s clip is a quarter of the way: scale is 0.25, and the window's y is -100 +
    // 0.25 * 100 = -75. The ease on the first alpha key squares the quarter to 0.0625.
    animator->Advance(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Open");
    EXPECT_NEAR(Scale(), 0.25f, 1e-5f);
    EXPECT_NEAR(window->GetComponent<CanvasGroup>()->alpha, 0.0625f, 1e-5f) << "eased in, 0.25 squared";
    EXPECT_NEAR(window->GetComponent<RectTransform>()->anchoredPosition.y, -75, 1e-4f);
    EXPECT_FALSE(badge->ActiveSelf());
    animator->Advance(0.1f);
    EXPECT_TRUE(badge->ActiveSelf()) << "the active flag steps at its key";
    EXPECT_TRUE(ended.empty());

    // Open would reach 0.7 s, past its end at 0.4 s. The last keys must still be applied before
    // the machine leaves, or the scale would stay at the 0.5 of the previous step. The transition
    // to Shown has no trigger, so the end of the clip takes it.
    animator->Advance(0.5f);
    EXPECT_EQ(Scale(), 1) << "held at the end";
    EXPECT_THAT(ended, testing::ElementsAre("Open"));
    EXPECT_EQ(animator->CurrentState(), "Shown") << "moved on at the end of the clip";
    animator->Advance(0.1f);
    EXPECT_EQ(Scale(), 1) << "a state without a clip leaves things as they are";

    animator->SetTrigger("Close");
    animator->Advance(0.15f);
    EXPECT_EQ(animator->CurrentState(), "Close");
    EXPECT_NEAR(Scale(), 0.5f, 1e-5f) << "speed 2: 0.3 s into a 0.6 s clip";
    EXPECT_NEAR(panel->GetTransform().LocalScale().z, 1, 1e-5f) << "[x, y] scales keep z at 1";
    EXPECT_EQ(probe->pokes, 0);
    // Another 0.15 s at speed 2 brings the clip to its full 0.6 s. The event sits on that last
    // instant, so the end has to count as reached for the event and for the end notice.
    animator->Advance(0.15f);
    EXPECT_EQ(probe->pokes, 1) << "the event at the end of the clip";
    EXPECT_THAT(ended, testing::ElementsAre("Open", "Close"));
    animator->Advance(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    EXPECT_EQ(Scale(), 0);
    EXPECT_EQ(probe->pokes, 1);
}

TEST_F(AnimatorTest, EventsFireOnceAtTheirTimeAndEveryLapOfALoop) {
    animator->SetTrigger("Open");
    animator->Advance(0);
    EXPECT_THAT(probe->said, testing::ElementsAre("opening")) << "an event at 0 fires on entering";
    animator->Advance(0.1f);
    animator->Advance(0.1f);
    animator->Advance(0.1f);
    EXPECT_THAT(probe->said, testing::ElementsAre("opening", "half"));
    // Reentering from the start fires them again.
    animator->SetTrigger("Open");
    // One step covers both events, at 0 and 0.2 s, and they arrive in time order. Open can be
    // entered from itself because its transition starts from Any.
    animator->Advance(0.25f);
    EXPECT_THAT(probe->said, testing::ElementsAre("opening", "half", "opening", "half"));

    animator->SetTrigger("Pulse");
    animator->Advance(0.2f);
    EXPECT_EQ(probe->pokes, 0);
    // Pulse goes from 0.2 to 0.3 s and passes its event at 0.25 s. The step after this one ends at
    // 1.3 s and passes 0.75 and 1.25 s, which makes three pokes.
    animator->Advance(0.1f);
    EXPECT_EQ(probe->pokes, 1);
    animator->Advance(1.0f);  // two more laps
    EXPECT_EQ(probe->pokes, 3);
    EXPECT_TRUE(ended.empty()) << "a loop never ends";
}

TEST_F(AnimatorTest, ATriggerWaitsUntilATransitionTakesIt) {
    animator->SetTrigger("Close");
    animator->Advance(0.1f);
    EXPECT_EQ(animator->CurrentState(), "Hidden") << "no way to Close from Hidden";
    EXPECT_TRUE(animator->IsTriggerSet("Close"));
    animator->SetTrigger("Open");
    // One second is more than Open needs, but the surplus is not played through the states that
    // follow: the 0.6 s left over would outlast Close, which takes 0.3 s at speed 2, and the test
    // would find Hidden.
    animator->Advance(1);
    animator->Advance(0.01f);
    EXPECT_EQ(animator->CurrentState(), "Close") << "taken as soon as Shown offers it";
    EXPECT_FALSE(animator->IsTriggerSet("Close"));

    animator->SetTrigger("Close");
    animator->ResetTrigger("Close");
    EXPECT_FALSE(animator->IsTriggerSet("Close"));

    log::Capture capture;
    animator->SetTrigger("Explode");
    EXPECT_TRUE(capture.Contains(
        "animator on 'Canvas/Panel' has no trigger 'Explode' (triggers: Open, Close, Pulse)"));
}

// Switching the object off and on returns the machine to its entry state and drops waiting
// triggers. Pulse is set without an Advance after it, so it is still pending when the panel goes
// off.
TEST_F(AnimatorTest, SwitchedOffAndOnItStartsOver) {
    animator->SetTrigger("Open");
    animator->Advance(0.2f);
    animator->SetTrigger("Pulse");
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(animator->CurrentState(), "Hidden");
    EXPECT_FALSE(animator->IsTriggerSet("Pulse"));
    // An inactive animator takes no triggers.
    panel->SetActive(false);
    animator->SetTrigger("Open");
    panel->SetActive(true);
    EXPECT_FALSE(animator->IsTriggerSet("Open"));
    animator->Play("Close");
    EXPECT_EQ(animator->CurrentState(), "Close");
}

TEST_F(AnimatorTest, AMissingEventTargetIsReportedOnce) {
    // The controller loaded without complaint because Probe does publish Poke; that this object
    // has no Probe only comes out when the event fires. From here on the probe pointer is stale
    // and must not be used.
    world.DestroyImmediate(*probe);
    log::Capture capture;
    animator->SetTrigger("Pulse");
    // Two seconds are four laps of Pulse, so the two steps pass the event eight times, yet the log
    // gets one message.
    animator->Advance(2);
    animator->Advance(2);
    EXPECT_EQ(capture.Texts("ui").size(), 1u);
    EXPECT_TRUE(capture.Contains("state 'Pulse' calls Probe.Poke at 0.25 s, but 'Panel' has no Probe"));
}

// The settings panel animates while the game is paused: real-time animators run at
// time scale 0, scaled ones wait.
TEST(AnimatorInEngine, RealTimeAnimatorsRunAtTimeScaleZero) {
    sinkhole::test::TestEngine test("ui-animator");
    test.Write("Animations/Panel", kPanelController);
    Engine& engine = test.Start();
    auto* controller = engine.GetAssets().Load<AnimatorController>("Animations/Panel").ValueOr(nullptr);
    ASSERT_NE(controller, nullptr);
    World& world = engine.GetWorld();
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    // Gives each animator its own Window and Badge for the tracks to find. The controller is
    // shared, while state, time and triggers belong to the animator, so the two can drift apart.
    auto make = [&](const char* name, AnimatorUpdateMode mode) {
        SceneObject& o = world.CreateObject(name);
        o.GetTransform().SetParent(&canvas.GetTransform(), false);
        o.AddComponent<RectTransform>();
        for (const char* child : {"Window", "Badge"}) {
            SceneObject& c = world.CreateObject(child);
            c.GetTransform().SetParent(&o.GetTransform(), false);
            c.AddComponent<RectTransform>();
        }
        o.AddComponent<Probe>();
        auto* a = o.AddComponent<Animator>();
        a->controller = controller;
        a->updateMode = mode;
        return a;
    };
    Animator* real = make("Settings", AnimatorUpdateMode::RealTime);
    Animator* scaled = make("Hud", AnimatorUpdateMode::Scaled);
    engine.GetClock().SetTimeScale(0);
    engine.RunFrames(1);
    real->SetTrigger("Open");
    scaled->SetTrigger("Open");
    engine.RunFrames(12);  // 0.2 s of real time
    EXPECT_EQ(real->CurrentState(), "Open");
    EXPECT_NEAR(real->StateTime(), 0.2f, 1e-4f);
    EXPECT_THAT(real->GetComponent<Probe>()->said, testing::ElementsAre("opening", "half"));
    // The scaled animator still gets its turn, with steps of 0 seconds. That is enough to take the
    // trigger and fire the event at 0, but not to reach the one at 0.2 s.
    EXPECT_EQ(scaled->CurrentState(), "Open");
    EXPECT_EQ(scaled->StateTime(), 0) << "scaled time stands still";
    EXPECT_THAT(scaled->GetComponent<Probe>()->said, testing::ElementsAre("opening"));
    // At 60 frames a second, 42 frames make 0.7 s, past the 0.4 s of Open. The 30 frames given to
    // Close are 0.5 s, more than the 0.3 s it lasts.
    engine.RunFrames(30);
    EXPECT_EQ(real->CurrentState(), "Shown");
    real->SetTrigger("Close");
    engine.RunFrames(30);
    EXPECT_EQ(real->GetComponent<Probe>()->pokes, 1) << "the end-of-close event, while paused";
    EXPECT_EQ(real->CurrentState(), "Hidden");
    EXPECT_EQ(scaled->StateTime(), 0);
}

// Each case breaks one rule in a very small machine. List positions in the messages count from 0,
// so the second state is /machine/states/1. Some cases give only the tail of the path, as the
// check looks for a substring.
TEST_F(UiTest, BadControllersFailTheLoadNamingWhatIsWrong) {
    struct Case {
        const char* machine;
        const char* message;
    };
    const Case cases[] = {
        {R"({"states": []})", "/machine/states: expected a list of at least one state"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "/machine/states/1/name: a second state named 'A'"},
        {R"({"entry": "B", "states": [{"name": "A"}]})", "/machine/entry: no state 'B' (states: A)"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C", "trigger": "Go"}]})",
         "/machine/transitions/0/to: no state 'C' (states: A)"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A"}]})",
         "/machine/transitions/0: a transition from any state needs a trigger"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "colour", "keys": [{"time": 0, "value": 1}]}]}}]})",
         "/machine/states/0/clip/tracks/0/property: expected \"scale\", \"alpha\", \"position\" or "
         "\"active\""},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "scale", "keys": [{"time": 1, "value": 1}, {"time": 0, "value": 0}]}]}}]})",
         "/machine/states/0/clip/tracks/0/keys/1/time: keys must be in time order"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "active", "keys": [{"time": 0, "value": 1}]}]}}]})",
         "/keys/0/value: expected true or false, got the number 1"},
        {R"({"states": [{"name": "A", "clip": {"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1, "ease": "Wobbly"}]}]}}]})",
         "/keys/0/ease: unknown easing 'Wobbly'"},
        {R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "method": "Probe.Vanish"}]}}]})",
         "/machine/states/0/clip/events/0/method: Probe publishes no method 'Vanish'"},
        {R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "method": "Probe.Say"}]}}]})",
         "method 'Probe.Say' takes string; give an \"argument\""},
        {R"({"states": [{"name": "A", "clip": {"events": [{"time": 0, "method": "Poke"}]}}]})",
         "expected \"Component.Method\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "Animations/Bad" + std::to_string(n++);
        // The case text holds the machine alone, so the type and the closing brace are added here.
        // Each case has its own file, Bad0 to Bad11, so none loads what another wrote.
        Write(path, std::string(R"({"type": "AnimatorController", "machine": )") + c.machine + "}");
        auto loaded = assets->TryLoad<AnimatorController>(path);
        EXPECT_FALSE(loaded.Ok()) << c.machine;
        EXPECT_THAT(loaded.Error(), testing::HasSubstr(c.message)) << c.machine;
    }
}

}  // namespace
}  // namespace ui_test
