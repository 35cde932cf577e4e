/*
 * Checks three ways of following, frame by frame: easing along depth, copying a target's position,
 * and trailing a tagged rider on a spline. The first two need just a target in the scene. The
 * third also depends on the level state, so its fixture writes events, a level and level settings
 * before starting the scene, and its tests then move the level from loaded to started to finished.
 */
#include "world/followers.h"
#include "flow/level/level_manager.h"
#include "world_fixture.h"

using Game::Scripts::LevelManagement::Level;
using Game::Scripts::LevelManagement::LevelManager;
using namespace world_testing;

namespace {

using engine::Vector3;

struct Ease {
    float moveTime;
    float fraction;  // of the depth gap closed in one 0.02 s step
};
class PlayerFollowerSteps : public WorldTest, public testing::WithParamInterface<Ease> {};

// The camera starts at depth 0 and the target at 10, so the depth after one step is 10 times the
// fraction closed. The target also differs in x and y, which shows that those axes are left alone.
TEST_P(PlayerFollowerSteps, ClosesOnlyTheDepthGapByMoveTimeTimesTheStep) {
    StartScene(R"({"name": "Target", "position": [7, 3, 10]},
        {"name": "Cam", "position": [1, 2, 0], "components": [
          {"type": "PlayerFollower", "target": "Target", "moveTime": )" +
               std::to_string(GetParam().moveTime) + "}]}");
    Frames();  // the first frame runs the first physics step too
    const Vector3 p = Object("Cam").GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_NEAR(p.z, 10 * GetParam().fraction, 1e-4);
}
// The fraction is moveTime * 0.02, capped at 1. 3 gives 0.06 and a depth of 0.6; 50 gives exactly
// 1; 400 would give 8 and overshoot to 80 without the cap; 0 never moves.
INSTANTIATE_TEST_SUITE_P(MoveTimes, PlayerFollowerSteps,
                         testing::Values(Ease{3, 0.06f}, Ease{50, 1}, Ease{400, 1}, Ease{0, 0}));

TEST_F(WorldTest, TopViewFollowerSnapsToTheTargetAfterTheFrame) {
    StartScene(R"({"name": "Target", "position": [7, 3, 10], "rotation": [0, 45, 0]},
        {"name": "Rig", "components": [{"type": "TopViewFollower", "target": "Target"}]})");
    Frames(2);
    Object("Target").GetTransform().SetPosition({-2, 0, 4});
    Frames();
    // Compared exactly, because the position is copied and not eased: a single frame after the
    // jump is enough.
    EXPECT_EQ(Object("Rig").GetTransform().Position(), Vector3(-2, 0, 4));
    EXPECT_NEAR(glm::length(Object("Rig").GetTransform().EulerAngles()), 0, 1e-3);  // rotation untouched
}

class MoveParentTest : public WorldTest {
protected:
    // Assets are written from the bottom up, events, then the level that names them, then the
    // settings that list the level, and the scene starts last because its LevelManager needs them.
    // The rider is both spline and follower, on a straight line along z.
    void SetUp() override {
        for (const char* e : {"OnLevelLoad", "OnLevelStart", "OnLevelSuccess", "OnLevelBeforeSuccess",
                              "OnLevelFail", "OnLevelBeforeFail"})
            env.Write(std::string("Events/") + e, R"({"type": "GameEvent"})");
        env.Write("Levels/L", R"({"template": {"name": "L", "components": [{"type": "Level", "levelEvents": {
            "onLevelLoad": "Events/OnLevelLoad", "onLevelStart": "Events/OnLevelStart",
            "onLevelSuccess": "Events/OnLevelSuccess", "onLevelBeforeSuccess": "Events/OnLevelBeforeSuccess",
            "onLevelFail": "Events/OnLevelFail", "onLevelBeforeFail": "Events/OnLevelBeforeFail"}}]}})");
        env.Write("LevelSettings", R"({"type": "LevelSettings", "allLevelTemplates": ["Levels/L"],
            "editorSortedLevelTemplates": ["Levels/L"]})");
        StartScene(R"({"name": "LevelManager", "components": [{"type": "LevelManager"}]},
            {"name": "Rider", "tag": "Follower", "components": [
              {"type": "Spline", "points": [[0, 0, 0], [0, 0, 100]]},
              {"type": "SplineFollower", "spline": "Rider", "faceDirection": true}]},
            {"name": "Parent", "components": [{"type": "MoveParent"}]})");
        Frames(3);  // the level is loaded, not started
    }
    // Returns a copy, so a test can hold a position from before a frame and compare it with the
    // one after.
    Vector3 Rider() { return Object("Rider").GetTransform().Position(); }
    Vector3 Parent() { return Object("Parent").GetTransform().Position(); }
};

TEST_F(MoveParentTest, StaysWhileTheLevelIsLoadedButNotStarted) {
    ASSERT_EQ(LevelManager::Instance()->CurrentLevel()->state, Level::State::Loaded);
    // Long enough to show a missing pause: at followerSpeed 4 the rider would cover 4 * 0.02 * 10
    // = 0.8 units.
    Frames(10);
    EXPECT_EQ(Rider(), Vector3(0, 0, 0));  // paused at the first frame
    EXPECT_EQ(Parent(), Vector3(0, 0, 0));
}

TEST_F(MoveParentTest, RidesAlongByThePerFrameFactorOnceStartedAndStopsWhenFinished) {
    LevelManager::Instance()->CurrentLevel()->OnFirstTouch();
    Frames(2);
    // The rider runs at followerSpeed; the parent closes half the gap each frame.
    const Vector3 before = Parent();
    const Vector3 rider = Rider();
    Frames();
    EXPECT_GT(Rider().z, rider.z);
    // Uses the rider's position after the frame, so the rider has to move before the parent reads
    // it. Chasing the position from before the frame would leave the parent 0.04 short, half of
    // the rider's 0.08 per frame, well beyond the tolerance.
    EXPECT_NEAR(Parent().z, before.z + (Rider().z - before.z) * 0.5f, 1e-4);
    // At 4 units a second for three frames: in the first frame of play the rider's
    // own frame hook ran before the parent's resumed it.
    EXPECT_NEAR(Rider().z, 4 * 0.02f * 3, 1e-4);

    LevelManager::Instance()->SuccessCurrentLevel();
    // Taken with no frame in between, so the parent may not move even in the first frame after the
    // level succeeds.
    const Vector3 stopped = Parent();
    const float riderThen = Rider().z;
    Frames(5);
    EXPECT_EQ(Parent(), stopped);
    EXPECT_GT(Rider().z, riderThen);  // the rider is not paused again
}

TEST_F(WorldTest, MoveParentWithoutARiderSaysSoAndStays) {
    // Opened before the scene starts, so the message is caught in whichever frame it is logged.
    engine::log::Capture log;
    StartScene(R"({"name": "Parent", "components": [{"type": "MoveParent"}]})");
    Frames(3);
    EXPECT_TRUE(
        log.Contains("'Parent': no active object tagged \"Follower\" with a SplineFollower to ride with"));
}

}  // namespace
