/*
 * Tests the tweens that drive an object's position, rotation and scale, and what becomes of them
 * when that object is destroyed. The first group compares transforms with values worked out by
 * hand after stepping the fixture's manager. The second group destroys objects at awkward moments:
 * during a delay, between frames, or from inside a callback. There a tween has to end with its
 * kill callback but without completing, and take its whole sequence with it.
 */
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "fixture.h"

namespace tween_tests {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;
using tw::Ease;
using tw::LoopType;

TEST_F(TweenFixture, LocalMovesWorkInTheParentsSpace) {
    auto& parent = world.CreateObject("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    // Passing false keeps the local position at zero, so the object sits at the parent's x = 10
    // and local y equals world y.
    transform.SetParent(&parent.GetTransform(), false);
    tw::LocalMove(transform, {0, 2, 0}, 1.0f)->SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_TRUE(Near(transform.LocalPosition(), {0, 1, 0}));
    EXPECT_TRUE(Near(transform.Position(), {10, 1, 0}));
}

TEST_F(TweenFixture, SingleAxisMovesLeaveTheOtherAxesToOthers) {
    transform.SetPosition({1, 2, 3});
    tw::MoveY(transform, 5, 1.0f)->SetEase(Ease::Linear);
    Run(0.5f);
    // Puts back the current y, so only x and z change under the running tween. A tween that wrote
    // the whole vector would return them to 1 and 3.
    transform.SetPosition({7, transform.Position().y, 9});  // someone else moves x and z meanwhile
    Run(0.5f);
    EXPECT_TRUE(Near(transform.Position(), {7, 5, 9}));
}

TEST_F(TweenFixture, ScaleUniformlyOrPerAxis) {
    tw::Scale(transform, 3.0f, 1.0f)->SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_TRUE(Near(transform.LocalScale(), Vector3(2)));
    Run(0.5f);
    EXPECT_EQ(transform.LocalScale(), Vector3(3));
    // Starts from the 3 left by the first tween, whose end was written exactly. The default easing
    // doesn't matter, as only the end is checked.
    tw::Scale(transform, {1, 2, 3}, 0.5f);
    Run(0.5f);
    EXPECT_EQ(transform.LocalScale(), Vector3(1, 2, 3));
}

TEST_F(TweenFixture, RotateTakesTheShortWay) {
    transform.SetEulerAngles({0, 350, 0});
    tw::Rotate(transform, {0, 30, 0}, 1.0f)->SetEase(Ease::Linear);
    Run(0.5f);
    // 40° the short way round through 0, not 320° back.
    EXPECT_NEAR(math::Angle(transform.Rotation(), math::FromEuler({0, 10, 0})), 0.0f, 0.05f);
    Run(0.5f);
    // The angle between two rotations is measured instead of comparing Euler angles, because 370°
    // and 10° are the same orientation with different numbers.
    EXPECT_NEAR(math::Angle(transform.Rotation(), math::FromEuler({0, 30, 0})), 0.0f, 0.01f);
}

TEST_F(TweenFixture, RotateBeyond360TurnsAllTheWay) {
    // The short way to 360° would be no turn at all. In this mode the angle itself is animated,
    // passing 180° at half time and 270° at three quarters.
    tw::LocalRotate(transform, {0, 360, 0}, 1.0f, tw::RotateMode::Beyond360)->SetEase(Ease::Linear);
    Run(0.5f);
    EXPECT_NEAR(transform.LocalEulerAngles().y, 180.0f, 0.01f);
    Run(0.25f);
    EXPECT_NEAR(transform.LocalEulerAngles().y, 270.0f, 0.01f);
}

TEST_F(TweenFixture, IncrementalTurnsKeepSpinning) {
    transform.SetLocalEulerAngles({0, 45, 0});
    auto spin = tw::LocalRotateBy(transform, {0, 360, 0}, 3.0f);
    // -1 loops for ever, and Incremental lets each turn start where the last one ended.
    spin->SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    // One turn takes 3 s, so 3.75 s is a turn and a quarter, or 90° past the start at 45°. The 30
    // s that follow are ten whole turns and must bring back the same angle without drift.
    Run(3.75f);
    EXPECT_NEAR(transform.LocalEulerAngles().y, 45.0f + 90.0f, 0.05f);
    Run(30.0f);
    EXPECT_NEAR(transform.LocalEulerAngles().y, 45.0f + 90.0f, 0.05f);
    EXPECT_TRUE(spin->IsPlaying());
}

TEST_F(TweenFixture, LookAtTurnsTowardThePoint) {
    transform.SetPosition({1, 0, 1});
    int completions = 0;
    tw::LookAt(transform, {1, 0, -5}, 0.1f)->OnComplete([&] { ++completions; });
    // A single step of 0.125 s, longer than the 0.1 s tween, so it completes at once. The point
    // lies straight along negative z from the object.
    Run(0.125f);
    EXPECT_TRUE(Near(transform.Forward(), {0, 0, -1}));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, KillAllFindsTweensBySceneObject) {
    auto& other = world.CreateObject("Other");
    auto move = tw::Move(transform, {1, 0, 0}, 1.0f);
    auto scale = tw::Scale(transform, 2.0f, 1.0f);
    auto byValue = Value(5, 1.0f);
    // A tween of a plain value knows no object, so without this KillAll(&obj) would not find it.
    byValue->SetTarget(&obj);
    auto elsewhere = tw::Move(other.GetTransform(), {1, 0, 0}, 1.0f);
    auto seq = tw::NewSequence();
    seq->AppendInterval(0.5f).Append(tw::MoveY(transform, 1, 1.0f));
    EXPECT_TRUE(tweens.IsTweening(&obj));
    Run(0.5f);

    // Move, scale, the value tween and the sequence. The sequence matches through the move inside
    // it and counts once.
    EXPECT_EQ(tweens.KillAll(&obj), 4);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(scale->IsActive());
    EXPECT_FALSE(byValue->IsActive());
    EXPECT_FALSE(seq->IsActive());
    EXPECT_TRUE(elsewhere->IsActive());
    EXPECT_FALSE(tweens.IsTweening(&obj));
    EXPECT_EQ(tweens.Count(), 1u);
    const Vector3 stopped = transform.Position();
    Run(1.0f);
    EXPECT_EQ(transform.Position(), stopped);

    auto last = tw::Move(transform, {4, 4, 4}, 1.0f);
    // With `true` the tween is finished before it is dropped, so the object jumps to the end
    // position.
    EXPECT_EQ(tweens.KillAll(&obj, true), 1);
    EXPECT_EQ(transform.Position(), Vector3(4, 4, 4));
    EXPECT_TRUE(last->IsComplete());
    // A null target matches nothing; it does not stand for tweens without a target.
    EXPECT_EQ(tweens.KillAll(nullptr), 0);
}

struct DestroyCase {
    const char* when;
    float delay;
    float destroyAt;
};

TEST_F(TweenFixture, ATweenWhoseObjectIsDestroyedEndsQuietly) {
    const DestroyCase cases[] = {
        {"while moving", 0, 0.5f},
        {"during the delay", 1, 0.5f},
        {"before the first update", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        auto& mover = world.CreateObject("Doomed");
        int completions = 0, kills = 0;
        auto t = tw::Move(mover.GetTransform(), {1, 1, 1}, 1.0f);
        t->SetDelay(c.delay).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
        // Run(0) makes no update at all, so in the last case the tween has not even read its start
        // when the object goes.
        Run(c.destroyAt);
        world.DestroyImmediate(mover);
        Run(2.0f);
        EXPECT_EQ(completions, 0);
        // The owner is told once that the tween has ended, though it did not complete.
        EXPECT_EQ(kills, 1);
        EXPECT_FALSE(t->IsActive());
        EXPECT_EQ(t->Target(), nullptr);
        t->Kill(true);  // completing a tween with no object left does nothing
        EXPECT_EQ(completions, 0);
    }
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenFixture, ObjectsReleasedAtTheEndOfTheFrameAreNeverTouched) {
    // Under AddressSanitizer this shows any write into a released object.
    auto& mover = world.CreateObject("Released");
    auto t = tw::Move(mover.GetTransform(), {1, 1, 1}, 1.0f);
    auto seq = tw::NewSequence();
    // The callback comes after the scale, so it would run only if the sequence went on without its
    // object.
    seq->Append(tw::Scale(mover.GetTransform(), 2.0f, 1.0f)).AppendCallback([] { FAIL(); });
    world.BeginFrame(1);
    tweens.Update(0.25f, 0.25f);
    // Destroy() is called between two updates and EndFrame() follows, so the next update has to
    // notice that the object is gone before writing to it.
    world.Destroy(mover);
    world.EndFrame(0.25f);
    world.BeginFrame(2);
    tweens.Update(0.25f, 0.25f);
    world.EndFrame(0.25f);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(seq->IsActive());
}

TEST_F(TweenFixture, CallbacksMayDestroyTheObjectTheyAnimate) {
    // From a completion (a copy flying off and destroying itself) and from an update.
    auto& flyer = world.CreateObject("Flyer");
    tw::Move(flyer.GetTransform(), {0, 0, 30}, 0.25f)->OnComplete([&] { world.DestroyImmediate(flyer); });
    auto& shrinker = world.CreateObject("Shrinker");
    int completions = 0;
    auto shrink = tw::Scale(shrinker.GetTransform(), 0.5f, 1.0f);
    // Runs on the first update. The tween must stop right after it: going on would write to the
    // destroyed object and call DestroyImmediate() on it again.
    shrink->OnUpdate([&] { world.DestroyImmediate(shrinker); }).OnComplete([&] { ++completions; });
    Run(2.0f);
    EXPECT_TRUE(flyer.IsDestroyed());
    EXPECT_FALSE(shrink->IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.Count(), 0u);
}

TEST_F(TweenFixture, ASequenceEndsQuietlyWhenAPartsObjectIsDestroyed) {
    auto& mover = world.CreateObject("Walker");
    auto seq = tw::NewSequence();
    seq->Append(tw::MoveX(mover.GetTransform(), 1, 1.0f))
        .AppendCallback(Note("callback"))
        .Append(tw::MoveX(transform, 1, 1.0f));
    seq->OnComplete(Note("done")).OnKill(Note("killed"));
    Run(0.5f);
    world.DestroyImmediate(mover);
    Run(3.0f);
    // The callback and the completion stay out, although neither needs the destroyed object.
    EXPECT_EQ(journal, (std::vector<std::string>{"killed"}));
    // The third part moves an object that still exists, yet it doesn't run either: losing one
    // part's object ends the whole sequence.
    EXPECT_EQ(transform.Position(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace tween_tests
