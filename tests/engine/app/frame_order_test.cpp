/*
 * Records the order in which the parts of one engine frame run, and checks the frame counter and
 * clocks of a headless run. A probe component and three stage callbacks write a line to a shared
 * journal as they are called, and the test compares the lines of the second frame with a fixed
 * list.
 */
#include <gmock/gmock.h>

#include "support/probe.h"
#include "support/test_engine.h"

namespace {

// Points at a journal local to the running test. Note uses it unchecked, so it must be set before
// the first step.
sinkhole::test::Journal* g_journal = nullptr;
void Note(const std::string& what) {
    g_journal->Add(what);
}

class Victim : public engine::Component {
protected:
    void OnDestroy() override { Note("deferred destroy"); }
};

class OrderProbe : public engine::Component {
public:
    void Tick() { Note("scheduled call"); }

protected:
    void OnFirstFrame() override {
        Note("first-frame hook");
        engine::time::Start(*this, Loop());
        engine::Scheduler::Current().Schedule(*this, "Tick", 0, 1.0f / 60);
        // Lasts 100 s, so it is still running in the frame under test.
        engine::tween::To([] { return 0.0f; }, [](float) {}, 1.0f, 100.0f)->OnUpdate([] { Note("tween"); });
    }
    void OnPhysicsStep() override { Note("physics-step hook"); }
    void OnFrame() override {
        Note("frame hook");
        // A new victim per frame: its OnDestroy line comes last, which shows that Destroy waits
        // for the end of the frame.
        auto& v = Owner().GetWorld()->CreateObject("Victim");
        v.AddComponent<Victim>();
        Owner().GetWorld()->Destroy(v);
    }
    void OnLateFrame() override { Note("late-frame hook"); }

private:
    engine::time::Routine Loop() {
        for (;;) {
            // Waits before it notes, so starting the routine writes no line by itself.
            co_await engine::time::NextFrame();
            Note("routine");
        }
    }
};

// Initialising this constant registers the types before main runs; Schedule refers to Tick by its
// registered name.
const bool g_registered = [] {
    engine::reflect::Register<OrderProbe>("Tests::OrderProbe")
        .Base<engine::Component>()
        .Method("Tick", &OrderProbe::Tick);
    engine::reflect::Register<Victim>("Tests::Victim").Base<engine::Component>();
    return true;
}();

TEST(FrameOrderTest, EveryStageRunsInTheDocumentedOrder) {
    sinkhole::test::Journal journal;
    g_journal = &journal;
    sinkhole::test::TestEngine env("FrameOrder");
    engine::Engine& e = env.Start();
    e.AddStage(engine::Stage::Physics, [] { Note("physics stage"); });
    e.AddStage(engine::Stage::Animators, [] { Note("animators stage"); });
    e.AddStage(engine::Stage::Render, [] { Note("render stage"); });
    e.GetWorld().CreateObject("Probe").AddComponent<OrderProbe>();
    e.Step(1.0f / 60);  // frame 1: no physics step is due yet (1/60 < 0.02)
    journal.Clear();
    e.Step(1.0f / 60);  // frame 2: one physics step
    EXPECT_THAT(journal.Entries(),
                testing::ElementsAre("physics-step hook", "physics stage", "frame hook", "routine",
                                     "scheduled call", "tween", "late-frame hook", "animators stage",
                                     "render stage", "deferred destroy"));
    g_journal = nullptr;
}

TEST(FrameOrderTest, HeadlessRunsAreDeterministicAndCountFrames) {
    sinkhole::test::TestEngine env("FrameCount");
    engine::Engine& e = env.Start();
    e.RunSeconds(10);
    EXPECT_EQ(e.GetClock().FrameCount(), 600u);
    EXPECT_NEAR(e.GetClock().Time(), 10.0, 1e-4);
    e.GetClock().SetTimeScale(0);
    // 60 frames at 60 a second are 1 s, which goes to real time alone: 11 against 10.
    e.RunFrames(60);
    EXPECT_EQ(e.GetClock().FrameCount(), 660u);
    EXPECT_NEAR(e.GetClock().Time(), 10.0, 1e-4);  // scaled time stood still
    EXPECT_NEAR(e.GetClock().RealTime(), 11.0, 1e-4);
}

}  // namespace
