/*
 * Checks vector helpers: replacing and adding to components, spotting values that are not finite,
 * projecting points on an axis or line, and working out the launch velocity that hits a target at
 * a given angle. Launch velocities are computed with gravity passed in and with gravity taken from
 * the current physics world. Results of real arithmetic go through ExpectNear, while plain
 * component work is compared exactly.
 */
#include <gmock/gmock.h>

#include <limits>

#include "core/utilities/vector_extensions.h"
#include "engine/physics/physics.h"

using engine::Vector2;
using engine::Vector3;
using VantorGame::Utilities::Extensions::VectorExtensions;

namespace {

// Each component is checked by itself, so a failure shows which one is off. A NaN fails too, as it
// is near nothing.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(VectorExtensions, ComponentHelpers) {
    const Vector3 v{1, 2, 3};
    EXPECT_EQ(VectorExtensions::XY(v), Vector2(1, 2));
    EXPECT_EQ(VectorExtensions::WithX(v, 9), Vector3(9, 2, 3));
    EXPECT_EQ(VectorExtensions::WithY(v, 9), Vector3(1, 9, 3));
    EXPECT_EQ(VectorExtensions::WithZ(v, 9), Vector3(1, 2, 9));
    EXPECT_EQ(VectorExtensions::WithAddY(v, 1), Vector3(1, 3, 3));
    EXPECT_EQ(VectorExtensions::WithAddZ(v, -3), Vector3(1, 2, 0));
    // From a Vector2, WithZ makes a Vector3, while WithAddX stays in two dimensions.
    EXPECT_EQ(VectorExtensions::WithZ(Vector2(1, 2), 5), Vector3(1, 2, 5));
    EXPECT_EQ(VectorExtensions::WithAddX(Vector2(1, 2), 1), Vector2(2, 2));
}

TEST(VectorExtensions, IsNaNOrInfinity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(VectorExtensions::IsNaNOrInfinity({1, 2, 3}));
    // One bad component is enough, whichever it is and whatever the sign of the infinity.
    for (const Vector3& bad : {Vector3(nan, 0, 0), Vector3(0, inf, 0), Vector3(0, 0, -inf)}) {
        EXPECT_TRUE(VectorExtensions::IsNaNOrInfinity(bad));
    }
}

TEST(VectorExtensions, NearestPoints) {
    ExpectNear(VectorExtensions::NearestPointOnAxis({0, 0, 0}, {3, 4, 5}, false), {0, 0, 0});
    // Normalised, the axis is (0, 0, 1) and the dot product 5. Used as given, the dot product is
    // 10, and scaling (0, 0, 2) by it gives 20.
    ExpectNear(VectorExtensions::NearestPointOnAxis({0, 0, 2}, {3, 4, 5}, false), {0, 0, 5});
    // Taken as given when said to be normalised.
    ExpectNear(VectorExtensions::NearestPointOnAxis({0, 0, 2}, {3, 4, 5}, true), {0, 0, 20});
    // An axis this short counts as zero length, so it gives the origin and not a direction made of
    // rounding noise.
    ExpectNear(VectorExtensions::NearestPointOnAxis({0, 0, 0.000001f}, {3, 4, 5}, false), {0, 0, 0});
    // The point is 3 along x from the line's own point (0, 1, 1), which gives (3, 1, 1).
    ExpectNear(VectorExtensions::NearestPointOnLine({1, 0, 0}, {3, 4, 5}, {0, 1, 1}, false), {3, 1, 1});
}

TEST(VectorExtensions, ShootPhysicsReachesTheTarget) {
    const Vector3 gravity{0, -9.81f, 0};
    // On level ground speed squared is g * d / sin(2 * angle) = 9.81 * 10 / 1 = 98.1. The speed is
    // 9.9045, and its share on each axis at 45 degrees is 7.0036.
    ExpectNear(VectorExtensions::CalculateShootPhysics({0, 0, 0}, {0, 0, 10}, 45, gravity),
               {0, 7.0036f, 7.0036f});
    // A flat shot at a level target has no finite speed; the answer is exactly zero.
    EXPECT_EQ(VectorExtensions::CalculateShootPhysics({0, 0, 0}, {0, 0, 10}, 0, gravity), Vector3(0, 0, 0));
    // To the right (+x) the heading turns +z towards +x; to the left it turns the other way.
    ExpectNear(VectorExtensions::CalculateShootPhysics({0, 0, 0}, {10, 0, 0}, 45, gravity),
               {7.0036f, 7.0036f, 0});
    ExpectNear(VectorExtensions::CalculateShootPhysics({0, 0, 0}, {-10, 0, 0}, 45, gravity),
               {-7.0036f, 7.0036f, 0});
    // Behind on the left: 135 degrees, negated because x does not grow.
    const Vector3 back = VectorExtensions::CalculateShootPhysics({0, 0, 0}, {-10, 0, -10}, 45, gravity);
    EXPECT_LT(back.x, 0);
    EXPECT_LT(back.z, 0);
    // The target is equally far along x and z, so both shares must match.
    EXPECT_NEAR(back.x, back.z, 1e-3f);
}

TEST(VectorExtensions, ShootPhysicsTakesTheWorldsGravity) {
    {
        // With no physics world alive, the short form logs the reason and returns zero.
        engine::log::Capture log;
        EXPECT_EQ(VectorExtensions::CalculateShootPhysics({0, 0, 0}, {0, 0, 10}, 45), Vector3(0, 0, 0));
        EXPECT_TRUE(log.Contains("no physics world")) << testing::PrintToString(log.Texts());
    }
    // It is never passed on: being alive is enough for the short form to find it.
    engine::PhysicsWorld physics;
    physics.SetGravity({0, -9.81f, 0});
    ExpectNear(VectorExtensions::CalculateShootPhysics({0, 0, 0}, {0, 0, 10}, 45), {0, 7.0036f, 7.0036f});
    // Only the length of gravity counts.
    physics.SetGravity({9.81f, 0, 0});
    ExpectNear(VectorExtensions::CalculateShootPhysics({0, 0, 0}, {0, 0, 10}, 45), {0, 7.0036f, 7.0036f});
}

TEST(VectorExtensions, ShootPhysicsOfAnUnreachableTargetIsNotANumber) {
    // At 10 degrees the line of fire rises only about 0.18 over a distance of 1, far below 100, so
    // no speed can reach the target.
    const Vector3 v = VectorExtensions::CalculateShootPhysics({0, 0, 0}, {0, 100, 1}, 10, {0, -9.81f, 0});
    EXPECT_TRUE(VectorExtensions::IsNaNOrInfinity(v));
}

}  // namespace
