// The shipped level template's character in play: the blade ring it carries
// answers the upgrade tracks of the blade-ring demo as the player buys steps.
#include <gmock/gmock.h>

#include "economy/incremental/incremental_controller.h"
#include "economy/incremental/ui_incremental.h"
#include "engine/app/app.h"
#include "mining/saw_skills.h"
#include "support/scratch.h"

namespace {

using engine::Vector3;
using Game::Scripts::Play::Idle::IncrementalController;
using Game::Scripts::Play::Idle::UIIncremental;
using Game::Scripts::Play::MineIdle::SawSkills;

class ShippedRingTest : public testing::Test {
protected:
    ShippedRingTest() {
        engine::EngineOptions options;
        options.dataDir = SINKHOLE_SOURCE_DATA_DIR;
        options.prefsPath = scratch / "prefs.json";
        options.seed = 5;
        engine = std::make_unique<engine::Engine>(options);
        EXPECT_TRUE(engine->GetAssets().LoadProject(engine->GetWorld()));
        const int scene = engine->GetAssets().SceneIndex("BladeRingDemo");
        EXPECT_GE(scene, 0);
        EXPECT_TRUE(engine->Start(scene));
        // The test buys the steps, not the demo's schedule.
        if (auto* purchases = engine->GetWorld().FindObject("Purchases"))
            engine->GetWorld().DestroyImmediate(*purchases);
        engine->RunFrames(30);
    }

    SawSkills& Ring() { return *engine->GetWorld().FindFirst<SawSkills>(); }
    void Buy(const std::string& track) {
        auto* item = engine->GetWorld().FindObject("Tracks/" + track);
        ASSERT_NE(item, nullptr) << track;
        item->GetComponent<UIIncremental>()->OnClickButton();
        engine->RunFrames(2);
    }
    // Each blade's size in the world, as the player sees it.
    std::vector<Vector3> BladeSizes() {
        std::vector<Vector3> out;
        for (auto& bullet : Ring().knifelist) out.push_back(bullet ? bullet->GetTransform().LossyScale() : Vector3(0));
        return out;
    }
    float SawSize() {
        IncrementalController& tracks = *IncrementalController::Instance();
        const float v = tracks.GetIncrementalValue(tracks.sawSize);
        return v == 0 ? 2 : v;  // the blade's scale before any step
    }

    sinkhole::test::ScratchDir scratch{"shipped-ring"};
    std::unique_ptr<engine::Engine> engine;
};

// The blades' Bullet sat on the object the widening rescales, so the size
// step reset the widening's correction and the blades grew 1.2 times too much.
TEST_F(ShippedRingTest, ABladeSizeStepAfterAHoleExtensionGrowsTheBladesByTheStepAlone) {
    ASSERT_EQ(Ring().knifelist.size(), 3u);
    const std::vector<Vector3> before = BladeSizes();
    const float from = SawSize();
    const float width = Ring().GetTransform().LocalScale().x;
    Buy("HoleSize");
    ASSERT_NEAR(Ring().GetTransform().LocalScale().x, width * 1.2f, 1e-5f);
    std::vector<Vector3> widened = BladeSizes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(widened[i].x, before[i].x, 1e-4f) << "blade " << i << " after the widening";
    Buy("SawSize");
    const float to = SawSize();
    ASSERT_GT(to, from);
    const std::vector<Vector3> grown = BladeSizes();
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_NEAR(grown[i].x, before[i].x * to / from, 1e-4f) << "blade " << i;
        EXPECT_NEAR(grown[i].y, before[i].y * to / from, 1e-4f) << "blade " << i;
    }
}

}  // namespace
