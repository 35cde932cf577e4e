/*
 * Tests the life of a single tween: its delay, loops, easing, completion, killing, pausing and
 * restarting, and who keeps it alive. Most tests animate the fixture's plain float with a linear
 * tween, so the expected number is simply the share of the duration played. The manager holds a
 * running tween and drops it when it ends, while a handle kept by the test can still be asked
 * about it. Completion and kill callbacks are counted throughout, because firing twice or at the
 * wrong time matters as much as a wrong value.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "fixture.h"

namespace tween_tests {
namespace {

using engine::Vector3;
using tw::Ease;
using tw::LoopType;

TEST_F(TweenFixture, MoveReachesItsEndExactlyAtItsDurationAndCompletesOnce) {
    transform.SetPosition({1, 1, 1});
    int completions = 0;
    auto t = tw::Move(transform, {0.3f, -2.7f, 10.1f}, 1.0f);
    t->OnComplete([&] { ++completions; });

    // Sixty frames of 1/60 s: the sums round, the end does not.
    for (int i = 0; i < 59; ++i) tweens.Update(1.0f / 60, 1.0f / 60);
    // One frame short of the end; the exact comparison after the next update shows that the end
    // value is written as given and not interpolated.
    EXPECT_NE(transform.Position(), Vector3(0.3f, -2.7f, 10.1f));
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(t->IsActive());

    tweens.Update(1.0f / 60, 1.0f / 60);
    EXPECT_EQ(transform.Position(), Vector3(0.3f, -2.7f, 10.1f));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(tweens.Count(), 0u);

    // The handle is still held, but the manager has let go of the tween, so more time can't
    // complete it again.
    Run(1.0f);
    EXPECT_EQ(completions, 1);
}

// A duration, a frame time, and the number of frames that together make up that duration.
struct FrameCase {
    float duration;
    float frameTime;
    int frames;
};

TEST_F(TweenFixture, EndsOnTheFrameThatReachesItsDuration) {
    // Float frame times rounded below their decimal value (0.1, 0.2) still add up.
    const FrameCase cases[] = {{0.3f, 0.1f, 3}, {1.2f, 0.2f, 6}, {0.6f, 0.2f, 3}, {2.0f, 1.0f / 30, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.duration << " s in frames of " << c.frameTime);
        value = 0;
        auto t = Value(1, c.duration);
        for (int i = 0; i < c.frames - 1; ++i) tweens.Update(c.frameTime, c.frameTime);
        // Guards the other side of the rounding: whatever tolerance forgives a sum slightly too
        // small must not end the tween a whole frame early.
        EXPECT_FALSE(t->IsComplete());
        tweens.Update(c.frameTime, c.frameTime);
        EXPECT_TRUE(t->IsComplete());
        EXPECT_EQ(value, 1.0f);
    }
}

TEST_F(TweenFixture, DefaultEasingIsOutQuad) {
    // Built directly, since the fixture's Value() would set a linear curve.
    auto t = tw::To([this] { return value; }, [this](float v) { value = v; }, 8.0f, 1.0f);
    EXPECT_EQ(t->GetEase(), Ease::OutQuad);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 6.0f);  // 8 × 0.75
}

TEST_F(TweenFixture, ZeroDurationCompletesOnTheNextUpdate) {
    int completions = 0;
    auto t = Value(5, 0);
    t->OnComplete([&] { ++completions; });
    // Creating a tween writes nothing, even if it has no duration. The value changes in the next
    // update, for which a step of zero is enough.
    EXPECT_EQ(value, 0);
    tweens.Update(0, 0);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenFixture, TweensCreatedDuringAnUpdateStartOnTheNext) {
    float other = 0;
    tw::TweenHandle second;
    Value(1, 0.25f)->OnComplete([&] {
        second = tw::To([&] { return other; }, [&](float v) { other = v; }, 10.0f, 1.0f);
        second->SetEase(Ease::Linear);
    });
    // The first tween ends on this step and creates the second in its completion callback, while
    // the manager is going through its tweens.
    tweens.Update(0.25f, 0.25f);
    ASSERT_TRUE(second);
    EXPECT_EQ(other, 0.0f);
    // The new tween is in the manager but has been given none of the current step.
    EXPECT_EQ(second->Elapsed(), 0.0f);
    EXPECT_EQ(tweens.Count(), 1u);
    tweens.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(other, 5.0f);
}

TEST_F(TweenFixture, NothingMovesDuringTheDelayAndTheStartIsReadWhenItEnds) {
    auto t = tw::Move(transform, {10, 0, 0}, 1.0f);
    t->SetDelay(0.5f).SetEase(Ease::Linear);
    Run(0.25f);
    EXPECT_EQ(transform.Position(), Vector3(0, 0, 0));
    // Moved by someone else while the tween waits: it starts from there.
    transform.SetPosition({6, 2, 0});
    // Uses up the delay exactly, leaving no time to play, so the object stays where it was put.
    Run(0.25f);
    EXPECT_TRUE(Near(transform.Position(), {6, 2, 0}));
    EXPECT_EQ(t->Elapsed(), 0.0f);
    // Half way from the start read after the delay: x goes from 6 to 10 and y from 2 to 0, giving
    // (8, 1).
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {8, 1, 0}));
    EXPECT_FLOAT_EQ(t->Elapsed(), 0.5f);
    Run(0.5f);
    EXPECT_EQ(transform.Position(), Vector3(10, 0, 0));
}

TEST_F(TweenFixture, TheRestOfAStepPastTheDelayIsPlayed) {
    auto t = Value(10, 1.0f);
    t->SetDelay(0.25f);
    // 0.25 s goes to the delay and the remaining 0.5 s is played in the same update, half of the
    // way to 10.
    tweens.Update(0.75f, 0.75f);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

// The value expected after `time` seconds; -1 in `loops` means endless.
struct LoopCase {
    LoopType type;
    int loops;
    float time;
    float expected;
};

// A yoyo runs its second loop backwards, so 1.25 s is read at three quarters of the curve and
// gives 5.625. An incremental one adds 10 for each finished loop: 20 + 2.5 = 22.5 after 2.5 s. At
// the end a yoyo rests at 0 after two loops and at 10 after three.
TEST_F(TweenFixture, LoopPositions) {
    // 0 → 10 in one second with in-quad: a quarter of a loop is 0.625, three quarters 5.625.
    const LoopCase cases[] = {
        {LoopType::Restart, 3, 1.25f, 0.625f},   {LoopType::Restart, 3, 2.5f, 2.5f},
        {LoopType::Yoyo, 3, 1.25f, 5.625f},      {LoopType::Yoyo, 3, 1.5f, 2.5f},
        {LoopType::Yoyo, 3, 2.5f, 2.5f},         {LoopType::Incremental, 3, 1.25f, 10.625f},
        {LoopType::Incremental, 3, 2.5f, 22.5f}, {LoopType::Restart, 3, 3.0f, 10.0f},
        {LoopType::Yoyo, 2, 2.0f, 0.0f},         {LoopType::Yoyo, 3, 3.0f, 10.0f},
        {LoopType::Incremental, 3, 3.0f, 30.0f}, {LoopType::Incremental, -1, 7.25f, 70.625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loop type " << static_cast<int>(c.type) << ", " << c.loops
                                          << " loops, at " << c.time);
        value = 0;
        int completions = 0;
        auto t = Value(10, 1.0f);
        t->SetEase(Ease::InQuad).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
        Run(c.time);
        EXPECT_NEAR(value, c.expected, 1e-4f);
        // The first test keeps the endless case out, since any time is greater than -1.
        const bool finished = c.loops > 0 && c.time >= c.loops;
        EXPECT_EQ(completions, finished ? 1 : 0);
        EXPECT_EQ(t->IsActive(), !finished);
        // Tweens still running, the endless one above all, would keep writing to `value` in the
        // next case and hold a reference to this round's counter.
        t->Kill();
    }
}

TEST_F(TweenFixture, EndlessLoopsKeepRunning) {
    int completions = 0;
    auto t = Value(1, 0.5f);
    t->SetLoops(-1).OnComplete([&] { ++completions; });
    Run(100.0f, 0.25f);
    EXPECT_TRUE(t->IsPlaying());
    // 100 s in loops of 0.5 s.
    EXPECT_EQ(t->CompletedLoops(), 200);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.Count(), 1u);
}

TEST_F(TweenFixture, SeveralLoopsInOneStepStillCompleteOnce) {
    int completions = 0, updates = 0;
    auto t = Value(10, 0.1f);
    t->SetLoops(5, LoopType::Incremental).OnComplete([&] { ++completions; }).OnUpdate([&] { ++updates; });
    // All five loops take 0.5 s, so this step passes the end many times over. The value gains 10
    // per loop, but the update and completion callbacks fire once for the step, not once per loop.
    tweens.Update(10, 10);
    EXPECT_FLOAT_EQ(value, 50.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(updates, 1);
}

// How a tween is killed 0.25 s after its creation, and the value and number of completions that
// should follow.
struct KillCase {
    bool complete;
    float delay;
    float expected;
    int completions;
};

TEST_F(TweenFixture, KillWithAndWithoutCompleting) {
    const KillCase cases[] = {
        {false, 0, 2.5f, 0},
        {true, 0, 10, 1},
        // Killed while waiting: completing still reads the start and writes the end.
        {false, 1, 0, 0},
        {true, 1, 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "complete " << c.complete << ", delay " << c.delay);
        value = 0;
        int completions = 0, kills = 0;
        auto t = Value(10, 1.0f);
        t->SetDelay(c.delay).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
        // Without a delay this plays a quarter of the tween and gives 2.5; with a delay of 1 s
        // nothing has moved yet.
        Run(0.25f);
        t->Kill(c.complete);
        EXPECT_FLOAT_EQ(value, c.expected);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(kills, 1);
        EXPECT_FALSE(t->IsActive());
        EXPECT_EQ(t->IsComplete(), c.complete);
        EXPECT_EQ(tweens.Count(), 0u);
        Run(1.0f);
        EXPECT_FLOAT_EQ(value, c.expected);
        // A second kill has no effect. In particular, asking for completion now can't finish a
        // tween that was first killed without it.
        t->Kill(true);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenFixture, CompletingAnEndlessLoopEndsTheLoopUnderWay) {
    auto t = Value(360, 3.0f);
    t->SetLoops(-1, LoopType::Incremental);
    // Two and a half loops of 360 make 900.
    Run(7.5f);
    EXPECT_NEAR(value, 900, 1e-3f);
    t->Kill(true);
    // There is no last loop to jump to, so completion finishes the third one: 3 × 360 = 1080.
    EXPECT_FLOAT_EQ(value, 1080);
    EXPECT_TRUE(t->IsComplete());
}

TEST_F(TweenFixture, ScaledTweensStandStillAtTimeScaleZeroWhileRealTimeOnesRun) {
    float real = 0;
    auto scaled = Value(10, 1.0f);
    auto unscaled = tw::To([&] { return real; }, [&](float v) { real = v; }, 10.0f, 1.0f);
    unscaled->SetEase(Ease::Linear).SetRealTime().SetDelay(0.25f);
    EXPECT_TRUE(unscaled->IsRealTime());
    // 0.75 s of real time with scaled time at rest. The delay counts in real time as well and
    // takes 0.25 s, leaving half of the tween.
    for (int i = 0; i < 6; ++i) tweens.Update(0, 0.125f);
    EXPECT_EQ(value, 0);
    EXPECT_FLOAT_EQ(real, 5);
    // The reverse: only scaled time moves, so the first tween catches up to 5 and the other stays
    // where it is.
    for (int i = 0; i < 4; ++i) tweens.Update(0.125f, 0);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_FLOAT_EQ(real, 5);
}

TEST_F(TweenFixture, RestartGoesBackToTheStartValueWithItsDelay) {
    value = 2;
    int completions = 0;
    auto t = Value(12, 1.0f);
    t->SetDelay(0.5f).OnComplete([&] { ++completions; });
    // The first 0.5 s goes to the delay, then half of the way from 2 to 12 is played.
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 7);
    value = 100;  // the start stays what was read at the first start
    t->Restart();
    // The start value is written by Restart() itself, before any update.
    EXPECT_FLOAT_EQ(value, 2);
    // Spent on the delay, which applies again after a restart.
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 2);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 7);
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 12);
    EXPECT_EQ(completions, 1);

    t->Restart();  // finished and dropped: nothing to restart
    Run(0.5f);
    EXPECT_FLOAT_EQ(value, 12);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenFixture, ATweenThatRestartsItselfOnCompletionKeepsRunning) {
    int completions = 0;
    auto t = Value(360, 1.0f);
    // Captures a plain pointer: a handle stored in the tween's own callback would make the tween
    // own itself. `t` keeps the pointer valid.
    t->OnComplete([&, raw = t.get()] {
        ++completions;
        raw->Restart();
    });
    Run(3.5f);
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(t->IsActive());
    EXPECT_FALSE(t->IsComplete());
    // The three restarts come at 1, 2 and 3 s, leaving half a second of the fourth run, which
    // began again at 0.
    EXPECT_FLOAT_EQ(value, 180);
}

TEST_F(TweenFixture, PauseAndPlay) {
    auto t = Value(10, 1.0f);
    Run(0.25f);
    t->Pause();
    EXPECT_FALSE(t->IsPlaying());
    // A paused tween stays with the manager; it is merely not playing, and the second that passes
    // meanwhile is not made up later.
    EXPECT_TRUE(t->IsActive());
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 2.5f);
    t->Play();
    Run(0.25f);
    EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenFixture, CallbacksMayKillTheirOwnTween) {
    int completions = 0, kills = 0;
    auto t = Value(10, 1.0f);
    t->OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    t->OnUpdate([&, raw = t.get()] {
        // True at 0.5 s. The kill must hold from inside the tween's own update, leaving the value
        // at 5.
        if (value >= 5) raw->Kill();
    });
    Run(2.0f);
    EXPECT_FLOAT_EQ(value, 5);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);

    // Completing from inside its own update: once, at the end value.
    value = 0;
    completions = 0;
    auto u = Value(10, 1.0f);
    // The first update, after 0.125 s, already jumps to the end. Completing must not call back
    // into this function over and over or count twice.
    u->OnUpdate([raw = u.get()] { raw->Kill(true); }).OnComplete([&] { ++completions; });
    Run(0.25f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 1);

    // Killing itself from its completion is harmless.
    auto w = Value(1, 0.25f);
    // The tween is already completing here, so this request must not start a second completion.
    w->OnComplete([raw = w.get()] { raw->Kill(true); });
    Run(0.5f);
    EXPECT_FALSE(w->IsActive());
}

TEST_F(TweenFixture, ACallbackMayKillAnotherTweenOrAllOfThem) {
    float other = 0;
    tw::TweenHandle later;
    // `later` is still empty when the callback is created. It is captured by reference and filled
    // in before the first update reads it.
    Value(1, 1.0f)->OnUpdate([&] { later->Kill(); });
    later = tw::To([&] { return other; }, [&](float v) { other = v; }, 10.0f, 1.0f);
    // `later` comes after its killer in the update order: it never moves.
    Run(0.5f);
    EXPECT_EQ(other, 0.0f);
    EXPECT_FALSE(later->IsActive());

    // Completes and removes every tween while the manager is in the middle of updating one of
    // them.
    Value(1, 0.25f)->OnComplete([&] { tweens.KillAll(true); });
    auto third = Value(5, 10.0f);
    Run(0.25f);
    // Its own 10 s are nowhere near over, so only KillAll(true) can have completed it.
    EXPECT_TRUE(third->IsComplete());
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenFixture, CallbacksHoldingTheirOwnHandleDoNotKeepItAlive) {
    std::weak_ptr<tw::Tween> weak;
    {
        auto t = Value(1, 0.25f);
        // The tween now holds a handle to itself through its callback. It is freed only if it lets
        // go of its callbacks when it ends.
        t->OnComplete([t] { (void)t->IsActive(); });
        weak = t;
    }
    Run(0.5f);
    // Neither the manager nor the callback holds the tween any longer.
    EXPECT_TRUE(weak.expired());
}

TEST_F(TweenFixture, TheGameMayDropItsHandleInsideACallback) {
    // The callback shares the holder, not the tween, so resetting it drops the test's only handle
    // during the first update. The manager's own hold has to carry the tween through that update
    // and on to its end.
    auto held = std::make_shared<tw::TweenHandle>(Value(10, 0.5f));
    int completions = 0;
    (*held)->OnUpdate([held] { held->reset(); }).OnComplete([&] { ++completions; });
    Run(1.0f);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, ATweenTiedToADestroyedComponentEndsQuietly) {
    struct Fill : engine::Component {
        float amount = 0;
    };
    auto* fill = obj.AddComponent<Fill>();
    int completions = 0, kills = 0;
    auto t = tw::To([fill] { return fill->amount; }, [fill](float v) { fill->amount = v; }, 1.0f, 1.0f);
    // The two calls do different jobs: the target is what KillAll() looks for, and the link ends
    // the tween with the component. Without the link, the lambdas would go on using a dangling
    // `fill`.
    t->SetTarget(fill).SetLink(*fill).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    Run(0.5f);
    EXPECT_GT(fill->amount, 0.0f);
    EXPECT_EQ(tweens.KillAll(&obj), 0);  // the component is the target, not its object
    world.DestroyImmediate(*fill);
    Run(1.0f);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(t->Target(), nullptr);
}

TEST_F(TweenFixture, DestroyingTheManagerEndsItsTweensWithoutCallbacks) {
    bool called = false;
    tw::TweenHandle t;
    {
        // The newest manager becomes the current one, and new tweens join it; the fixture's
        // manager stays empty. When the block ends the earlier one is current again.
        engine::Tweens inner;
        EXPECT_EQ(&engine::Tweens::Current(), &inner);
        t = Value(1, 1.0f);
        t->OnKill([&] { called = true; }).OnComplete([&] { called = true; });
        inner.Update(0.5f, 0.5f);
        EXPECT_EQ(tweens.Count(), 0u);
    }
    EXPECT_EQ(&engine::Tweens::Current(), &tweens);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(called);
    // The handle outlives its manager. Killing with completion must do nothing then, not even run
    // the callbacks.
    t->Kill(true);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tween_tests
