// The shipped level template's character in the shipped game: the blade ring it
// carries answers the game scene's upgrade tracks as steps are bought.
#include <gmock/gmock.h>

#include "economy/incremental/incremental_controller.h"
#include "mining/saw_skills.h"
#include "support/shipped_game.h"

namespace {

using engine::Vector3;
using Game::Scripts::Play::Idle::IncrementalController;
using Game::Scripts::Play::MineIdle::SawSkills;

class ShippedRingTest : public sinkhole::test::ShippedGameTest {
protected:
    ShippedRingTest() : ShippedGameTest("shipped-ring") {
        StartGame();
        Frames(30);
    }

    SawSkills& Ring() { return *E().GetWorld().FindFirst<SawSkills>(); }
    void Buy(const std::string& track) {
        auto* item = Track(track);
        ASSERT_NE(item, nullptr) << track;
        item->OnClickButton();
        Frames(2);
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
    const std::vector<Vector3> widened = BladeSizes();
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
