/*
 * Checks splines as paths measured by distance, and the followers that ride them. A follower
 * multiplies its speed by scaled game time, and the spline turns the resulting distance into a
 * world position. Most tests build both on a running engine, run a number of seconds and compare
 * the rider's position. The others ask the spline directly for its length, positions and
 * directions.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "engine/spline/spline.h"
#include "support/test_engine.h"

namespace {

using engine::Vector3;
using engine::Spline;
using engine::SplineEnd;
using engine::SplineFollower;

// Passes when the straight-line distance between the two points is within the tolerance, and
// otherwise prints the actual point.
MATCHER_P2(NearVector, expected, tolerance, "") {
    if (glm::length(arg - expected) <= tolerance) return true;
    *result_listener << "is (" << arg.x << ", " << arg.y << ", " << arg.z << ")";
    return false;
}

class SplineTest : public testing::Test {
protected:
    Spline& MakeSpline(std::vector<Vector3> points, bool closed = false, bool curved = false) {
        auto& o = engine.GetWorld().CreateObject("Path");
        auto* s = o.AddComponent<Spline>();
        s->points = std::move(points);
        s->closed = closed;
        s->curved = curved;
        return *s;
    }
    SplineFollower& MakeFollower(Spline& spline, float speed, SplineEnd end = SplineEnd::Loop) {
        auto& o = engine.GetWorld().CreateObject("Rider");
        auto* f = o.AddComponent<SplineFollower>();
        // The follower holds a plain pointer to the spline, so the spline must exist while the
        // rider is being moved.
        f->spline = &spline;
        f->speed = speed;
        f->end = end;
        return *f;
    }
    // The first frame places the rider; the clock then runs `seconds` of frames.
    void Run(double seconds) {
        engine.Step(0);
        engine.RunSeconds(seconds);
    }

    // Must stay above the reference below, which is made by starting it.
    sinkhole::test::TestEngine env{"Spline"};
    engine::Engine& engine = env.Start();
};

TEST_F(SplineTest, TheFollowerIsWhereSpeedTimesTimeTakesItAlongThePath) {
    struct Case {
        const char* name;
        std::vector<Vector3> points;
        bool closed;
        float speed;
        double seconds;
        SplineEnd end;
        Vector3 expected;
    };
    // Distance is speed times seconds. Round the corner, 2 * 3 = 6 is 4 along the first leg and 2
    // up the second. On the line of 10, a distance of 12 wraps to 2, stops at 10 or turns back to
    // 8. The closed square is 8 round, so 7 lies 1 along the closing side from (0, 0, 2), at (0,
    // 0, 1).
    const std::vector<Case> cases = {
        {"straight", {{0, 0, 0}, {10, 0, 0}}, false, 3, 2, SplineEnd::Loop, {6, 0, 0}},
        {"round a corner", {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}, false, 2, 3, SplineEnd::Loop, {4, 0, 2}},
        {"loops past the end", {{0, 0, 0}, {10, 0, 0}}, false, 4, 3, SplineEnd::Loop, {2, 0, 0}},
        {"stops at the end", {{0, 0, 0}, {10, 0, 0}}, false, 4, 3, SplineEnd::Stop, {10, 0, 0}},
        {"comes back", {{0, 0, 0}, {10, 0, 0}}, false, 4, 3, SplineEnd::PingPong, {8, 0, 0}},
        {"round a closed square",
         {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}},
         true,
         1,
         7,
         SplineEnd::Loop,
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& spline = MakeSpline(c.points, c.closed);
        auto& rider = MakeFollower(spline, c.speed, c.end);
        Run(c.seconds);
        EXPECT_THAT(rider.GetTransform().Position(), NearVector(c.expected, 1e-3f));
        // Both go before the next case, so the engine, which is shared by all cases, does not keep
        // moving old riders.
        engine.GetWorld().DestroyImmediate(spline.Owner());
        engine.GetWorld().DestroyImmediate(rider.Owner());
    }
}

TEST_F(SplineTest, PauseAndPlay) {
    auto& rider = MakeFollower(MakeSpline({{0, 0, 0}, {100, 0, 0}}), 10);
    Run(1);
    rider.Pause();
    EXPECT_FALSE(rider.IsPlaying());
    engine.RunSeconds(1);
    EXPECT_NEAR(rider.GetTransform().Position().x, 10, 1e-3);
    rider.Play();
    // The paused second adds nothing: 10 from before the pause plus 10 * 0.5 gives 15.
    engine.RunSeconds(0.5);
    EXPECT_NEAR(rider.GetTransform().Position().x, 15, 1e-3);
}

TEST_F(SplineTest, APauseAskedForByAnotherFirstFrameHookSticks) {
    auto& rider = MakeFollower(MakeSpline({{0, 0, 0}, {100, 0, 0}}), 10);
    // The component already exists here, so this comes too late to matter; the flag was read when
    // it was created.
    rider.playOnCreate = false;  // as set in data, before creation
    EXPECT_TRUE(rider.IsPlaying()) << "decided at creation";
    rider.Pause();
    Run(1);
    EXPECT_NEAR(rider.GetTransform().Position().x, 0, 1e-3);
}

TEST_F(SplineTest, ScaledTimeMovesIt) {
    auto& rider = MakeFollower(MakeSpline({{0, 0, 0}, {100, 0, 0}}), 10);
    engine.GetClock().SetTimeScale(0);
    Run(1);
    EXPECT_NEAR(rider.GetTransform().Position().x, 0, 1e-3);
    engine.GetClock().SetTimeScale(2);
    // Time runs double, so one second at speed 10 covers 20. The second spent at scale 0 left no
    // distance to catch up.
    engine.RunSeconds(1);
    EXPECT_NEAR(rider.GetTransform().Position().x, 20, 1e-2);
}

TEST_F(SplineTest, ACurveIsMeasuredByArcLength) {
    // A quarter of a circle of radius 10, through points on it.
    std::vector<Vector3> points;
    // Seven points 15 degrees apart, from (10, 0, 0) to (0, 0, 10).
    for (int i = 0; i <= 6; ++i) {
        const float a = static_cast<float>(i) / 6 * 1.5707964f;
        points.push_back({10 * std::cos(a), 0, 10 * std::sin(a)});
    }
    auto& spline = MakeSpline(points, false, true);
    const float quarter = 10 * 1.5707964f;
    EXPECT_NEAR(spline.Length(), quarter, quarter * 0.005f);
    // Halfway along, the curve is at 45 degrees.
    const Vector3 half = spline.PositionAt(spline.Length() / 2);
    // 0.785398 is a quarter of pi. Equal distance must mean equal angle here, and the next check
    // keeps the point on the radius of 10.
    EXPECT_NEAR(std::atan2(half.z, half.x), 0.785398f, 0.01f);
    EXPECT_NEAR(glm::length(half), 10, 0.05f);
    EXPECT_THAT(spline.PositionAt(spline.Length()), NearVector(points.back(), 1e-4f));
}

TEST_F(SplineTest, DistancesAreInWorldUnits) {
    auto& spline = MakeSpline({{0, 0, 0}, {5, 0, 0}});
    // Scale 2 makes the local length of 5 into 10. Distance 4 is then 2 in local units, which
    // lands at x = 4, with y = 1 from the position.
    spline.GetTransform().SetLocalScale({2, 2, 2});
    spline.GetTransform().SetPosition({0, 1, 0});
    EXPECT_NEAR(spline.Length(), 10, 1e-4);
    EXPECT_THAT(spline.PositionAt(4), NearVector(Vector3(4, 1, 0), 1e-4f));
    // The direction keeps length 1 although the spline is scaled.
    EXPECT_THAT(spline.DirectionAt(4), NearVector(Vector3(1, 0, 0), 1e-4f));
}

TEST_F(SplineTest, DegenerateSplinesDoNotMoveTheRider) {
    auto& empty = MakeSpline({});
    EXPECT_EQ(empty.Length(), 0);
    // A single point gives a path without length, so speed has nothing to act on and the rider
    // stays at that point.
    auto& rider = MakeFollower(MakeSpline({{3, 0, 3}}), 5);
    Run(1);
    EXPECT_THAT(rider.GetTransform().Position(), NearVector(Vector3(3, 0, 3), 1e-4f));
}

TEST_F(SplineTest, TheRiderFacesAlongThePathWhenAsked) {
    auto& rider = MakeFollower(MakeSpline({{0, 0, 0}, {10, 0, 0}}), 1);
    rider.faceDirection = true;
    Run(1);
    EXPECT_THAT(rider.GetTransform().Forward(), NearVector(Vector3(1, 0, 0), 1e-3f));
}

}  // namespace
