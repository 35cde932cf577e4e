/*
 * Checks how coroutine waits, calls scheduled by method name and fixed physics steps follow game
 * time, frame by frame. The fixture steps a clock, a world, the routines and the scheduler by hand
 * in a set order, and two small components write down the frame numbers they run in. Those
 * components read the clock through Clock::Current(), so an expected frame is the starting frame
 * plus the delay times 60. A positive delay, however small, has to last until the next frame,
 * while a zero delay may run in the current one.
 */
#include <gmock/gmock.h>

#include "engine/time/time.h"

using engine::World;
using namespace engine;
using namespace engine::time;

namespace {

// A world with its clock, routines and scheduler, stepped at 60 frames a second.
class TimeTest : public testing::Test {
protected:
    // The order matters. The clock moves first so that the others see the new frame number, and
    // first-frame hooks run before the routine and scheduler passes, so a wait begun in a hook
    // meets both passes in the same frame. The tiny-delay tests depend on that.
    void Step(float dt = 1.0f / 60.0f) {
        clock.BeginFrame(dt);
        world.BeginFrame(clock.FrameCount());
        world.RunFirstFrames();
        world.RunFrameHooks();
        routines.Update();
        scheduler.Update();
        world.EndFrame(clock.DeltaTime());
    }
    void StepFrames(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Members are destroyed in reverse order, so the scheduler and the routines go before the
    // world that holds the components they call into.
    World world;
    Clock clock;
    Routines routines;
    Scheduler scheduler;
};

class Waiter : public engine::Component {
public:
    // Entries have the form "what@frame", except the plain "tick" of Forever().
    std::vector<std::string> log;
    int called = 0;
    void Ping() { ++called; }

    // Goes through the three kinds of wait in turn, leaving one entry after each, so the log shows
    // which wait a routine has got past.
    Routine Run() {
        log.push_back(Stamp("start"));
        co_await NextFrame();
        log.push_back(Stamp("frame"));
        co_await WaitSeconds(0.5f);
        log.push_back(Stamp("scaled"));
        co_await WaitRealSeconds(0.25f);
        log.push_back(Stamp("real"));
    }
    Routine Child() {
        co_await WaitSeconds(0.1f);
        log.push_back(Stamp("child"));
    }
    Routine Parent() {
        co_await Child();
        log.push_back(Stamp("parent"));
    }
    // Has no end of its own, so if it stops, something outside stopped it.
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            log.push_back("tick");
        }
    }
    std::string Stamp(const char* what) {
        return std::string(what) + "@" + std::to_string(Clock::Current().FrameCount());
    }
};
// Runs during static initialisation, before any test. The scheduler looks methods up by the name
// given here, so "Ping" can be scheduled and a name missing from this list is refused.
const bool g_registered = engine::reflect::Register<Waiter>("Tests::Waiter")
                              .Base<engine::Component>()
                              .Method("Ping", &Waiter::Ping);

TEST_F(TimeTest, RoutineRunsAtOnceThenResumesOnItsWaits) {
    Step();  // frame 1
    auto* w = world.CreateObject("W").AddComponent<Waiter>();
    // Start() runs the body up to its first co_await before it returns, which is why the entry is
    // there without another step.
    Start(*w, w->Run());
    EXPECT_THAT(w->log, testing::ElementsAre("start@1"));
    StepFrames(60);
    // next frame: 2; 0.5 s = 30 frames later: 32; 0.25 s real = 15 frames: 47.
    EXPECT_THAT(w->log, testing::ElementsAre("start@1", "frame@2", "scaled@32", "real@47"));
    // A routine that reaches its end is dropped from the list, not kept as finished.
    EXPECT_EQ(routines.Count(), 0u);
}

TEST_F(TimeTest, ScaledWaitsStandStillAtTimeScaleZeroButRealWaitsGoOn) {
    auto* w = world.CreateObject("W").AddComponent<Waiter>();
    Start(*w, w->Run());
    // Resumes from NextFrame() and begins the 0.5 s scaled wait, so the log now holds "start" and
    // "frame".
    Step();  // "frame"
    clock.SetTimeScale(0);
    StepFrames(120);
    EXPECT_EQ(w->log.size(), 2u);
    clock.SetTimeScale(1);
    // The 0.5 s wait needs 30 running frames; one more is spare. The 0.25 s real wait that follows
    // takes another 15, so "real" is not in the log yet and the size is 3.
    StepFrames(31);
    EXPECT_EQ(w->log.size(), 3u);
}

TEST_F(TimeTest, AwaitingARoutineRunsItToItsEndFirst) {
    auto* w = world.CreateObject("W").AddComponent<Waiter>();
    Start(*w, w->Parent());
    StepFrames(10);
    // 0.1 s is 6 frames. The parent goes on in the same frame its child ends, with no extra frame
    // between them.
    EXPECT_THAT(w->log, testing::ElementsAre("child@6", "parent@6"));
}

// Runs an endless routine against five ways of ending it. In each case the handle must report it
// as stopped and the list must be empty, although the handle outlives the routine and sometimes
// the object.
TEST_F(TimeTest, RoutinesEndWithTheirObject) {
    struct Case {
        const char* name;
        std::function<void(World&, engine::SceneObject&, Waiter&, RoutineHandle&)> act;
    };
    const Case cases[] = {
        {"deactivated", [](World&, engine::SceneObject& o, Waiter&, RoutineHandle&) { o.SetActive(false); }},
        {"destroyed",
         [](World& w, engine::SceneObject& o, Waiter&, RoutineHandle&) { w.DestroyImmediate(o); }},
        {"component destroyed",
         [](World& w, engine::SceneObject&, Waiter& c, RoutineHandle&) { w.DestroyImmediate(c); }},
        {"stopped", [](World&, engine::SceneObject&, Waiter&, RoutineHandle& h) { h.Stop(); }},
        {"all stopped", [](World&, engine::SceneObject&, Waiter& c, RoutineHandle&) { StopAll(c); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = world.CreateObject("W");
        // Tells later whether the object still exists. The plain reference `o` can't, and must not
        // be used once the object is gone.
        engine::Ref<engine::SceneObject> alive(&o);
        auto* w = o.AddComponent<Waiter>();
        RoutineHandle h = Start(*w, w->Forever());
        StepFrames(2);
        EXPECT_TRUE(h.IsRunning());
        c.act(world, o, *w, h);
        StepFrames(2);
        EXPECT_FALSE(h.IsRunning());
        EXPECT_EQ(routines.Count(), 0u);
        // The "destroyed" case stops here, because the lines below use `o`.
        if (!alive) continue;
        // Only the "deactivated" case enters. `w` is read here and not for the others, since
        // "component destroyed" leaves it dangling while the object lives on.
        if (!o.ActiveSelf()) {
            o.SetActive(true);  // reactivating does not bring a routine back
            StepFrames(2);
            // The two ticks are those from before the deactivation; the two frames after
            // reactivating add none.
            EXPECT_EQ(w->log.size(), 2u);
        }
        world.DestroyImmediate(o);
        Step();
    }
}

TEST_F(TimeTest, StartOnInactiveObjectIsRefused) {
    engine::log::Capture log;
    auto& o = world.CreateObject("W");
    auto* w = o.AddComponent<Waiter>();
    o.SetActive(false);
    // The empty log below also shows that calling Run() executes none of its body: the first line
    // waits for Start(), which here returns a handle that tests false.
    EXPECT_FALSE(Start(*w, w->Run()));
    EXPECT_TRUE(w->log.empty());
    EXPECT_TRUE(log.Contains("not started"));
}

TEST_F(TimeTest, ScheduledCallRunsAfterItsDelayAndNotWhilePaused) {
    auto* w = world.CreateObject("W").AddComponent<Waiter>();
    ASSERT_TRUE(scheduler.Schedule(*w, "Ping", 0.5f));
    // 29 frames are about 0.483 s, one frame short of the delay.
    StepFrames(29);
    EXPECT_EQ(w->called, 0);
    clock.SetTimeScale(0);
    StepFrames(100);
    EXPECT_EQ(w->called, 0);
    clock.SetTimeScale(1);
    // The 100 paused frames added nothing to the waiting time, so this single frame is the 30th
    // that counts and brings it to 0.5 s.
    Step();
    EXPECT_EQ(w->called, 1);
    // A call without a repeat interval leaves the schedule once it has run.
    EXPECT_FALSE(scheduler.IsScheduled(*w, "Ping"));
}

TEST_F(TimeTest, ScheduledCallsRepeatAndCancel) {
    auto* w = world.CreateObject("W").AddComponent<Waiter>();
    // The third argument is the delay and the fourth the interval between repeats, so calls fall
    // on frames 6, 12, 18, 24 and 30.
    scheduler.Schedule(*w, "Ping", 0.1f, 0.1f);
    StepFrames(30);  // 0.5 s: calls at 0.1, 0.2, ... 0.5
    EXPECT_EQ(w->called, 5);
    scheduler.Cancel(*w, "Ping");
    StepFrames(30);
    EXPECT_EQ(w->called, 5);
}

TEST_F(TimeTest, ScheduleRefusesUnknownMethodsAndSkipsDestroyedTargets) {
    engine::log::Capture log;
    auto& o = world.CreateObject("W");
    auto* w = o.AddComponent<Waiter>();
    // Pong is not registered for Waiter, so the request fails at once and logs why, instead of
    // failing later when the call is due.
    EXPECT_FALSE(scheduler.Schedule(*w, "Pong", 0));
    EXPECT_TRUE(log.Contains("Waiter publishes no parameterless method"));
    scheduler.Schedule(*w, "Ping", 0.1f);
    world.DestroyImmediate(o);
    // The call was due after 6 frames, so 10 go well past it. `w` is gone by now, so there is no
    // counter left to read.
    StepFrames(10);  // no crash, nothing called
}

// Waits, from its first-frame hook, `delay` seconds in the way named by `how`, and
// records the frame it waited in and the frame it was woken in.
class TinyDelay : public engine::Component {
public:
    enum class How { ScheduledCall, ScaledRoutine, RealRoutine };
    How how = How::ScheduledCall;
    float delay = 0;
    // Frame numbers start at 1 in these tests, so 0 can mean "has not happened" for both fields.
    std::uint64_t waitedIn = 0;
    std::uint64_t wokenIn = 0;

    // Called from RunFirstFrames(), before the routine and scheduler passes of the same Step(). A
    // wait that counted as due at once would therefore be woken in this very frame.
    void OnFirstFrame() override {
        waitedIn = Clock::Current().FrameCount();
        switch (how) {
            case How::ScheduledCall:
                Scheduler::Current().Schedule(*this, "Wake", delay);
                break;
            case How::ScaledRoutine:
                Start(*this, WaitScaled());
                break;
            case How::RealRoutine:
                Start(*this, WaitReal());
                break;
        }
    }
    void Wake() { wokenIn = Clock::Current().FrameCount(); }
    Routine WaitScaled() {
        co_await WaitSeconds(delay);
        Wake();
    }
    Routine WaitReal() {
        co_await WaitRealSeconds(delay);
        Wake();
    }
};
// Needed for the ScheduledCall way, which finds Wake by its name; the two routines call it
// directly.
const bool g_tinyRegistered = engine::reflect::Register<TinyDelay>("Tests::TinyDelay")
                                  .Base<engine::Component>()
                                  .Method("Wake", &TinyDelay::Wake);

struct TinyDelayCase {
    const char* name;
    TinyDelay::How how;
    float delay;
};
// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages instead of raw bytes.
void PrintTo(const TinyDelayCase& c, std::ostream* os) {
    *os << c.name;
}

class PositiveDelayTest : public TimeTest, public testing::WithParamInterface<TinyDelayCase> {};

// The smallest positive float added to the clock's time leaves it unchanged, and
// anything under the clock's slack counted as due at once: the wait ended in the
// frame that began it.
TEST_P(PositiveDelayTest, TinyPositiveDelayRanInTheFrameThatScheduledIt) {
    Step();
    // Created after the step, so its first-frame hook waits for the next Step(). That leaves room
    // to set `how` and `delay` before they are read.
    auto* t = world.CreateObject("T").AddComponent<TinyDelay>();
    t->how = GetParam().how;
    t->delay = GetParam().delay;
    Step();
    // Makes sure the hook ran at all; otherwise the zero in `wokenIn` would prove nothing.
    ASSERT_NE(t->waitedIn, 0u);
    EXPECT_EQ(t->wokenIn, 0u) << "woken in the frame it waited in";
    Step();
    EXPECT_EQ(t->wokenIn, t->waitedIn + 1);
}

INSTANTIATE_TEST_SUITE_P(
    TinyDelays, PositiveDelayTest,
    testing::Values(TinyDelayCase{"CallAfterSmallestFloat", TinyDelay::How::ScheduledCall, 1.401298e-45f},
                    TinyDelayCase{"CallWithinSlack", TinyDelay::How::ScheduledCall, 1e-7f},
                    TinyDelayCase{"ScaledWaitOfSmallestFloat", TinyDelay::How::ScaledRoutine, 1.401298e-45f},
                    TinyDelayCase{"ScaledWaitWithinSlack", TinyDelay::How::ScaledRoutine, 1e-7f},
                    TinyDelayCase{"RealWaitOfSmallestFloat", TinyDelay::How::RealRoutine, 1.401298e-45f}),
    [](const testing::TestParamInfo<TinyDelayCase>& c) { return std::string(c.param.name); });

TEST_F(TimeTest, CallScheduledWithoutDelayRunsInThisFramesPass) {
    auto* w = world.CreateObject("W").AddComponent<Waiter>();
    ASSERT_TRUE(scheduler.Schedule(*w, "Ping", 0));
    // No frame has been stepped: the scheduler pass alone runs the call. This is where a delay of
    // exactly 0 differs from a tiny positive one.
    scheduler.Update();
    EXPECT_EQ(w->called, 1);
}

TEST_F(TimeTest, FixedStepsFollowScaledTime) {
    // A frame of 1/60 s is shorter than a 0.02 s step, so time left over is carried on: 60 frames
    // give 50 steps, and at least ten frames give none.
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        clock.BeginFrame(1.0f / 60.0f);
        while (clock.TakePhysicsStep()) ++steps;
    }
    EXPECT_EQ(steps, 50);  // one second at 0.02 s a step
    clock.SetTimeScale(0);
    clock.BeginFrame(1.0f / 60.0f);
    EXPECT_FALSE(clock.TakePhysicsStep());
}

}  // namespace
