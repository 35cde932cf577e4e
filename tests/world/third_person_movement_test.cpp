/*
 * Steers a rigid-body character with injected stick axes and checks its velocity, its clamped
 * position, its rotation and its list of speeds. SetUp starts the scene and runs one frame, which
 * copies the first listed speed into the shared settings; a test then changes the stick, the
 * settings or the transform and runs more frames. Each frame holds exactly one physics step, so
 * the effect of a change can be read after a single frame.
 */
#include <cmath>

#include "world_fixture.h"

using Game::Scripts::Play::ThirdPerson::ThirdPersonMovement;
using VantorGame::Managers::InputManager;
using namespace world_testing;

namespace {

using engine::Vector2;
using engine::Vector3;

class MovementTest : public WorldTest {
protected:
    void SetUp() override {
        StartScene(Character());
        Frames();  // first frame: speed 250, joystick on
    }
    ThirdPersonMovement& Movement() { return *Object("Character").GetComponent<ThirdPersonMovement>(); }
    Vector3 Position() { return Object("Character").GetTransform().Position(); }
};

// 250 is the first entry of the default speedList in the fixture's Character.
TEST_F(MovementTest, FirstFrameTakesTheFirstSpeedAndSwitchesTheJoystickOn) {
    EXPECT_FLOAT_EQ(Settings().thirdPersonForwardSpeed, 250);
    EXPECT_TRUE(InputManager::Instance()->joystick->Enabled());
}

struct Deflection {
    Vector2 stick;
};
class AnyDeflection : public MovementTest, public testing::WithParamInterface<Deflection> {};

// However far the stick is pushed, the body moves along it at the full settings
// speed times the fixed step: velocity v, and a move by v / 100 on top of it.
TEST_P(AnyDeflection, MovesAtTheFullSettingsSpeed) {
    const Vector2 stick = GetParam().stick;
    // Stick y becomes world z, and normalizing drops the length of the push: 0.05 and 1 along x
    // give the same direction and so the same speed.
    const Vector3 d = glm::normalize(Vector3(stick.x, 0, stick.y));
    const Vector3 v = d * 250.0f * 0.02f;
    Stick(stick);
    const Vector3 before = Position();
    Frames();
    EXPECT_NEAR(Body().Velocity().x, v.x, 1e-4);
    EXPECT_NEAR(Body().Velocity().y, 0, 1e-4);
    EXPECT_NEAR(Body().Velocity().z, v.z, 1e-4);
    const Vector3 moved = Position() - before;
    // Two moves add up in one step: v * 0.01 applied directly and v * 0.02 from the body's own
    // velocity. With the stick fully along x, v is 250 * 0.02 = 5, so the character moves 0.05 +
    // 0.1 = 0.15.
    EXPECT_NEAR(moved.x, v.x * (0.01f + 0.02f), 1e-4);
    EXPECT_NEAR(moved.z, v.z * (0.01f + 0.02f), 1e-4);
}
INSTANTIATE_TEST_SUITE_P(Sticks, AnyDeflection,
                         testing::Values(Deflection{{1, 0}}, Deflection{{0.05f, 0}}, Deflection{{0, -0.3f}},
                                         Deflection{{0.6f, 0.8f}}, Deflection{{-0.01f, 0.01f}}));

// The stick is never touched, so its axes are zero. Only x and z may be cleared; clearing y as
// well would restart the fall from 0 in every step.
TEST_F(MovementTest, CentredStickStopsHorizontalMotionAndLeavesTheFallToGravity) {
    Body().SetUseGravity(true);
    Body().SetVelocity({4, -1, 3});
    Frames();
    EXPECT_FLOAT_EQ(Body().Velocity().x, 0);
    EXPECT_FLOAT_EQ(Body().Velocity().z, 0);
    EXPECT_LT(Body().Velocity().y, -1);  // still falling, faster
}

// Sits between the two other cases: a centred stick keeps the vertical velocity and a longer push
// moves at full speed, but here the -3 of falling is cleared too. The body has no gravity, so the
// zero can be compared exactly.
TEST_F(MovementTest, DeflectionTooSmallForADirectionZeroesTheWholeVelocity) {
    Body().SetVelocity({4, -3, 3});
    Stick({0.000005f, 0});  // longer than 0 but not than 0.00001
    Frames();
    EXPECT_EQ(Body().Velocity(), Vector3(0, 0, 0));
}

// The clamp does not depend on moving: x goes from 8 to 5 and z from -7 to -5 with no speed at
// all, while y is not limited.
TEST_F(MovementTest, SpeedZeroStandsStillWhileTheClampStillHolds) {
    Settings().thirdPersonForwardSpeed = 0;
    Object("Character").GetTransform().SetPosition({8, 1, -7});
    Stick({1, 0});
    Frames();
    EXPECT_EQ(Position(), Vector3(5, 1, -5));
    Frames(5);
    EXPECT_EQ(Position(), Vector3(5, 1, -5));
}

struct Push {
    Vector3 to;
    Vector2 clampX, clampZ;
    Vector3 expected;
};
class PushedOutside : public MovementTest, public testing::WithParamInterface<Push> {};

// Moved out by physics, code or a new smaller rectangle: back on the border
// within the same physics step.
TEST_P(PushedOutside, IsPutBackOnTheBorderInTheSameStep) {
    // Written after the first frame has run, so the limits must be read from the settings again in
    // each step; a copy kept from the start would fail the last two rectangles.
    Settings().playerTransformClampX = GetParam().clampX;
    Settings().playerTransformClampZ = GetParam().clampZ;
    Object("Character").GetTransform().SetPosition(GetParam().to);
    Frames();
    EXPECT_EQ(Position(), GetParam().expected);
}
// Each axis is clamped by itself: (-9, 12) lands on (-5, 5). In the third case (3, 3) lies inside
// the old limits but outside the new ones and goes to (2, 1). In the last the rectangle has grown,
// so 50 stays where 5 was once the limit.
INSTANTIATE_TEST_SUITE_P(Rectangles, PushedOutside,
                         testing::Values(Push{{9, 1, 0}, {-5, 5}, {-5, 5}, {5, 1, 0}},
                                         Push{{-9, 1, 12}, {-5, 5}, {-5, 5}, {-5, 1, 5}},
                                         Push{{3, 1, 3}, {-2, 2}, {-1, 1}, {2, 1, 1}},
                                         Push{{50, 1, -50}, {-100, 100}, {-100, 100}, {50, 1, -50}}));

// Starts 0.05 inside the border, less than one step covers, so the first step already crosses it.
TEST_F(MovementTest, PushingIntoTheBorderKeepsTheCharacterOnIt) {
    Object("Character").GetTransform().SetPosition({4.95f, 1, 0});
    Stick({1, 0});
    Frames(10);
    // Each step starts from the border; the step's own velocity may carry it at
    // most one step's travel past it before the next step puts it back.
    EXPECT_LE(Position().x, 5 + 250 * 0.02f * 0.02f + 1e-4f);
    EXPECT_GE(Position().x, 5.0f);
}

// 9 is outside the limit of 5 and stays there, so this mode skips the clamp along with the
// movement.
TEST_F(MovementTest, TranslateModeNeitherMovesNorClamps) {
    Movement().movementType = ThirdPersonMovement::MovementType::Translate;
    Object("Character").GetTransform().SetPosition({9, 1, 0});
    Stick({0, 1});
    Frames(3);
    EXPECT_EQ(Position(), Vector3(9, 1, 0));
}

// The turn is set from outside and is gone after one frame, so the rotation is actively reset, not
// merely left unchanged by steering.
TEST_F(MovementTest, TheCharacterNeverTurns) {
    Object("Character").GetTransform().SetEulerAngles({0, 90, 0});
    Stick({1, 1});
    Frames();
    EXPECT_NEAR(glm::length(Object("Character").GetTransform().LocalEulerAngles()), 0, 1e-3);
}

// The first frame used entry 0, so the first call takes entry 1, which is 300. The second call
// asks for index 2 of a list of two: the speed stays and a message is logged.
TEST_F(MovementTest, SpeedStepsWalkTheListAndStopAtItsEnd) {
    Movement().OnIncreaseSpeedList();
    EXPECT_FLOAT_EQ(Settings().thirdPersonForwardSpeed, 300);
    engine::log::Capture log;
    Movement().OnIncreaseSpeedList();
    EXPECT_FLOAT_EQ(Settings().thirdPersonForwardSpeed, 300);
    EXPECT_TRUE(log.Contains("'Character': speedList has 2 entries, so there is no speed step 2"));
}

// The speed is read from the settings in each step, so 500 gives 500 * 0.02 = 10 in the next one.
TEST_F(MovementTest, WritersOfTheSpeedTakeEffectAtTheNextStep) {
    Settings().thirdPersonForwardSpeed = 500;
    Stick({0, 1});
    Frames();
    EXPECT_NEAR(Body().Velocity().z, 500 * 0.02f, 1e-4);
}

using MovementDataTest = WorldTest;

// Builds on WorldTest directly, because MovementTest would already have started a scene with a
// filled list. The fixture's settings name no forward speed, so 5 is what they hold before a
// character sets one.
TEST_F(MovementDataTest, EmptySpeedListIsReportedAndTheSpeedKept) {
    engine::log::Capture log;
    StartScene(Character(R"("speedList": [])"));
    Frames();
    EXPECT_FLOAT_EQ(Settings().thirdPersonForwardSpeed, 5);
    EXPECT_TRUE(log.Contains("'Character': speedList is empty, so the forward speed stays 5"));
}

}  // namespace
