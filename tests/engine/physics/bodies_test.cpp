// Rigid bodies: falling, resting, run-time bodies, velocities, moves, freeze
// flags, gravity, kinematic following, sizes that follow the scale.
#include <gmock/gmock.h>

#include "engine/physics/physics_fixture.h"

using engine::ForceMode;
using engine::RigidbodyConstraints;
using engine::Vector3;
using testing::ElementsAre;
using sinkhole::test::PhysicsTest;

namespace {

// Checks how rigid bodies and colliders behave over simulated time: a test places objects through
// the fixture's helpers, runs single steps or whole seconds, then compares transforms and
// velocities with hand-worked values. Changes by game code, such as transform writes, new parents,
// disabled components or another scale, are made between steps, and the next steps must pick them
// up. Several tests first let a body come to rest or fall asleep, since a sleeping body is the one
// most likely to miss a change. The parameterized fixtures build on this one and run one scenario
// over a table of cases.
class BodiesTest : public PhysicsTest {};

TEST_F(BodiesTest, DynamicBoxFallsAndRestsOnAFloorAndFallsAsleep) {
    Floor();
    auto& crate = Object("Crate", {0, 3, 0});
    Box(crate, {0.5f, 0.5f, 0.5f});
    auto& body = Body(crate);
    Step();
    EXPECT_LT(crate.GetTransform().Position().y, 3.0f);
    // The fall of 2.75 m takes about 0.75 s, which leaves over three seconds to settle and fall
    // asleep. The centre then rests at half the box's height, 0.25, above the floor's top at y =
    // 0.
    Seconds(4);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.02f);
    EXPECT_LT(glm::length(body.Velocity()), 0.01f);
    EXPECT_TRUE(body.IsSleeping());
}

TEST_F(BodiesTest, RigidBodyAddedAtRunTimeToAColliderFallsFromThatStepAndTakesAnImpulseGivenAtOnce) {
    Floor();
    auto& block = Object("Block", {0, 2, 0});
    // Without a rigid body the collider is static, so the block must hang at exactly y = 2 until
    // it gets one.
    auto& collider = Box(block, {0.5f, 0.5f, 0.5f}, /*trigger=*/true);
    Record(block);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(block.GetTransform().Position().y, 2.0f);

    // What a dying block does, all within one hook.
    collider.SetTrigger(false);
    auto& body = Body(block);
    // The impulse comes before the new body has seen a step and must not be lost. It gives -15
    // sideways at once; upwards, 4.5 less one step of gravity leaves about 4.3, hence the limit of
    // 4.
    body.AddForce({-15, 4.5f, 0}, ForceMode::Impulse);
    Step();
    EXPECT_NEAR(body.Velocity().x, -15.0f, 0.01f);
    EXPECT_GT(body.Velocity().y, 4.0f);
    EXPECT_EQ(collider.AttachedRigidbody(), &body);
    // Stopped sideways so that it lands on the floor.
    body.SetVelocity({0, body.Velocity().y, 0});
    Seconds(3);
    EXPECT_NEAR(block.GetTransform().Position().y, 0.25f, 0.05f);
    // One entry only: the time as a trigger touched nothing, and resting on the floor does not
    // repeat the report.
    EXPECT_THAT(journal, ElementsAre("Block.collide(Floor)"));
}

TEST_F(BodiesTest, VelocityWrittenBeforeTheFirstStepIsTheStartingVelocity) {
    auto& ball = Object("Ball");
    Sphere(ball, 0.5f);
    auto& body = Body(ball);
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 2});
    // The written velocity must read back at once, before a step has run.
    EXPECT_EQ(body.Velocity(), Vector3(1, 0, 2));
    Seconds(1);
    EXPECT_NEAR(ball.GetTransform().Position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(ball.GetTransform().Position().z, 2.0f, 1e-3f);
    // With gravity off nothing may slow the ball, so this also shows that no damping is at work.
    EXPECT_NEAR(body.Velocity().z, 2.0f, 1e-4f);
    body.SetVelocity({0, 0, 0});
    Seconds(1);
    EXPECT_NEAR(ball.GetTransform().Position().x, 1.0f, 1e-3f);
}

TEST_F(BodiesTest, MovePositionPlacesADynamicBodyAndKeepsItsVelocity) {
    auto& ball = Object("Ball");
    Sphere(ball, 0.5f);
    auto& body = Body(ball);
    body.SetUseGravity(false);
    body.SetVelocity({1, 0, 0});
    Step();
    body.MovePosition({5, 0, 0});
    // A transform write in the same tick loses to the move.
    ball.GetTransform().SetPosition({-3, 0, 0});
    Step();
    // The move puts the ball at 5 and the step then carries it on at its own speed: 5 + 1 * 0.02 =
    // 5.02. Had the transform write won, it would be near -3.
    EXPECT_NEAR(ball.GetTransform().Position().x, 5.02f, 1e-3f);
    EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-4f);
}

TEST_F(BodiesTest, TransformWrittenByGameCodeTeleportsADynamicBody) {
    // The character's clamp: written to the transform after every physics tick.
    auto& player = Object("Player");
    Sphere(player, 0.5f);
    auto& body = Body(player);
    body.SetUseGravity(false);
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
        body.SetVelocity({3, 0, 0});
        auto& t = player.GetTransform();
        // The write must reach the body itself; if only the transform changed, the next step would
        // overwrite it and the player would run on to about x = 6.
        if (t.Position().x > 1) t.SetPosition({1, 0, 0});
        Step();
        highest = std::max(highest, player.GetTransform().Position().x);
    }
    // From the clamp at 1 a single step adds 3 * kStep = 0.06, so 1.06 is the farthest allowed.
    // The second check proves that the player got as far as the clamp at all.
    EXPECT_LT(highest, 1.0f + 3 * kStep + 1e-3f);
    EXPECT_GT(highest, 1.0f);
}

TEST_F(BodiesTest, KinematicBodyMovedByMovePositionPushesADynamicOneEvenAfterIdling) {
    Floor();
    auto& crate = Object("Crate", {0, 0.5f, 0});
    Box(crate);
    Body(crate);
    auto& pusher = Object("Pusher", {-2, 0.5f, 0});
    Box(pusher);
    auto& kinematic = Body(pusher, /*kinematic=*/true);
    // Bullet lets an unmoving kinematic body fall asleep after two seconds.
    Seconds(3);
    EXPECT_FALSE(kinematic.IsSleeping());
    for (int i = 0; i < 60; ++i) {
        // The target is built from the position the last step produced, so the moves add up: -2 +
        // 60 * 0.05 = 1.
        kinematic.MovePosition(pusher.GetTransform().Position() + Vector3(0.05f, 0, 0));
        Step();
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 1.0f, 1e-4f);
    // A kinematic body's velocity comes from how far it was moved in the step, 0.05 / 0.02 = 2.5,
    // and it is this that pushes the crate.
    EXPECT_NEAR(kinematic.Velocity().x, 0.05f / kStep, 1e-2f);
    EXPECT_GT(crate.GetTransform().Position().x, 1.5f);
}

// The two flags say what may still happen under the constraints, so a case fails both when a
// frozen axis moves and when a free one is held.
struct FreezeCase {
    const char* name;
    RigidbodyConstraints constraints;
    bool movesAlongX;
    bool turns;
};

class FreezeTest : public BodiesTest, public testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeTest, FrozenAxesIgnoreImpulsesAndVelocityWrites) {
    auto& box = Object("Box");
    Box(box);
    auto& body = Body(box);
    body.SetUseGravity(false);
    body.SetConstraints(GetParam().constraints);
    body.AddForce({2, 0, 0}, ForceMode::Impulse);
    body.AddTorque({0, 90, 0}, ForceMode::VelocityChange);
    Seconds(1);
    // A free box gets 2 m/s from the impulse and drifts 2 m in the second, well past 1.5, while a
    // frozen one stays at 0. The turn is judged the same way against 45 degrees.
    EXPECT_EQ(box.GetTransform().Position().x > 1.5f, GetParam().movesAlongX);
    EXPECT_EQ(engine::math::Angle(box.GetTransform().Rotation(), engine::Quaternion(1, 0, 0, 0)) > 45,
              GetParam().turns);
    // Clears what the impulse and torque left behind. The write along z comes last and must win;
    // no case freezes that axis, so the box covers 1 m in all of them.
    body.SetVelocity({0, 0, 0});
    body.SetAngularVelocity({0, 0, 0});
    body.SetVelocity({0, 0, 1});
    Seconds(1);
    EXPECT_NEAR(box.GetTransform().Position().z, 1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, FreezeTest,
    testing::Values(FreezeCase{"None", RigidbodyConstraints::None, true, true},
                    FreezeCase{"PositionX", RigidbodyConstraints::FreezePositionX, false, true},
                    FreezeCase{"Rotation", RigidbodyConstraints::FreezeRotation, true, false},
                    FreezeCase{"PositionXAndRotationY",
                               RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY,
                               false, false}),
    sinkhole::test::CaseName());

TEST_F(BodiesTest, GravityIsReadableAndANewGravityWakesSleepingBodies) {
    EXPECT_EQ(physics.Gravity(), Vector3(0, -9.81f, 0));
    Floor();
    auto& crate = Object("Crate", {0, 0.5f, 0});
    Box(crate);
    auto& body = Body(crate);
    Seconds(3);
    ASSERT_TRUE(body.IsSleeping());
    // A sleeping body is skipped by the simulation, so the change has to wake it. Upwards at 5 for
    // half a second lifts it 0.5 * 5 * 0.25 = 0.625, to about 1.1.
    physics.SetGravity({0, 5, 0});
    EXPECT_EQ(physics.Gravity(), Vector3(0, 5, 0));
    Seconds(0.5f);
    EXPECT_GT(crate.GetTransform().Position().y, 0.9f);
    body.SetUseGravity(false);
    const float y = crate.GetTransform().Position().y;
    // The crate is still rising at about 2.5 m/s; without this it would drift on even with gravity
    // off.
    body.SetVelocity({0, 0, 0});
    Seconds(0.5f);
    EXPECT_NEAR(crate.GetTransform().Position().y, y, 1e-3f);
}

// The change is a plain function pointer, so the lambdas in the table must not capture anything;
// the floor comes in as the argument.
struct UnderCase {
    const char* name;
    void (*change)(engine::SceneObject& floor);
};

class SupportChangeTest : public BodiesTest, public testing::WithParamInterface<UnderCase> {};

TEST_P(SupportChangeTest, ASleepingBodyWakesWhenWhatHoldsItUpChanges) {
    auto& floor = Floor();
    auto& crate = Object("Crate", {0, 0.5f, 0});
    Box(crate);
    auto& body = Body(crate);
    Seconds(3);
    // An assertion, because a crate that is still awake would fall anyway and the test would prove
    // nothing.
    ASSERT_TRUE(body.IsSleeping());
    GetParam().change(floor);
    Seconds(1);
    // A crate left asleep would hang at 0.5, so a height under 0.2 shows that it woke and fell.
    EXPECT_LT(crate.GetTransform().Position().y, 0.2f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SupportChangeTest,
    testing::Values(UnderCase{"ColliderDisabled",
                              [](engine::SceneObject& f) {
                                  // Switches off only the component, while the next case switches
                                  // off the whole object; both take the support away.
                                  f.GetComponent<engine::BoxCollider>()->SetEnabled(false);
                              }},
                    UnderCase{"ObjectDeactivated", [](engine::SceneObject& f) { f.SetActive(false); }},
                    UnderCase{"MovedDown",
                              [](engine::SceneObject& f) {
                                  f.GetTransform().SetPosition({0, -1.5f, 0});
                              }},
                    UnderCase{"Shrunk",
                              [](engine::SceneObject& f) {
                                  f.GetTransform().SetLocalScale({1, 0.2f, 1});
                              }}),
    sinkhole::test::CaseName());

TEST_F(BodiesTest, ColliderReparentedUnderARigidBodyMovesWithIt) {
    auto& carrier = Object("Carrier", {0, 5, 0});
    Sphere(carrier, 0.5f);
    auto& body = Body(carrier);
    auto& part = Object("Part", {3, 5, 0});
    auto& box = Box(part);
    Seconds(0.5f);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    EXPECT_FLOAT_EQ(part.GetTransform().Position().y, 5.0f);
    // The part keeps its world position under the new parent and stops being static: it now
    // belongs to the carrier's body, which is already falling at about 4.9 m/s.
    part.GetTransform().SetParent(&carrier.GetTransform());
    Seconds(0.5f);
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    EXPECT_LT(part.GetTransform().Position().y, 4.0f);
    // The two fall as one rigid piece, and gravity alone does not turn it, so the sideways
    // distance stays 3.
    EXPECT_NEAR(part.GetTransform().Position().x - carrier.GetTransform().Position().x, 3.0f, 1e-3f);
    // Taking the part out again must leave it static where it was let go, with none of the
    // carrier's speed.
    part.GetTransform().SetParent(nullptr);
    const float y = part.GetTransform().Position().y;
    Seconds(0.5f);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    EXPECT_FLOAT_EQ(part.GetTransform().Position().y, y);
}

TEST_F(BodiesTest, DisablingTheRigidBodyLeavesItsCollidersStaticAndEnablingItAgainResumes) {
    auto& crate = Object("Crate", {0, 5, 0});
    auto& box = Box(crate);
    auto& body = Body(crate);
    Seconds(0.5f);
    const float y = crate.GetTransform().Position().y;
    EXPECT_LT(y, 5.0f);
    body.SetEnabled(false);
    Seconds(0.5f);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    EXPECT_FLOAT_EQ(crate.GetTransform().Position().y, y);
    body.SetEnabled(true);
    Step();
    // It carries on at the speed it had.
    EXPECT_LT(body.Velocity().y, -4.0f);
}

struct BoundsCase {
    const char* name;
    void (*add)(engine::SceneObject& o);
    Vector3 scale;
    // Measured from the centre to one side, in world units, after the scale is applied.
    Vector3 halfExtents;
};

class ScaleTest : public BodiesTest, public testing::WithParamInterface<BoundsCase> {};

TEST_P(ScaleTest, ColliderSizeFollowsTheLossyScale) {
    // Half the scale on the object, half on its parent.
    auto& parent = Object("Parent");
    parent.GetTransform().SetLocalScale(Vector3(2));
    auto& o = Object("Shape");
    o.GetTransform().SetParent(&parent.GetTransform());
    // The parent's 2 times half the case's scale gives the full scale, so a collider that read
    // only its own local scale would come out half as large.
    o.GetTransform().SetLocalScale(GetParam().scale / 2.0f);
    // Set after the parent, as a world position, so that the parent's scale does not move the
    // centre the bounds are measured from.
    o.GetTransform().SetPosition({1, 2, 3});
    GetParam().add(o);
    Step();
    auto* c = o.GetComponent<engine::Collider>();
    const Vector3 centre(1, 2, 3);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(c->BoundsMax()[a] - centre[a], GetParam().halfExtents[a], 1e-3f) << "axis " << a;
        EXPECT_NEAR(centre[a] - c->BoundsMin()[a], GetParam().halfExtents[a], 1e-3f) << "axis " << a;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScaleTest,
    testing::Values(BoundsCase{"Box",
                               [](engine::SceneObject& o) {
                                   // Size times scale, halved: (1 * 2, 2 * 1, 1 * 3) / 2 = (1, 1,
                                   // 1.5).
                                   o.AddComponent<engine::BoxCollider>()->SetSize({1, 2, 1});
                               },
                               {2, 1, 3},
                               {1, 1, 1.5f}},
                    BoundsCase{"Sphere",
                               [](engine::SceneObject& o) { o.AddComponent<engine::SphereCollider>(); },
                               {1, 3, 2},
                               {1.5f, 1.5f, 1.5f}},
                    BoundsCase{"CapsuleAlongY",
                               [](engine::SceneObject& o) { o.AddComponent<engine::CapsuleCollider>(); },
                               {2, 3, 1},
                               {1, 3, 1}},
                    BoundsCase{"CapsuleAlongX",
                               [](engine::SceneObject& o) {
                                   auto* c = o.AddComponent<engine::CapsuleCollider>();
                                   // Turned along x, the height 3 gives a half length of 1.5
                                   // there, and the radius 0.5 is left for y and z.
                                   c->SetDirection(engine::CapsuleDirection::X);
                                   c->SetHeight(3);
                               },
                               {1, 1, 1},
                               {1.5f, 0.5f, 0.5f}},
                    BoundsCase{"Mesh",
                               [](engine::SceneObject& o) {
                                   // One tilted triangle is enough, because its corners reach from
                                   // -1 to 1 on all three axes; scaled by 2, the half extents are
                                   // 2.
                                   std::vector<Vector3> v{{-1, -1, -1}, {1, -1, -1}, {0, 1, 1}};
                                   std::vector<std::uint32_t> tris{0, 1, 2};
                                   o.AddComponent<engine::MeshCollider>()->SetMesh(v, tris);
                               },
                               {2, 2, 2},
                               {2, 2, 2}}),
    sinkhole::test::CaseName());

TEST_F(BodiesTest, ABodyRestingOnAShrinkingBoxSinksWithIt) {
    auto& pedestal = Object("Pedestal", {0, 0.5f, 0});
    Box(pedestal);
    auto& crate = Object("Crate", {0, 1.25f, 0});
    Box(crate, {0.5f, 0.5f, 0.5f});
    Body(crate);
    Seconds(1);
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.25f, 0.02f);
    // Shrinks about its centre, as a scale tween does, a little every step.
    for (int i = 1; i <= 15; ++i) {
        // The scale goes from 1 to 0.5 over 15 steps. The centre stays at 0.5, so the top sinks
        // from 1 to 0.75, about 0.017 a step, and the crate has to follow it down.
        pedestal.GetTransform().SetLocalScale(Vector3(1.0f - 0.5f * static_cast<float>(i) / 15.0f));
        Step();
    }
    Seconds(1);
    // The new top at 0.75 plus the crate's half height of 0.25.
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.02f);
}

}  // namespace
