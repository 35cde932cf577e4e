/*
 * Runs small scenes through real frames to pin down what a block does from its first hit to its
 * removal: losing health, turning into a falling body, shrinking, sometimes leaving a fragment,
 * and ending in the Destroyer volume. BlocksTest writes its scene as JSON text and then looks
 * objects up by path, so the names in Launch and in the tests must agree. Waiting times are tied
 * to the blocks' own delays, and random outcomes are seeded or retried. BlockCountTest checks, on
 * the area chain, which count a death lowers and where the knock-back points.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "economy/money/money_controller.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "mining/blocks.h"
#include "mining/stack_parent.h"
#include "mining_fixture.h"
#include "support/game_test.h"

using namespace sinkhole::test;
using engine::Vector3;
using Game::Scripts::Play::MineIdle::Blocks;
using Game::Scripts::Play::MineIdle::Ground;
using Game::Scripts::Play::MineIdle::StackParent;
// The fixture of the area chain has a member named Blocks.
using GameBlock = Game::Scripts::Play::MineIdle::Blocks;

namespace {

// One area that has never been current (its deaths count on the area itself),
// loose blocks at x = 0, 2, 4, ..., a stack of three authored out of height
// order (the middle block carries a decoration), a pair at one height, a trigger tagged "Player"
// under the loose blocks and the "Destroyer" volume far below, with the pool,
// its texts and the wallet.
class BlocksTest : public GameTest {
protected:
    BlocksTest() : GameTest("blocks") {
        env.Write("project", R"({"tags": ["Player", "Destroyer"], "layers": ["Default", "Untouched"],
            "scenes": ["Scenes/Test"], "physics": {"ignore": [["Untouched", "Untouched"]]}})");
        env.Write("Effects/Text", R"({"template": {"name": "Text", "components": [{"type": "WorldText"}]}})");
    }
    // Doubled braces are fmt's escape for a literal brace. `children` goes in as raw JSON, so it
    // has to be a valid list body; empty gives an empty array.
    static std::string Block(const std::string& name, Vector3 at, const std::string& children = "") {
        return fmt::format(R"({{"name": "{}", "position": [{}, {}, {}], "components": [
            {{"type": "BoxCollider", "isTrigger": true}},
            {{"type": "Blocks", "relatedGround": "Area", "moneyAmount": 15}}], "children": [{}]}})",
                           name, at.x, at.y, at.z, children);
    }
    void Launch(int loose = 1) {
        std::string blocks;
        // The separator may trail each loose block because the stack always follows in the same
        // array, so a count of 0 would still give valid JSON.
        for (int i = 0; i < loose; ++i) blocks += Block(fmt::format("B{}", i), Vector3(2.0f * i, 0.5f, 0)) + ", ";
        Start(R"([
            {"name": "Pool", "components": [{"type": "Game::Scripts::Play::MineIdle::PoolManager", "poolItems": [
                {"name": "Text", "itemTemplate": "Effects/Text", "amount": 2}]}]},
            {"name": "Effects", "components": [{"type": "Game::Scripts::Play::MineIdle::ParticleManager"}]},
            {"name": "Wallet", "components": [{"type": "Game::Scripts::Play::MineIdle::MoneyController"}]},
            {"name": "Other", "tag": "Player", "position": [0, -3, 0],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [400, 1, 4]}]},
            {"name": "Destroyer", "tag": "Destroyer", "position": [0, -12, 0],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [400, 2, 400]}]},
            {"name": "Area", "components": [{"type": "Ground"}], "children": [)" +
              blocks + R"(
              {"name": "Stack", "position": [-10, 0, 0], "components": [{"type": "StackParent"}], "children": [)" +
              Block("Mid", Vector3(0, 1.5f, 0), R"({"name": "Cap", "position": [0, 0.5, 0]})") + ", " +
              Block("Low", Vector3(0, 0.5f, 0)) + ", " + Block("Top", Vector3(0, 2.5f, 0)) + R"(]},
              {"name": "Pair", "position": [-14, 0, 0], "components": [{"type": "StackParent"}], "children": [)" +
              Block("A", Vector3(0, 0.5f, 0)) + ", " + Block("B", Vector3(0, 0.5f, 0)) + "]}]}]");
        Frames(1);
    }
    // The path is relative to the area and must name a living block, since the lookup is
    // dereferenced without a check.
    Blocks& B(const std::string& path) { return *Get<Blocks>("Area/" + path); }
    Ground& Area() { return *Get<Ground>("Area"); }
    std::vector<Blocks*> Fragments() {
        std::vector<Blocks*> out;
        for (Blocks* b : E().GetWorld().FindAll<Blocks>())
            if (b->isClone) out.push_back(b);
        return out;
    }
    // Relies on FindAll leaving out the texts that wait in the pool: the pool is set up with two,
    // yet the tests expect an empty list before a reward is shown.
    std::vector<engine::WorldText*> ShownTexts() {
        std::vector<engine::WorldText*> out;
        for (engine::WorldText* t : E().GetWorld().FindAll<engine::WorldText>()) out.push_back(t);
        return out;
    }
};

// One row: the hits in order, then the health and the killed flag expected after the last of them.
struct Hits {
    std::vector<float> powers;
    float health;
    bool killed;
};
class BlockDamage : public BlocksTest, public testing::WithParamInterface<Hits> {};

TEST_P(BlockDamage, HealthTwoIsWornDownAndAHitAtLeastAsLargeKillsWithAPulseForEveryHit) {
    Launch();
    Blocks& block = B("B0");
    EXPECT_EQ(block.health, 2);
    Seconds(0.15);  // the feedback manager sends its first pulse 0.1 s into the run
    for (float power : GetParam().powers) {
        block.GetDamage(power);
        Seconds(0.15);  // past the feedback manager's rate limit
    }
    EXPECT_FLOAT_EQ(block.health, GetParam().health);
    EXPECT_EQ(block.isKilled, GetParam().killed);
    // Also the hits on a dead block ask for their pulse.
    EXPECT_EQ(haptics->PulseCount(engine::HapticKind::MediumImpact), GetParam().powers.size());
}
// From a health of 2, hits of 1 and 1 leave 0 and kill, while 1.5 leaves 0.5 and does not. A hit
// of 7 ends at 0, not -5, and the hits of 1 and 9 after a deadly 2 change nothing but the pulse
// count, which is 3.
INSTANTIATE_TEST_SUITE_P(Hits, BlockDamage,
                         testing::Values(Hits{{1, 1}, 0, true}, Hits{{2}, 0, true}, Hits{{1.5f}, 0.5f, false},
                                         Hits{{7}, 0, true}, Hits{{2, 1, 9}, 0, true}, Hits{{0.5f, 0.5f}, 1, false}));

TEST_F(BlocksTest, ADeathMakesASolidFallingBodyOnTheDeadLayerThatShrinksAndCounts) {
    Launch();
    Blocks& block = B("B0");
    ASSERT_EQ(Area().Score(), 6);  // three stacked, a pair, one loose
    ASSERT_NE(block.OwnCollider(), nullptr);
    EXPECT_TRUE(block.OwnCollider()->IsTrigger());
    // The body is made by the death, not authored, so its absence here gives the check after the
    // hit its meaning.
    EXPECT_EQ(block.GetComponent<engine::Rigidbody>(), nullptr);

    block.GetDamage(2);
    EXPECT_EQ(block.Owner().Layer(), E().GetWorld().Names().LayerIndex("Untouched"));
    EXPECT_FALSE(block.OwnCollider()->IsTrigger());
    EXPECT_NE(block.GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_EQ(Area().Score(), 5);  // the area was never current: its own count
    const float y = block.GetTransform().Position().y;
    Seconds(0.35);
    // One shrink divides the scale by 1.3, from 1 to about 0.769, and is over within 0.35 s.
    EXPECT_NEAR(block.GetTransform().LocalScale().x, 1 / 1.3f, 1e-5f);
    Seconds(1);
    EXPECT_LT(block.GetTransform().Position().y, y);
}

TEST_F(BlocksTest, HalfOfTheShrunkenBlocksLeaveAFragmentThatIsBornDeadAndNeverCounts) {
    engine::random::Seed(7);
    Launch(40);
    for (int i = 0; i < 40; ++i) B(fmt::format("B{}", i)).GetDamage(2);
    // The area starts with 40 loose blocks, 3 stacked and 2 paired, 45 in all; the 40 deaths leave
    // 5, and fragments must not lower that further.
    const int left = Area().Score();
    Seconds(0.35);
    const auto fragments = Fragments();
    // With a chance of one half, 40 deaths give about 20 fragments; 9 to 31 are accepted, so the
    // test does not hang on the exact sequence of the seed.
    EXPECT_GT(fragments.size(), 8u);
    EXPECT_LT(fragments.size(), 32u);
    for (Blocks* f : fragments) {
        EXPECT_TRUE(f->isKilled);
        // 1.69 is 1.3 squared: a fragment is one shrink step smaller than the block it came from,
        // about 0.592 of the full size.
        EXPECT_NEAR(f->GetTransform().LocalScale().x, 1 / 1.69f, 1e-5f);
        EXPECT_EQ(f->Owner().Layer(), E().GetWorld().Names().LayerIndex("Untouched"));
        EXPECT_FALSE(f->GetComponent<engine::BoxCollider>()->IsTrigger());
        EXPECT_NE(f->GetComponent<engine::Rigidbody>(), nullptr);
        // A fragment does have a BoxCollider, as checked above, but OwnCollider stays null on it,
        // so code that handles blocks in general must allow for null.
        EXPECT_EQ(f->OwnCollider(), nullptr);
        EXPECT_EQ(f->GetTransform().Parent(), &Area().GetTransform());
        f->GetDamage(5);  // takes no damage: no death, no count
    }
    // Longer than the 0.35 s in which the blocks shrank and left their fragments, so a second
    // generation would have shown up by now.
    Seconds(0.5);
    EXPECT_EQ(Fragments().size(), fragments.size());  // fragments make no fragments
    EXPECT_EQ(Area().Score(), left);
}

TEST_F(BlocksTest, ABlockDestroyedDuringItsShrinkLeavesNoFragment) {
    engine::random::Seed(7);
    Launch(20);
    for (int i = 0; i < 20; ++i) {
        Blocks& b = B(fmt::format("B{}", i));
        b.GetDamage(2);
        // Destroyed right after the hit, before any frame has run. If the shrink still left
        // fragments half of the time, twenty blocks would yield none only about once in a million
        // runs.
        E().GetWorld().Destroy(b.Owner());
    }
    Seconds(0.5);
    EXPECT_TRUE(Fragments().empty());
}

TEST_F(BlocksTest, ABlockWithoutItsAreaIsReportedAtItsFirstFrameAndStillDies) {
    // The capture has to exist before the scene starts, because the message comes with the first
    // frame.
    engine::log::Capture log;
    Start(R"([{"name": "Lost", "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "Blocks"}]}])");
    Frames(1);
    EXPECT_TRUE(log.Contains("block 'Lost' has no relatedGround"));
    Blocks& block = *Get<Blocks>("Lost");
    block.GetDamage(2);
    EXPECT_TRUE(block.isKilled);
    // Runs past the end of the shrink, so the later steps of a death are also taken without an
    // area.
    Seconds(0.5);
}

TEST_F(BlocksTest, TheDestroyerShowsTheRewardAndRemovesTheBlockWhileOtherTriggersAreIgnored) {
    Launch();
    const int balance = Game::Scripts::Play::MineIdle::MoneyController::Instance()->MoneyAmount();
    Blocks& block = B("B0");
    block.GetDamage(2);
    // The Ref turns false once the block is destroyed, which the loops below test; the plain
    // reference must not be used after that.
    const engine::Ref<Blocks> falling(&block);
    // Through the trigger tagged "Player" at y = -3: untouched.
    while (falling && falling->GetTransform().Position().y > -5) Frames(1);
    ASSERT_TRUE(falling);
    EXPECT_TRUE(falling->OwnCollider()->Enabled());
    EXPECT_TRUE(ShownTexts().empty());
    // The frame limit turns a block that never reaches the Destroyer into a failed check instead
    // of an endless loop.
    for (int i = 0; falling && i < 200; ++i) Frames(1);
    EXPECT_FALSE(falling);
    const auto texts = ShownTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "+15xp");
    // The text names the block's moneyAmount of 15, but reaching the Destroyer pays nothing into
    // the wallet.
    EXPECT_EQ(Game::Scripts::Play::MineIdle::MoneyController::Instance()->MoneyAmount(), balance);
}

TEST_F(BlocksTest, AFragmentInTheDestroyerGoesWithoutAText) {
    // Seeds until the first death leaves a fragment.
    for (std::uint64_t seed = 1;; ++seed) {
        engine::random::Seed(seed);
        // Each seed starts the scene afresh, so references to blocks are taken only after the loop
        // has ended.
        Launch();
        B("B0").GetDamage(2);
        Seconds(0.35);
        if (!Fragments().empty()) break;
        ASSERT_LT(seed, 40u);
    }
    const engine::Ref<Blocks> fragment(Fragments()[0]);
    const engine::Ref<Blocks> block(&B("B0"));
    ASSERT_FALSE(block->isClone);
    // The fragment starts at rest where the block was and falls in first; the
    // block follows: one text in all, the block's.
    int texts = 0;
    for (int i = 0; (fragment || block) && i < 300; ++i) {
        Frames(1);
        // Read after the frame has run, so the frame in which the block disappears is still
        // counted before the loop condition ends the loop. The maximum is kept, so a text that
        // goes away again would not lower the result.
        if (!fragment) texts = std::max(texts, static_cast<int>(ShownTexts().size()));
        if (!fragment && block) {
            EXPECT_EQ(ShownTexts().size(), 0u);
        }
    }
    EXPECT_FALSE(fragment);
    EXPECT_FALSE(block);
    EXPECT_EQ(texts, 1);
}

TEST_F(BlocksTest, ThreeStackedMinusTheLowestSettleIntoSlotsZeroAndOneAfterTheDelay) {
    Launch();
    StackParent& stack = *Get<StackParent>("Area/Stack");
    // Authored as Mid, Low, Top, but listed by height: 0.5, 1.5, 2.5. The slots in `positions`
    // follow the same order.
    ASSERT_EQ(stack.blocksList.size(), 3u);
    EXPECT_EQ(&stack.blocksList[0]->Owner(), Find("Area/Stack/Low"));
    EXPECT_EQ(&stack.blocksList[1]->Owner(), Find("Area/Stack/Mid"));
    EXPECT_EQ(&stack.blocksList[2]->Owner(), Find("Area/Stack/Top"));
    // Equal heights keep the child order.
    StackParent& pair = *Get<StackParent>("Area/Pair");
    ASSERT_EQ(pair.blocksList.size(), 2u);
    EXPECT_EQ(&pair.blocksList[0]->Owner(), Find("Area/Pair/A"));
    EXPECT_EQ(&pair.blocksList[1]->Owner(), Find("Area/Pair/B"));
    ASSERT_EQ(stack.positions.size(), 3u);
    EXPECT_EQ(stack.positions[0].y, 0.5f);
    EXPECT_EQ(stack.positions[2].y, 2.5f);
    Blocks& mid = B("Stack/Mid");
    Blocks& top = B("Stack/Top");
    engine::SceneObject& cap = *Find("Area/Stack/Mid/Cap");
    EXPECT_EQ(top.Stack(), &stack);

    B("Stack/Low").GetDamage(2);
    EXPECT_EQ(stack.blocksList.size(), 2u);
    EXPECT_EQ(stack.positions.size(), 3u);  // never shortened
    // The decoration of the new lowest block leaves it and drops by the gap at once.
    EXPECT_EQ(cap.GetTransform().Parent(), nullptr);
    // Still inside the delay: both blocks stand at their old heights while the decoration, which
    // began at 1.5 + 0.5 = 2, is already falling.
    Seconds(0.18);
    EXPECT_FLOAT_EQ(mid.GetTransform().LocalPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(top.GetTransform().LocalPosition().y, 2.5f);
    EXPECT_LT(cap.GetTransform().Position().y, 2.0f);
    // About 0.48 s after the death the blocks are between two slots, which shows that they glide
    // and do not jump.
    Seconds(0.3);
    EXPECT_LT(mid.GetTransform().LocalPosition().y, 1.5f);
    EXPECT_GT(mid.GetTransform().LocalPosition().y, 0.5f);
    Seconds(0.25);
    // Each block has moved down one slot, Mid from 1.5 to 0.5 and Top from 2.5 to 1.5; the
    // decoration fell by the same gap of 1, from 2 to 1.
    EXPECT_FLOAT_EQ(mid.GetTransform().LocalPosition().y, 0.5f);
    EXPECT_FLOAT_EQ(top.GetTransform().LocalPosition().y, 1.5f);
    EXPECT_FLOAT_EQ(cap.GetTransform().Position().y, 1.0f);
}

// The area chain: deaths on the current area count on the controller, deaths on
// the area prepared behind it on that area, and the knock-back sends a block
// toward the player.
class BlockCountTest : public mining_testing::MiningTest {
protected:
    void SetUp() override {
        WriteData({.blocks = 3, .realBlocks = true});
        Launch();
        // Leaves time for the current area to be counted and the next one to be prepared; the
        // tests dereference both without a check.
        Seconds(1);
    }
    static std::vector<GameBlock*> Of(Ground& area) { return area.Owner().GetComponentsInChildren<GameBlock>(); }
};

TEST_F(BlockCountTest, AKillOnTheAreaBehindLowersItsOwnCountAndTheCurrentAreasLastShowsThePad) {
    Ground& current = *Controller().CurrentGround();
    Ground& next = *Controller().NewGround();
    ASSERT_EQ(Controller().ScoreAmount(), 3);
    ASSERT_EQ(next.Score(), 3);
    Of(next)[0]->GetDamage(2);
    EXPECT_EQ(next.Score(), 2);
    EXPECT_EQ(Controller().ScoreAmount(), 3);
    for (GameBlock* b : Of(current)) b->GetDamage(2);
    EXPECT_EQ(Controller().ScoreAmount(), 0);
    EXPECT_TRUE(PadShown(current));
}

TEST_F(BlockCountTest, TheKnockBackSendsTheBlockTowardThePlayerAndUp) {
    GameBlock& block = *Of(*Controller().CurrentGround())[0];
    // Taken before the hit, while the block is still in place. It points from the player to the
    // block, so the expected velocity has the opposite sign: a d.x of 0.6 would call for -9.
    const Vector3 d = glm::normalize(block.GetTransform().Position() - Character().Position());
    block.GetDamage(2);
    Frames(1);
    const Vector3 v = block.GetComponent<engine::Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, -15 * d.x, 0.2f);
    EXPECT_NEAR(v.z, -15 * d.z, 0.2f);
    EXPECT_GT(v.y, 3.0f);
}

}  // namespace
