/*
 * Steps small scenes frame by frame and checks how the hole centre, the player and the position
 * setter change transforms, gravity and the joystick. Launch loads what has been written, so a
 * test with a scene of its own calls WriteScene after WriteData, which writes the same "T" entry,
 * and before Launch. Much of the work happens inside a frame, so the number of frames stepped
 * before a check is part of what is tested.
 */
#include "mining/hole_center.h"
#include "flow/managers/input_manager.h"
#include "mining/position_setter.h"
#include "mining_fixture.h"

using Game::Scripts::Play::Player;
using Game::Scripts::Play::MineIdle::HoleCenter;
using Game::Scripts::Play::MineIdle::PositionSetter;
using namespace mining_testing;

namespace {

class HoleCenterTest : public MiningTest {
protected:
    void SetUp() override {
        WriteData();
        Launch();
    }
    // HoleCenter and HoleMovement sit on the same object, so this transform is the one HoleCenter
    // moves.
    static engine::Transform& HoleOf(Ground& area) { return area.holeMovemment->GetTransform(); }
};

TEST_F(HoleCenterTest, StaysUntilItsPlayerIsKnownThenFollowsOnlyXAndZ) {
    Frames(1);  // the first area is made current; its hole is opened
    Ground& area = *Controller().CurrentGround();
    Frames(2);  // the hole's first frame, then the wait for the player: neither moves it
    EXPECT_EQ(HoleOf(area).Position(), Vector3(0, 0, 0));
    EXPECT_TRUE(area.holeMovemment->GetComponent<HoleCenter>()->isFollowing);
    Frames(1);
    EXPECT_EQ(HoleOf(area).Position(), Vector3(0, 0, -3));  // the character's x and z, the hole's own height
    // The height of 5 must not reach the hole, which ends at (2, 0, 1).
    Character().SetPosition({2, 5, 1});
    Frames(1);
    EXPECT_EQ(HoleOf(area).Position(), Vector3(2, 0, 1));
}

TEST_F(HoleCenterTest, APreparedAreasHoleKeepsItsPlaceUntilItsAreaIsOpened) {
    Seconds(0.6f);
    Ground& next = *Controller().NewGround();
    Character().SetPosition({1, 0.9f, 2});
    Seconds(0.5f);
    EXPECT_NE(next.holeMovemment->GetComponent<HoleCenter>()->FollowedPlayer(), nullptr);  // armed
    // Knowing the player is not enough to move: the hole stays at z 12, where NextArea put its
    // area, although the character stands at (1, 2).
    EXPECT_FALSE(next.holeMovemment->GetComponent<HoleCenter>()->isFollowing);
    EXPECT_EQ(HoleOf(next).Position(), Vector3(0, 0, 12));
}

TEST_F(HoleCenterTest, PlayerSetsTheGameGravityAtItsFirstFrame) {
    Frames(2);
    EXPECT_EQ(engine::PhysicsWorld::Current().Gravity(), Vector3(0, -30, 0));
}

TEST_F(HoleCenterTest, BlackAreaRisesByATenthAndAHalfWhilePassingAndComesBack) {
    Frames(2);
    auto* player = Character().Owner().GetComponent<Player>();
    engine::Transform& patch = player->blackArea->GetTransform();
    // Read from the running scene, so the checks below depend only on the change in height.
    const Vector3 start = patch.Position();
    player->OnPassingArea();
    EXPECT_NEAR(patch.Position().y, start.y + 0.2f, 1e-6);
    player->OnPassedLevel();
    EXPECT_NEAR(patch.Position().y, start.y, 1e-6);
}

using PlayerTest = MiningTest;

TEST_F(PlayerTest, WithoutThirdPersonMovementTheJoystickIsSwitchedOff) {
    WriteData();
    WriteScene(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
          {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Joystick", "name": "Movement"}]}]},
        {"name": "InputManager", "components": [{"type": "InputManager"}]},
        {"name": "Walker", "components": [{"type": "Player"}]})");
    Launch();
    // Checked before any frame has run, which shows that the first frame is what switches the
    // joystick off.
    ASSERT_TRUE(VantorGame::Managers::InputManager::Instance()->joystick->Enabled());
    Frames(1);
    EXPECT_FALSE(VantorGame::Managers::InputManager::Instance()->joystick->Enabled());
}

TEST_F(PlayerTest, WithoutABlackAreaPassingIsReportedAndHarmless) {
    WriteData();
    WriteScene(R"({"name": "Walker", "components": [{"type": "Player"}]})");
    Launch();
    Frames(1);
    // Capturing starts after the first frame, so the message has to come from the OnPassingArea
    // call.
    engine::log::Capture log;
    env.Get().GetWorld().FindObject("Walker")->GetComponent<Player>()->OnPassingArea();
    EXPECT_TRUE(log.Contains("player 'Walker' has no blackArea to move"));
}

struct Extensions {
    int count;
    float yPos;
};
class PositionSetterSteps : public MiningTest, public testing::WithParamInterface<Extensions> {};

// Each OnExtendHole moves one entry along plusList: one call gives -2, two give -3, and further
// calls stay on -3 while IncreaseStep goes on counting, up to 5 in the last case.
TEST_P(PositionSetterSteps, HoldTheEntryOfTheLastExtensionTheListHas) {
    WriteData();
    WriteScene(R"({"name": "Marker", "position": [3, 7, 2],
        "components": [{"type": "PositionSetter", "yPos": -1, "plusList": [-1, -2, -3]}]})");
    Launch();
    Frames(1);
    auto* setter = env.Get().GetWorld().FindObject("Marker")->GetComponent<PositionSetter>();
    EXPECT_EQ(setter->GetTransform().Position(), Vector3(3, -1, 2));  // held after the frame
    for (int i = 0; i < GetParam().count; ++i) setter->OnExtendHole();
    EXPECT_EQ(setter->yPos, GetParam().yPos);
    EXPECT_EQ(setter->IncreaseStep(), GetParam().count);
    // yPos changes at once in OnExtendHole, but the transform takes it only in the next frame.
    Frames(1);
    EXPECT_EQ(setter->GetTransform().Position(), Vector3(3, GetParam().yPos, 2));
}
INSTANTIATE_TEST_SUITE_P(PlusList, PositionSetterSteps,
                         testing::Values(Extensions{1, -2}, Extensions{2, -3}, Extensions{3, -3},
                                         Extensions{5, -3}));

}  // namespace
