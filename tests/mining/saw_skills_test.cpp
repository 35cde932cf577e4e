#include "core/settings/game_settings.h"
#include "engine/physics/physics.h"
#include "play_fixture.h"

using namespace play_testing;

namespace {

class RingTest : public PlayTest {
protected:
    void Launch(RingOptions o = {}, const std::string& blocks = "") { LaunchScene(", " + RingNode(o), blocks); }
    std::vector<float> HolderYaws() {
        std::vector<float> out;
        for (auto& h : Ring().knifesParentList) out.push_back(Yaw(h->GetTransform()));
        return out;
    }
    engine::Transform& Hub() { return *Ring().centerTransform; }
    // Frames until the hub has turned `degrees` more (forward), counting each
    // frame's turn the short way round.
    void TurnBy(float degrees) {
        float turned = 0, last = Ring().Angle();
        for (int i = 0; turned < degrees && i < 100000; ++i) {
            Frames(1);
            float d = std::fmod(Ring().Angle() - last + 720.0f, 360.0f);
            turned += d;
            last = Ring().Angle();
        }
    }
};

TEST_F(RingTest, StartsWithThreeBladesSpreadEvenlyAtPowerOneHundredAndScaleTwo) {
    Launch();
    Frames(2);
    ASSERT_EQ(Ring().knifesParentList.size(), 3u);
    ASSERT_EQ(Ring().knifelist.size(), 3u);
    EXPECT_THAT(HolderYaws(), testing::ElementsAre(testing::FloatNear(0, 1e-3f), testing::FloatNear(120, 1e-3f),
                                                   testing::FloatNear(240, 1e-3f)));
    for (auto& bullet : Ring().knifelist) {
        EXPECT_EQ(bullet->Power(), 100);
        EXPECT_EQ(bullet->GetTransform().LocalScale(), Vector3(2));
        EXPECT_EQ(bullet->GetTransform().Parent()->Parent()->Parent(), &Hub());
    }
    // One turn per 3 s at the start.
    const float a = Ring().Angle();
    Seconds(1.5);
    EXPECT_NEAR(Ring().Angle() - a, 180, 1);
}

struct Count {
    int added;
    std::vector<float> yaws;
};
class BladeCount : public RingTest, public testing::WithParamInterface<Count> {};

TEST_P(BladeCount, AddedBladesRespaceAllEvenly) {
    Launch();
    for (int i = 0; i < GetParam().added; ++i) Ring().OnIncreaseCount();
    const auto yaws = HolderYaws();
    ASSERT_EQ(yaws.size(), GetParam().yaws.size());
    for (std::size_t i = 0; i < yaws.size(); ++i) EXPECT_NEAR(yaws[i], GetParam().yaws[i], 1e-3f) << i;
}
INSTANTIATE_TEST_SUITE_P(Holders, BladeCount,
                         testing::Values(Count{0, {0, 120, 240}}, Count{1, {0, 90, 180, 270}},
                                         Count{2, {0, 72, 144, 216, 288}}));

TEST_F(RingTest, APowerStepReachesEveryBladeAndOnesAddedLaterAndShowsItsModel) {
    Launch();
    Frames(2);
    auto shown = [&](Bullet& b) {
        std::vector<bool> out;
        for (auto& m : b.sawList) out.push_back(m->ActiveSelf());
        return out;
    };
    EXPECT_THAT(shown(*Ring().knifelist[0]), testing::ElementsAre(true, false, false));
    Buy("powerIncremental");
    for (auto& bullet : Ring().knifelist) EXPECT_EQ(bullet->Power(), 250);
    Ring().OnIncreaseCount();
    EXPECT_EQ(Ring().knifelist.back()->Power(), 250);
    // The blades' own responses show the model of the step.
    for (auto& bullet : Ring().knifelist) bullet->OnIncreasePower();
    EXPECT_THAT(shown(*Ring().knifelist[0]), testing::ElementsAre(false, true, false));
    Buy("powerIncremental", 3);  // past the last model: the last one stays shown
    Ring().knifelist[0]->OnIncreasePower();
    EXPECT_THAT(shown(*Ring().knifelist[0]), testing::ElementsAre(false, false, true));
}

TEST_F(RingTest, ABladeSizeStepScalesTheBlades) {
    Launch();
    Frames(2);
    Buy("sawSize");
    for (auto& bullet : Ring().knifelist) bullet->OnIncreaseScale();
    for (auto& bullet : Ring().knifelist) EXPECT_EQ(bullet->GetTransform().LocalScale(), Vector3(3));
}

TEST_F(RingTest, ASpeedStepOfTwoReturnsTheRingToZeroInHalfASecondThenTurnsOncePerOneAndAHalfSeconds) {
    values[1] = "[1, 2]";
    Launch();
    Seconds(1);  // a third of a turn
    ASSERT_NEAR(Yaw(Hub()), 120, 2);
    const float forward = Game::Settings::GameSettings::Current()->thirdPersonForwardSpeed;
    Buy("speedIncremental");
    EXPECT_EQ(Game::Settings::GameSettings::Current()->thirdPersonForwardSpeed, forward + 20);
    EXPECT_EQ(Ring().KnifeTurnSpeed(), 2);
    Seconds(0.25);
    EXPECT_GT(Yaw(Hub()), 1);  // on the way back, not turning on
    EXPECT_LT(Yaw(Hub()), 119);
    Seconds(0.25);
    // Back at 0 degrees; the new turn starts in the frames that follow.
    EXPECT_LT(std::fmod(Yaw(Hub()) + 180, 360.0f) - 180, 10);
    const float from = Yaw(Hub());
    Seconds(0.75);  // half a turn at the new speed
    EXPECT_NEAR(Yaw(Hub()) - from, 180, 1);
    Seconds(0.75);  // the turn starts over from 0 degrees when it ends
    EXPECT_NEAR(std::fmod(Yaw(Hub()) - from + 360, 360.0f), 0, 1);
}

TEST_F(RingTest, ASpeedValueOfZeroIsReportedAndTheRingKeepsItsSpeed) {
    values[1] = "[1, 0]";
    Launch();
    engine::log::Capture log;
    Buy("speedIncremental");
    EXPECT_TRUE(log.Contains("the blade-ring speed track gave 0"));
    EXPECT_EQ(Ring().KnifeTurnSpeed(), 1);
    Seconds(0.6);  // the return, then turning on at a turn per 3 s
    const float from = Yaw(Hub());
    Seconds(1.5);
    EXPECT_NEAR(Yaw(Hub()) - from, 180, 1);
}

TEST_F(RingTest, TwoSpeedStepsInsideTheReturnLeaveOneTurnRunning) {
    values[1] = "[1, 2, 3]";
    Launch();
    Seconds(1);
    Buy("speedIncremental");
    Seconds(0.2);
    Buy("speedIncremental");
    Seconds(0.52);
    // One turn per second from here on: a second tween at the old speed would
    // make the hub jump about.
    float last = Yaw(Hub());
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const float d = std::fmod(Yaw(Hub()) - last + 720.0f, 360.0f);
        EXPECT_NEAR(d, 6, 0.5f) << i;
        last = Yaw(Hub());
    }
}

TEST_F(RingTest, TwoHoleExtensionsWidenTheRingByOnePointFourFourAndKeepEachBladesSizeAndHeight) {
    Launch({.radius = 2.5f});
    Ring().OnIncreaseCount();
    Frames(3);
    std::vector<float> radius, height;
    std::vector<Vector3> size;
    for (auto& h : Ring().knifesParentList) {
        engine::Transform& blade = h->GetTransform().Child(0);
        radius.push_back(glm::length(Vector3(blade.Position().x, 0, blade.Position().z)));
        height.push_back(blade.Position().y);
        size.push_back(blade.LossyScale());
    }
    Buy("holeSizeAmount", 2);
    EXPECT_NEAR(Ring().GetTransform().LocalScale().x, 1.44f, 1e-5f);
    for (std::size_t i = 0; i < Ring().knifesParentList.size(); ++i) {
        engine::Transform& blade = Ring().knifesParentList[i]->GetTransform().Child(0);
        EXPECT_NEAR(glm::length(Vector3(blade.Position().x, 0, blade.Position().z)), radius[i] * 1.44f, 1e-4f);
        EXPECT_NEAR(blade.Position().y, height[i], 1e-5f);
        EXPECT_NEAR(blade.LossyScale().x, size[i].x, 1e-5f);
        EXPECT_NEAR(blade.LossyScale().y, size[i].y, 1e-5f);
    }
}

// Every pass of a blade through a block is one hit: blocks at 60, 180 and 300
// degrees (midway between the three blades at rest), the ring turned a whole
// number of turns, so every block has been passed three times a turn.
struct Pass {
    float radius;
    bool fastest;  // one turn per 0.4 s, else per 3 s
    int turns;
};
class BladePasses : public RingTest, public testing::WithParamInterface<Pass> {};

TEST_P(BladePasses, EveryPassOfABladeThroughABlockIsExactlyOneHit) {
    const float r = GetParam().radius;
    std::string blocks;
    for (int k = 0; k < 3; ++k) {
        const float a = glm::radians(60.0f + 120.0f * k);
        // Left-handed, +y up: a turn of a about y takes +z toward +x.
        blocks += fmt::format("{}{}", k ? ", " : "",
                              Block(fmt::format("B{}", k), Vector3(r * std::sin(a), 0.5f, r * std::cos(a))));
    }
    Launch({.radius = r}, blocks);
    Toughen();
    if (GetParam().fastest) {
        Buy("speedIncremental");  // 7.5: 3 / 7.5 = 0.4 s a turn
        Seconds(0.55);            // the return to 0 degrees first
        ASSERT_EQ(Ring().KnifeTurnSpeed(), 7.5f);
    }
    for (Blocks* b : E().GetWorld().FindAll<Blocks>()) ASSERT_EQ(b->health, 1e7f) << "hit before turning";
    TurnBy(360.0f * static_cast<float>(GetParam().turns));
    for (Blocks* b : E().GetWorld().FindAll<Blocks>()) {
        EXPECT_EQ((1e7f - b->health) / 100, 3 * GetParam().turns) << b->Owner().Name();
    }
}
INSTANTIATE_TEST_SUITE_P(Ring, BladePasses,
                         testing::Values(Pass{2, true, 5}, Pass{4, true, 5}, Pass{6, true, 5}, Pass{2, false, 1},
                                         Pass{6, false, 1}));

// The three kinds of bullet on a kinematic ball pushed through a block, then
// through a trigger that takes no damage.
struct Kind {
    const char* type;
    bool staysAfterAHit;
};
class BulletKinds : public PlayTest, public testing::WithParamInterface<Kind> {};

TEST_P(BulletKinds, AHitDealsThePowerAndOnlyANormalBulletGoesWithIt) {
    LaunchScene(fmt::format(R"(, {{"instance": "Bullets/Ball", "name": "Ball", "position": [-3, 0.5, 0],
                  "set": {{"Bullet.type": "{}", "Bullet._power": 0.5}}}},
                {{"name": "Plain", "position": [3, 0.5, 0], "components": [{{"type": "BoxCollider", "isTrigger": true}}]}})",
                            GetParam().type),
                Block("Target", Vector3(0, 0.5f, 0), 0.5f));
    Blocks& target = *Get<Blocks>("Area/Target");
    const engine::Ref<Bullet> ball(Get<Bullet>("Ball"));
    for (int i = 0; i < 60 && ball; ++i) {
        ball->GetTransform().Translate({0.1f, 0, 0});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(target.health, 1.5f);  // one hit
    EXPECT_EQ(static_cast<bool>(ball), GetParam().staysAfterAHit);
}
INSTANTIATE_TEST_SUITE_P(Kinds, BulletKinds,
                         testing::Values(Kind{"Normal", false}, Kind{"Saw", true}, Kind{"Buffer", true}));

class BlastTest : public PlayTest {
protected:
    void Launch(const std::string& type, bool oneShot) {
        LaunchScene(fmt::format(R"(, {{"instance": "Bullets/Ball", "name": "Ball", "position": [10, 5, 0],
                  "set": {{"Bullet.type": "{}", "Bullet.isOneShot": {}, "Bullet.scaleStartEnd": [1, 30],
                           "Bullet._power": 7}}}})",
                                type, oneShot),
                    Block("Target", Vector3(0, 0, 0), 1.0f));
        Toughen();
    }
    Bullet& Ball() { return *Get<Bullet>("Ball"); }
};

TEST_F(BlastTest, ABufferBlastDrainsFromNineThousandWhileGrowingAndHitsWithWhatIsLeft) {
    Launch("Buffer", true);
    Ball().SpawnItem(123);
    EXPECT_EQ(Ball().Power(), 9000);
    EXPECT_EQ(Ball().GetTransform().Position(), Vector3(10, 0, 0));
    Seconds(0.5);
    // Default easing (out-quad): three quarters drained halfway through.
    EXPECT_NEAR(Ball().Power(), 2250, 200);
    const float power = Ball().Power();
    Ball().GetTransform().SetPosition({0, 0, 0});
    Frames(1);
    Blocks& target = *Get<Blocks>("Area/Target");
    EXPECT_FLOAT_EQ(1e7f - target.health, power);
    Seconds(0.7);
    EXPECT_EQ(Ball().Power(), 0);
    EXPECT_NEAR(Ball().GetTransform().LocalScale().x, 3, 1e-4f);
    EXPECT_FALSE(Ball().GetComponent<engine::SphereCollider>()->Enabled());
}

struct NotABlast {
    const char* type;
    bool oneShot;
};
class NoBlast : public BlastTest, public testing::WithParamInterface<NotABlast> {};

TEST_P(NoBlast, SpawnItemOnAnythingButAOneShotBufferChangesNothing) {
    Launch(GetParam().type, GetParam().oneShot);
    Frames(3);
    const Vector3 scale = Ball().GetTransform().LocalScale();
    Ball().SpawnItem(1);
    Seconds(1.3);
    EXPECT_EQ(Ball().Power(), 7);
    EXPECT_EQ(Ball().GetTransform().Position(), Vector3(10, 5, 0));
    EXPECT_EQ(Ball().GetTransform().LocalScale(), scale);
    EXPECT_TRUE(Ball().GetComponent<engine::SphereCollider>()->Enabled());
}
INSTANTIATE_TEST_SUITE_P(Kinds, NoBlast,
                         testing::Values(NotABlast{"Buffer", false}, NotABlast{"Normal", true},
                                         NotABlast{"Saw", true}, NotABlast{"Normal", false}));

}  // namespace
