/*
 * Tests sequences: timelines that own other tweens, intervals and callbacks and play them as one
 * entry in the tween manager. The tests build a timeline, advance it with Run() and compare the
 * object's position and a journal of callbacks with values worked out by hand. Run() steps by
 * 0.125 s, which a float holds exactly, so part boundaries are met without rounding. Looping,
 * restarting, killing and nesting all have to treat the parts as a whole.
 */
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "fixture.h"

namespace tween_tests {
namespace {

using engine::Vector3;
using tw::Ease;
using tw::LoopType;

class SequenceTest : public TweenFixture {
  protected:
    // Linear moves along one axis, so positions are easy to state.
    tw::TweenHandle MoveX(float to, float duration) {
        // The qualifier is needed: inside the class, a plain MoveX means this helper and not the
        // library function.
        auto t = tw::MoveX(transform, to, duration);
        // With the default OutQuad the half-way point would be 0.75 of the way instead of 0.5.
        t->SetEase(Ease::Linear);
        return t;
    }
    tw::TweenHandle MoveY(float to, float duration) {
        auto t = tw::MoveY(transform, to, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
};

TEST_F(SequenceTest, PartsRunInOrderWithJoinsIntervalsAndCallbacks) {
    auto a = MoveX(1, 1.0f);
    auto b = tw::Scale(transform, 2.0f, 1.0f);
    auto c = MoveY(1, 1.0f);
    b->SetEase(Ease::Linear);
    a->OnComplete(Note("a done"));
    b->OnComplete(Note("b done"));
    c->OnComplete(Note("c done"));
    auto seq = tw::NewSequence();
    // The timeline is `a` and `b` together from 0 to 1, a gap to 1.5, the callback at 1.5, then
    // `c` from 1.5 to 2.5.
    seq->Append(a).Join(b).AppendInterval(0.5f).AppendCallback(Note("callback")).Append(c);
    seq->OnComplete(Note("sequence done"));

    EXPECT_FLOAT_EQ(seq->Duration(), 2.5f);
    // The two moves, the scale and the callback. The interval only pushes the end of the timeline
    // back and is not counted as a part.
    EXPECT_EQ(seq->PartCount(), 4u);
    // The parts no longer run on their own.
    EXPECT_EQ(tweens.Count(), 1u);

    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {0.5f, 0, 0}));
    EXPECT_TRUE(Near(transform.LocalScale(), Vector3(1.5f)));
    // Now at 1.25 s, inside the gap: both first parts are done and the callback is still to come.
    Run(0.75f);
    EXPECT_TRUE(Near(transform.Position(), {1, 0, 0}));
    EXPECT_EQ(transform.LocalScale(), Vector3(2));
    EXPECT_EQ(journal, (std::vector<std::string>{"a done", "b done"}));
    // Reaches 1.5 s exactly; a callback fires on the step that arrives at its time, not on the one
    // after.
    Run(0.25f);
    EXPECT_EQ(journal.back(), "callback");
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {1, 0.5f, 0}));
    Run(0.5f);
    EXPECT_EQ(transform.Position(), Vector3(1, 1, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"a done", "b done", "callback", "c done", "sequence done"}));
    EXPECT_FALSE(seq->IsActive());
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(SequenceTest, OneLongStepKeepsTheOrder) {
    auto a = MoveX(5, 1.0f);
    auto b = MoveX(0, 1.0f);
    a->OnComplete(Note("a done"));
    b->OnComplete(Note("b done"));
    auto seq = tw::NewSequence();
    seq->Append(a).AppendCallback(Note("between")).Append(b).OnComplete(Note("sequence done"));
    // A single step 30 times longer than the sequence. Parts still have to be played in time
    // order: if `b` ran before `a`, x would end at 5 instead of 0.
    tweens.Update(60, 60);
    EXPECT_EQ(transform.Position(), Vector3(0, 0, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"a done", "between", "b done", "sequence done"}));
}

TEST_F(SequenceTest, ALaterPartReadsItsStartWhenItsTurnComes) {
    // The second move starts from where the first one left the object.
    auto seq = tw::NewSequence();
    // The sequence keeps its parts alive, so the temporary handles may go. Had the second move
    // read its start here, where x is 0, it would run from 0 to 0 and the last check would not
    // find 2.
    seq->Append(MoveX(4, 0.5f)).Append(MoveX(0, 1.0f));
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {4, 0, 0}));
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {2, 0, 0}));
}

TEST_F(SequenceTest, InsertPlacesAPartAtATime) {
    auto seq = tw::NewSequence();
    seq->Append(MoveX(2, 2.0f)).Insert(0.5f, MoveY(1, 1.0f)).InsertCallback(1.0f, Note("at 1"));
    // The inserted move runs from 0.5 to 1.5, inside the first part's 2 s, so the length does not
    // grow.
    EXPECT_FLOAT_EQ(seq->Duration(), 2.0f);
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {0.5f, 0, 0}));
    EXPECT_TRUE(journal.empty());
    Run(0.5f);
    // At 1 s x has moved at 1 unit per second, and y is half way through its own second, which
    // began at 0.5.
    EXPECT_TRUE(Near(transform.Position(), {1, 0.5f, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"at 1"}));
}

TEST_F(SequenceTest, DelayedPartsWaitInsideTheSequence) {
    auto b = MoveY(1, 1.0f);
    b->SetDelay(0.5f);
    auto seq = tw::NewSequence();
    seq->Append(MoveX(1, 1.0f)).Append(b);
    // A part's delay takes up room on the timeline: 1 s for x, 0.5 s of waiting and 1 s for y.
    EXPECT_FLOAT_EQ(seq->Duration(), 2.5f);
    Run(1.5f);
    EXPECT_TRUE(Near(transform.Position(), {1, 0, 0}));
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {1, 0.5f, 0}));
}

// The state expected `time` seconds into two loops of 2 s each; `callbacks` counts how often the
// callback at the end of a loop has fired.
struct SequenceLoopCase {
    LoopType type;
    float time;
    Vector3 expected;
    int callbacks;
};

TEST_F(SequenceTest, LoopsRestartOrContinue) {
    // Two loops of: x to 2 in 1 s, then y to 1 in 1 s, then a callback.
    const SequenceLoopCase cases[] = {
        {LoopType::Restart, 1.5f, {2, 0.5f, 0}, 0},
        // Rewound to the start of the first loop, half way along x again.
        {LoopType::Restart, 2.5f, {1, 0, 0}, 1},
        {LoopType::Restart, 4.0f, {2, 1, 0}, 2},
        // Each part goes on from where it ended, by the same change.
        {LoopType::Incremental, 2.5f, {3, 1, 0}, 1},
        {LoopType::Incremental, 4.0f, {4, 2, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loop type " << static_cast<int>(c.type) << ", at " << c.time);
        // The cases share one object, and a sequence reads its starts from it, so what the
        // previous case left must be cleared.
        transform.SetPosition({0, 0, 0});
        int callbacks = 0;
        auto seq = tw::NewSequence();
        seq->Append(MoveX(2, 1.0f)).Append(MoveY(1, 1.0f)).AppendCallback([&] { ++callbacks; });
        seq->SetLoops(2, c.type);
        Run(c.time);
        EXPECT_TRUE(Near(transform.Position(), c.expected));
        EXPECT_EQ(callbacks, c.callbacks);
        // Two loops of 2 s end at 4 s, so only the cases that run that long may report completion.
        EXPECT_EQ(seq->IsComplete(), c.time >= 4.0f);
        // An unfinished sequence would go on moving the object during the next case, and its
        // callback refers to a counter that is about to go out of scope.
        seq->Kill();
    }
}

TEST_F(SequenceTest, KillStopsEveryPartAndCompleteRunsTheRest) {
    auto a = MoveX(2, 1.0f);
    auto b = MoveY(2, 1.0f);
    int aKills = 0;
    a->OnKill([&] { ++aKills; });
    b->OnComplete(Note("b done"));
    auto seq = tw::NewSequence();
    seq->Append(a).AppendCallback(Note("callback")).Append(b);
    Run(0.5f);
    // `b` has not had its turn yet, but it ends along with the part under way.
    seq->Kill();
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    // A part's own kill callback runs when its sequence is killed, and only once.
    EXPECT_EQ(aKills, 1);
    Run(2.0f);
    EXPECT_TRUE(Near(transform.Position(), {1, 0, 0}));
    EXPECT_TRUE(journal.empty());

    transform.SetPosition({0, 0, 0});
    auto again = tw::NewSequence();
    again->Append(MoveX(2, 1.0f)).AppendCallback(Note("callback")).Append(MoveY(2, 1.0f));
    again->OnComplete(Note("sequence done"));
    Run(0.5f);
    // Killing with completion plays what is left in order: x reaches 2, the callback fires, y
    // reaches 2, and then the sequence itself completes.
    again->Kill(true);
    EXPECT_EQ(transform.Position(), Vector3(2, 2, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"callback", "sequence done"}));
}

TEST_F(SequenceTest, RestartRewindsEveryPart) {
    transform.SetPosition({1, 1, 0});
    auto seq = tw::NewSequence();
    seq->Append(MoveX(3, 1.0f)).Append(MoveY(3, 1.0f)).AppendCallback(Note("end"));
    Run(1.5f);
    EXPECT_TRUE(Near(transform.Position(), {3, 2, 0}));
    // Writes the start values back immediately; the next check passes without an update in
    // between.
    seq->Restart();
    EXPECT_TRUE(Near(transform.Position(), {1, 1, 0}));
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {2, 1, 0}));
    Run(1.5f);
    EXPECT_EQ(transform.Position(), Vector3(3, 3, 0));
    // One entry, since the first pass was cut off at 1.5 s, before the callback at 2 s.
    EXPECT_EQ(journal, (std::vector<std::string>{"end"}));
}

TEST_F(SequenceTest, RewindingAValueSeveralPartsAnimateGoesBackToTheFirstStart) {
    transform.SetPosition({1, 0, 0});
    auto seq = tw::NewSequence();
    seq->Append(MoveX(4, 1.0f)).Append(MoveX(-2, 1.0f));
    seq->SetLoops(2);
    Run(2.5f);
    // Half a second into the second loop x is half way from 1 to 4. The loop must begin again at
    // 1, the first part's start, although the second part had read 4 as its own.
    EXPECT_TRUE(Near(transform.Position(), {2.5f, 0, 0}));
    seq->Restart();
    EXPECT_TRUE(Near(transform.Position(), {1, 0, 0}));
}

TEST_F(SequenceTest, ACallbackMayKillOrRestartItsOwnSequence) {
    auto seq = tw::NewSequence();
    // The callback uses the sequence's handle while that sequence is being updated. Nothing after
    // it may run, neither the second move nor the completion.
    seq->Append(MoveX(1, 0.5f)).AppendCallback([&] { seq->Kill(); }).Append(MoveY(1, 0.5f));
    seq->OnComplete(Note("done"));
    Run(2.0f);
    EXPECT_TRUE(Near(transform.Position(), {1, 0, 0}));
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(seq->IsActive());

    // A part's completion restarting the sequence twice, then letting it end.
    transform.SetPosition({0, 0, 0});
    int restarts = 0;
    auto loop = tw::NewSequence();
    auto part = MoveX(1, 0.5f);
    part->OnComplete([&] {
        // Restarts on the first two completions and lets the third pass, so the counter ends at 3
        // after 1.5 s of play.
        if (restarts++ < 2) loop->Restart();
    });
    loop->Append(part).AppendCallback(Note("after part"));
    Run(3.0f);
    EXPECT_EQ(restarts, 3);
    // The callback is due at the same moment the part completes, but a restart sends the timeline
    // back before reaching it. Only the last pass gets there.
    EXPECT_EQ(journal, (std::vector<std::string>{"after part"}));
    EXPECT_FALSE(loop->IsActive());
    seq.reset();
    loop.reset();
}

TEST_F(SequenceTest, EmptyAndCallbackOnlySequencesCompleteOnTheNextUpdate) {
    auto empty = tw::NewSequence();
    empty->OnComplete(Note("empty"));
    auto calls = tw::NewSequence();
    calls->AppendCallback(Note("first")).AppendCallback(Note("second"));
    // A step of no length is enough, as these timelines have no length either. They finish in the
    // order they were created.
    tweens.Update(0, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"empty", "first", "second"}));
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(SequenceTest, RealTimeSequencesRunWhileTheGameIsPaused) {
    auto seq = tw::NewSequence();
    seq->Append(MoveX(1, 1.0f)).SetRealTime();
    // Scaled time stands still and only the second argument, real time, advances, for 0.5 s in
    // total. The part follows its sequence's choice of time.
    for (int i = 0; i < 4; ++i) tweens.Update(0, 0.125f);
    EXPECT_TRUE(Near(transform.Position(), {0.5f, 0, 0}));
}

TEST_F(SequenceTest, NestedSequencesPlayAsOnePart) {
    auto inner = tw::NewSequence();
    inner->Append(MoveX(1, 0.5f)).Append(MoveY(1, 0.5f)).OnComplete(Note("inner"));
    auto outer = tw::NewSequence();
    outer->Append(inner).AppendCallback(Note("outer callback")).Append(MoveX(0, 1.0f));
    EXPECT_FLOAT_EQ(outer->Duration(), 2.0f);
    // The inner sequence leaves the manager when it is appended, like any other part.
    EXPECT_EQ(tweens.Count(), 1u);
    // At 1.5 s the inner sequence has finished at (1, 1) and the last move is half way back from x
    // = 1 to 0.
    Run(1.5f);
    EXPECT_TRUE(Near(transform.Position(), {0.5f, 1, 0}));
    EXPECT_EQ(journal, (std::vector<std::string>{"inner", "outer callback"}));
}

}  // namespace
}  // namespace tween_tests
