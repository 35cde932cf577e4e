// The shipped level template's character in the shipped game: the blade ring it
// carries answers the game scene's upgrade tracks as steps are bought, and the
// blocks it kills fall into its hole.
#include <gmock/gmock.h>

#include "economy/incremental/incremental_controller.h"
#include "mining/blocks.h"
#include "mining/saw_skills.h"
#include "support/shipped_game.h"

namespace {

using engine::Vector2;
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

// Regression: a dying block is knocked toward the character and up, fast
// enough to fly over the opening; with nothing to stop it there it landed
// beyond the hole or off the island's edge, and its "+…xp" rose from there.
class ShippedBlockTest : public sinkhole::test::ShippedGameTest {
protected:
    ShippedBlockTest() : ShippedGameTest("shipped-block") {}
    void SetUp() override {
        StartGame();
        Frames(2);
        TapGround();
        Frames(30);
        player = CurrentLevel()->player();
        ASSERT_NE(player, nullptr);
    }
    // The lowest block of the stack nearest the character.
    Game::Scripts::Play::MineIdle::Blocks* NearestLowBlock() {
        const Vector3 from = player->GetTransform().Position();
        Game::Scripts::Play::MineIdle::Blocks* block = nullptr;
        for (auto* b : E().GetWorld().Live<Game::Scripts::Play::MineIdle::Blocks>()) {
            const Vector3 at = b->GetTransform().Position();
            if (b->isKilled || b->isClone || at.y > 0.6f) continue;
            if (!block || glm::distance(at, from) < glm::distance(block->GetTransform().Position(), from)) block = b;
        }
        return block;
    }
    void StepTo(Vector3 at) {
        player->GetTransform().SetPosition({at.x, player->GetTransform().Position().y, at.z});
    }
    engine::Component* player = nullptr;
};

TEST_F(ShippedBlockTest, ABlockKilledBesideTheCharacterFallsIntoItsHole) {
    using Game::Scripts::Play::MineIdle::Blocks;
    Blocks* block = NearestLowBlock();
    ASSERT_NE(block, nullptr);
    // The character steps to 2 units in front of it, as the blades reach it.
    const Vector3 at = block->GetTransform().Position();
    StepTo(at - Vector3(0, 0, 2));
    Frames(2);
    const engine::Ref<Blocks> dying(block);
    block->Kill();
    Vector3 last = at;
    for (int frame = 0; frame < 120 && dying; ++frame) {
        last = dying->GetTransform().Position();
        Frames(1);
    }
    ASSERT_FALSE(dying) << "still lying at (" << last.x << ", " << last.y << ", " << last.z << ") after 2 s";
    const Vector3 hole = player->GetTransform().Position();
    EXPECT_LT(glm::distance(Vector2(last.x, last.z), Vector2(hole.x, hole.z)), 1.2f) << "it fell in away from the hole";
}

}  // namespace
