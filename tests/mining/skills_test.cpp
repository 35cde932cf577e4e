/*
 * Runs the drill and bomb skills in a small scene and checks what they spawn, when they fire again
 * and how long the spawned copies last. SetUp writes two effect templates, gives them to a spawner
 * and binds the skills to their tracks, so a test buys a step and the skill answers. Results are
 * read in two ways: by counting spawned copies by name under the level root, and by watching a
 * track's badge, whose cooldown fill restarts at a firing.
 */
#include "economy/incremental/fill_image.h"
#include "mining/buff_spawner.h"
#include "mining/damageable_skills.h"
#include "play_fixture.h"

using namespace play_testing;
using Game::Scripts::Play::MineIdle::DrillController;
using Game::Scripts::Play::MineIdle::ExplosionController;

namespace {

// The player at (2, 0.9, -3); the drill skill (its holder's drill 2 units out
// along z), the bomb and the shock wave, each bound to its track; the spawner
// with a blast template (a one-shot Buffer "Blast" under the root, which plays
// a particle system) for both blasts, and a drill template.
class SkillsTest : public PlayTest {
protected:
    // The level is written with this position and the blast test adds 5 to its height, so a blast
    // is expected at (2, 5.9, -3).
    static constexpr Vector3 kPlayer{2, 0.9f, -3};

    // The templates are written before the launch because the spawner in the scene names them by
    // path. The two frames at the end let the skills do their first-frame work, such as hiding the
    // drill holder.
    void SetUp() override {
        // Bomb and shock wave share this template, so Live("Blast") cannot tell them apart. No
        // test here buys a shock wave step, which leaves the count to the bomb.
        env.Write("Effects/Blast", R"({"template": {"name": "Blast", "components": [{"type": "ParticleSystem"}],
            "children": [{"instance": "Bullets/Ball", "name": "Bullet",
              "set": {"Bullet.type": "Buffer", "Bullet.scaleStartEnd": [1, 30]}}]}})");
        env.Write("Effects/Drill", R"({"template": {"instance": "Bullets/Ball", "name": "Flying",
            "set": {"Bullet.type": "Buffer"}}})");
        WriteLevel(kPlayer);
        engine::random::Seed(3);
        LaunchScene(R"(,
            {"name": "Spawner", "components": [{"type": "BuffSpawner", "fireParticle": "Effects/Blast",
               "laserShorWaveParticle": "Effects/Blast", "drillParticle": "Effects/Drill"}]},
            {"name": "DrillSkill", "components": [
               {"type": "DrillController", "instantiateRelatedObject": "DrillSkill/Hub/Holder", "centerTransform": "DrillSkill/Hub"},)" +
                    Listen("drillIncremental", "DrillSkill", "DrillController.OnIncreaseRelatedEvent") + R"(],
             "children": [{"name": "Hub", "children": [{"name": "Holder", "children": [
               {"name": "Tip", "position": [0, 0.5, 2], "components": [{"type": "Drill"}]}]}]}]},
            {"name": "Bomb", "components": [{"type": "ExplosionController"},)" +
                    Listen("bombIncremental", "Bomb", "ExplosionController.OnIncreaseRelatedEvent") + R"(]},
            {"name": "Shock", "components": [{"type": "ExplosionController", "isShockWave": true},)" +
                    Listen("shockwaveIncremental", "Shock", "ExplosionController.OnIncreaseRelatedEvent") + "]}");
        Frames(2);
    }
    // The live copies spawned from a template root named `name`.
    int Live(const std::string& name) {
        // Looks only at direct children of the level root, and skips objects already destroyed but
        // still listed there.
        int n = 0;
        for (engine::SceneObject* o : Level().Children()) n += o->Name() == name && !o->IsDestroyed();
        return n;
    }
    struct Level {
        engine::SceneObject& level;
        // The pointers are a snapshot and own nothing. A test that runs frames afterwards and asks
        // whether an object is gone holds an engine::Ref to it.
        std::vector<engine::SceneObject*> Children() const {
            std::vector<engine::SceneObject*> out;
            for (auto& c : level.Children()) out.push_back(c.get());
            return out;
        }
    };
    Level Level() { return {*Find("L")}; }
    DrillController& Drills() { return *Get<DrillController>("DrillSkill"); }
    FillImage& Badge(const std::string& track) { return *Get<FillImage>(track + "/Badge"); }
    // Frames until `track`'s badge starts a new fill; the seconds that took.
    double UntilNextFill(const std::string& track, double atMost = 40) {
        // A new fill is recognised by a different tween handle, not by the fill's value. If none
        // starts, the loop ends after atMost seconds without failing the test; the default of 40
        // lies above the longest wait accepted below, 34.
        const auto before = Badge(track).FillTween();
        const double start = Time();
        while (Badge(track).FillTween() == before && Time() - start < atMost) Frames(1);
        return Time() - start;
    }
};

// Holders share the circle evenly, at 360 / steps degrees apart: three steps give 0, 120 and 240.
struct DrillSteps {
    int steps;
    std::vector<float> yaws;
};
class DrillHolders : public SkillsTest, public testing::WithParamInterface<DrillSteps> {};

TEST_P(DrillHolders, EachStepAfterTheFirstAddsAHolderAndEveryHolderFiresAtTheNextFiring) {
    const int steps = GetParam().steps;
    EXPECT_FALSE(Find("DrillSkill/Hub/Holder")->ActiveSelf());
    Seconds(1);
    EXPECT_EQ(Live("Flying"), 0);  // nothing fires before the first step
    Buy("drillIncremental", steps);
    EXPECT_TRUE(Find("DrillSkill/Hub/Holder")->ActiveSelf());
    EXPECT_EQ(Live("Flying"), 1);  // the first step fired at once, from its one holder
    ASSERT_EQ(Drills().drillParentList.size(), GetParam().yaws.size());
    ASSERT_EQ(Drills().Drills().size(), GetParam().yaws.size());
    for (std::size_t i = 0; i < GetParam().yaws.size(); ++i)
        EXPECT_NEAR(Yaw(Drills().drillParentList[i]->GetTransform()), GetParam().yaws[i], 1e-3f);
    // The wait is at least 20 s and a flying drill lasts 3.6 s, so the first one is gone by now
    // and the count is the new volley alone: three steps, three drills.
    UntilNextFill("drillIncremental");
    EXPECT_EQ(Live("Flying"), steps);
}
INSTANTIATE_TEST_SUITE_P(Steps, DrillHolders,
                         testing::Values(DrillSteps{1, {0}}, DrillSteps{2, {0, 180}}, DrillSteps{3, {0, 120, 240}}));

// The step is called on the copy directly, between Instantiate and its first frame. The frames
// that follow run its start-up, which must not hide the holder again, empty the drill list or
// reset the step.
TEST_F(SkillsTest, RegressionADrillStepBeforeTheSkillsFirstFrameFiresAndKeepsItsHolderShown) {
    engine::SceneObject& copy = E().GetWorld().Instantiate(*Find("DrillSkill"));
    DrillController& skill = *copy.GetComponent<DrillController>();
    skill.OnIncreaseRelatedEvent();  // its first frame is still to come
    EXPECT_EQ(Live("Flying"), 1);
    Frames(2);
    EXPECT_TRUE(skill.instantiateRelatedObject->ActiveSelf());
    ASSERT_EQ(skill.Drills().size(), 1u);
    EXPECT_TRUE(skill.Drills()[0]);
    EXPECT_EQ(skill.Step(), 1);
}

TEST_F(SkillsTest, EachFiringRunsTheCooldownFillOverExactlyTheWaitThatFollows) {
    Buy("drillIncremental");
    Buy("bombIncremental");
    for (const char* track : {"drillIncremental", "bombIncremental"}) {
        const bool drill = std::string(track) == "drillIncremental";
        for (int firing = 0; firing < 3; ++firing) {
            // The bomb's first fill is read part-way through, since three drill firings have
            // passed by then. That is why the time left is compared, not the full duration.
            const auto fill = Badge(track).FillTween();
            ASSERT_TRUE(fill);
            const float wait = fill->Duration();
            // Waits are whole seconds, from 20 to 29 for the drill and from 25 to 34 for the bomb,
            // both ends included.
            EXPECT_EQ(wait, std::floor(wait));
            EXPECT_GE(wait, drill ? 20 : 25);
            EXPECT_LE(wait, drill ? 29 : 34);
            // Read before UntilNextFill steps the game: the order in which a call's
            // arguments are evaluated is the compiler's choice.
            const double left = wait - fill->Elapsed();
            EXPECT_NEAR(UntilNextFill(track), left, 0.02) << track << " firing " << firing;
        }
    }
}

TEST_F(SkillsTest, ABlastStandsFiveAbovePlayerWithItsBulletAtGroundLevelAndGoesAfterTenSeconds) {
    Buy("bombIncremental");
    ASSERT_EQ(Live("Blast"), 1);
    engine::SceneObject* blast = nullptr;
    for (auto* o : Level().Children())
        if (o->Name() == "Blast") blast = o;
    // Turns false once the object is destroyed, where the raw pointer would dangle.
    const engine::Ref<engine::SceneObject> made(blast);
    EXPECT_EQ(blast->GetTransform().Position(), kPlayer + Vector3(0, 5, 0));
    Bullet& bullet = *blast->GetComponentInChildren<Bullet>();
    EXPECT_EQ(bullet.GetTransform().Position().y, 0);
    EXPECT_EQ(bullet.Power(), 9000);
    EXPECT_TRUE(blast->GetComponent<engine::ParticleSystem>()->IsPlaying());
    // 9.9 s and then 10.1 s bracket the ten-second life.
    Seconds(9.9);
    EXPECT_TRUE(made);
    Seconds(0.2);
    EXPECT_FALSE(made);
}

TEST_F(SkillsTest, ASecondBombStepStartsNoSecondFiring) {
    Buy("bombIncremental");
    Seconds(0.5);
    Buy("bombIncremental", 2);
    EXPECT_EQ(Live("Blast"), 1);
    EXPECT_FALSE(Get<ExplosionController>("Bomb")->IsFirst());
    // Over a minute: one blast at a time, each firing spaced by its own wait.
    for (int firing = 0; firing < 2; ++firing) {
        // A blast is gone after 10 s and the wait is at least 25 s, so a count of 1 means this
        // firing made exactly one.
        UntilNextFill("bombIncremental");
        EXPECT_EQ(Live("Blast"), 1);
    }
}

TEST_F(SkillsTest, AFlyingDrillLeavesAwayFromThePlayerAtFullPowerAndGoesAfterThreePointSixSeconds) {
    Buy("drillIncremental");
    engine::SceneObject* drill = nullptr;
    for (auto* o : Level().Children())
        if (o->Name() == "Flying") drill = o;
    ASSERT_NE(drill, nullptr);
    const engine::Ref<engine::SceneObject> made(drill);
    const Vector3 from = Find("DrillSkill/Hub/Holder/Tip")->GetTransform().Position();
    EXPECT_EQ(drill->GetTransform().Position(), from);
    EXPECT_EQ(drill->GetComponent<Bullet>()->Power(), 9999);
    // Drops the height, so distance from the player is measured along the ground.
    auto flat = [](Vector3 v) { return glm::length(Vector3(v.x, 0, v.z)); };
    Seconds(1);
    const Vector3 at = drill->GetTransform().Position();
    EXPECT_GT(flat(at - kPlayer), flat(from - kPlayer) + 1);
    EXPECT_FLOAT_EQ(at.y, from.y);
    // Checked at 3.5 s and again at 3.7 s, either side of the 3.6 s life.
    Seconds(2.5);
    EXPECT_TRUE(made);
    Seconds(0.2);
    EXPECT_FALSE(made);
}

}  // namespace
