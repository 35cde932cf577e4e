#include "world/obstacle.h"
#include "world_fixture.h"

using Game::Scripts::Play::Obstacles::Obstacle;
using Game::Scripts::Play::Obstacles::ObstacleManager;
using namespace world_testing;

namespace {

using engine::Vector3;

// Within 1e-3 of `expected`.
auto Near(const Vector3& expected) {
    return sinkhole::test::NearVector(expected, 1e-3f);
}

// An obstacle whose model sits under a parent at (100, 0, 0), so local and world
// positions differ; each frame is 0.02 s.
class ObstacleTest : public WorldTest {
protected:
    void Start(const std::string& fields, Vector3 modelAt = {0, 0, 0}) {
        StartScene(R"({"name": "Rig", "position": [100, 0, 0], "children": [
              {"name": "Model", "position": )" +
                   Json(modelAt) + R"(},
              {"name": "Other", "position": [0, 0, 0]}]},
            {"name": "Obstacle", "components": [{"component": "Obstacle", "model": "Rig/Model", )" +
                   (fields.find("easeType") == std::string::npos ? R"("easeType": "Linear", )" : "") + fields +
                   "}]}");
    }
    static std::string Json(Vector3 v) {
        return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
    }
    Obstacle& TheObstacle() { return *Object("Obstacle").GetComponent<Obstacle>(); }
    engine::Transform& Model() { return Object("Rig/Model").GetTransform(); }
    Vector3 Local() { return Model().LocalPosition(); }
    float ZAngle(const char* path = "Rig/Model") { return Object(path).GetTransform().EulerAngles().z; }
    // Frames after the first (the first frame starts the tweens and advances them
    // one step): `seconds` of 0.02 s frames.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }
};

TEST_F(ObstacleTest, MovingGoesToTheLocalOriginFirstThenLoopsTheWaypoints) {
    Start(R"("type": "Moving", "speed": 1, "moving": {"waypoints": [[0, 0, 5], [5, 0, 5]]})", {3, 0, 0});
    Frames();
    Seconds(0.48f);  // half way through the first leg
    EXPECT_THAT(Local(), Near(Vector3(1.5f, 0, 0)));
    Seconds(0.5f);
    EXPECT_THAT(Local(), Near(Vector3(0, 0, 0)));
    EXPECT_THAT(TheObstacle().CurrentTargetPosition(), Near(Vector3(0, 0, 5)));
    Seconds(1);
    EXPECT_THAT(Local(), Near(Vector3(0, 0, 5)));
    Seconds(1);
    EXPECT_THAT(Local(), Near(Vector3(5, 0, 5)));
    Seconds(1);
    EXPECT_THAT(Local(), Near(Vector3(0, 0, 5)));  // back to waypoint 0
}

TEST_F(ObstacleTest, ARepeatedWaypointSendsTheLoopBackToItsFirstOccurrence) {
    // [A, B, A, C]: after the second A the search finds the first A, so C is never reached.
    Start(R"("type": "Moving", "speed": 1, "moving": {"waypoints": [[1, 0, 0], [2, 0, 0], [1, 0, 0], [3, 0, 0]]})");
    Frames();
    std::vector<float> visited;
    for (int leg = 0; leg < 7; ++leg) {
        Seconds(1);
        visited.push_back(std::round(Local().x));
    }
    EXPECT_THAT(visited, testing::ElementsAre(0, 1, 2, 1, 2, 1, 2));
}

TEST_F(ObstacleTest, RotatingSpinsByHalfTurnsWithoutEnd) {
    // Half a turn from rest either way is the shortest: only the angle turned is fixed.
    const auto turned = [&] { return std::abs(std::remainder(Model().EulerAngles().y, 360.0f)); };
    Start(R"("type": "Rotating", "speed": 1, "rotating": {"angles": "Y"})");
    Frames();
    Seconds(0.48f);  // half of the half turn
    EXPECT_NEAR(turned(), 90, 0.1f);
    Seconds(1);  // one loop later: each loop starts again from the start rotation
    EXPECT_NEAR(turned(), 90, 0.1f);
    EXPECT_NEAR(Model().EulerAngles().x, 0, 1e-3f);
    EXPECT_TRUE(env.Get().GetTweens().IsTweening(&Model().Owner()));
}

TEST_F(ObstacleTest, BothRunsTravelAndSpinTogetherWithTheSameEasing) {
    Start(R"("type": "Both", "speed": 1, "easeType": "InQuad", "rotating": {"angles": "Z"},
        "moving": {"waypoints": [[0, 0, 0], [4, 0, 0]]})", {4, 0, 0});
    Frames();
    Seconds(0.48f);
    // InQuad at half time covers a quarter: of the way home and of the half turn.
    EXPECT_THAT(Local(), Near(Vector3(3, 0, 0)));
    EXPECT_NEAR(std::abs(std::remainder(ZAngle(), 360.0f)), 45, 0.1f);
}

TEST_F(ObstacleTest, RotatingChangedToFixedStopsWhereItIs) {
    Start(R"("type": "Rotating", "speed": 1, "rotating": {"angles": "Z"})");
    Frames();
    Seconds(0.3f);
    TheObstacle().type = Obstacle::Type::Fixed;
    Frames();
    const float stopped = ZAngle();
    EXPECT_GT(stopped, 10);
    Seconds(1);
    EXPECT_EQ(ZAngle(), stopped);
    EXPECT_FALSE(env.Get().GetTweens().IsTweening(&Model().Owner()));
}

TEST_F(ObstacleTest, ANewModelTakesOverTheLoopAndTheOldOneFinishesItsLegOnly) {
    Start(R"("type": "Moving", "speed": 1, "moving": {"waypoints": [[0, 0, 0], [0, 0, 4]]})", {2, 0, 0});
    Frames();
    Seconds(0.48f);
    TheObstacle().model = &Object("Rig/Other").GetTransform();
    Frames();  // the new model's first leg starts here ...
    // ... toward the waypoint the old one was heading for.
    EXPECT_THAT(TheObstacle().CurrentTargetPosition(), Near(Vector3(0, 0, 0)));
    Seconds(0.98f);
    EXPECT_THAT(TheObstacle().CurrentTargetPosition(), Near(Vector3(0, 0, 4)));
    // The old model's leg ran to its end and stopped there.
    EXPECT_THAT(Local(), Near(Vector3(0, 0, 0)));
    Seconds(1);
    EXPECT_THAT(Object("Rig/Other").GetTransform().LocalPosition(), Near(Vector3(0, 0, 4)));
    EXPECT_THAT(Local(), Near(Vector3(0, 0, 0)));
    EXPECT_FALSE(env.Get().GetTweens().IsTweening(&Model().Owner()));
}

TEST_F(ObstacleTest, OscillationFollowsTheGameTimeAndStandsStillAtTimeScaleZero) {
    Start(R"("type": "Oscillation", "speed": 0.5, "oscillation": {"firstAngle": -40, "lastAngle": 40})");
    Frames();
    const auto at = [&] { return static_cast<float>(env.Get().GetClock().Time()); };
    const auto expected = [&] {
        const float f = (std::sin(2 * 3.14159265f * 0.5f * at()) + 1) * 0.5f;
        return -40 + 80 * f;
    };
    Seconds(0.5f);  // game time 0.5 s: a quarter swing toward lastAngle
    EXPECT_NEAR(ZAngle(), expected(), 0.05f);
    EXPECT_GT(ZAngle(), 20);
    env.Get().GetClock().SetTimeScale(0);
    const float held = ZAngle();
    Seconds(1);
    EXPECT_NEAR(ZAngle(), held, 1e-3f);
}

TEST_F(ObstacleTest, DestroyingTheObstacleKillsItsModelsTweens) {
    Start(R"("type": "Rotating", "speed": 1)");
    Frames(3);
    env.Get().GetWorld().Destroy(Object("Obstacle"));
    Frames();
    EXPECT_FALSE(env.Get().GetTweens().IsTweening(&Model().Owner()));
}

TEST_F(WorldTest, ObstacleManagerCollectsTheObstaclesOfTheLoadedScenes) {
    StartScene(R"({"name": "A", "components": [{"type": "Obstacle"}]},
        {"name": "B", "children": [{"name": "C", "components": [{"type": "Obstacle"}]}]},
        {"name": "Manager", "components": [{"type": "ObstacleManager"}]})");
    Frames();
    const auto& found = ObstacleManager::Instance()->obstacles;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->Owner().Name(), "A");
    EXPECT_EQ(found[1]->Owner().Name(), "C");
}

}  // namespace
