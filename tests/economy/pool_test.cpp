/*
 * Drives an object pool, the floating texts that borrow from it and a wallet inside a small scene
 * written as JSON for each test. The main fixture writes the project and template files first,
 * then starts the scene and runs a frame before it looks up the pool manager, because the managers
 * exist as components of that scene. From there the tests take objects out and give them back,
 * directly or through the particle manager, and compare the length of the pool's waiting list with
 * what it was at the start.
 */
#include <gtest/gtest.h>

#include "economy/money/money_controller.h"
#include "economy/pool/particle_manager.h"
#include "economy/pool/pool_manager.h"
#include "engine/render/render.h"
#include "support/game_test.h"

using namespace sinkhole::test;
using Game::Scripts::Play::MineIdle::MoneyController;
using Game::Scripts::Play::MineIdle::ParticleManager;
using Game::Scripts::Play::MineIdle::PoolManager;

namespace {

// A "Text" pool of three WorldText copies (its template tagged "Player", so the
// re-tag at start shows), a second "Text" item that must never be used, a
// camera and the two managers.
class PoolTest : public GameTest {
protected:
    PoolTest() : GameTest("pool") {
        env.Write("project", R"({"tags": ["Player", "MainCamera"], "scenes": ["Scenes/Test"]})");
        // Green is 0.5 rather than 1 so that a test can tell the template's colour survives when a
        // text is handed out with its alpha set.
        env.Write("Effects/Text", R"({"template": {"name": "Text", "tag": "Player",
            "components": [{"type": "WorldText", "colour": [1, 0.5, 0.25, 1]}]}})");
        env.Write("Effects/Other", R"({"template": {"name": "Other"}})");
    }
    void SetUp() override {
        Start(R"([
            {"name": "Camera", "tag": "MainCamera", "rotation": [30, 45, 0], "components": [{"type": "Camera"}]},
            {"name": "Pool", "components": [{"type": "Game::Scripts::Play::MineIdle::PoolManager", "poolItems": [
                {"name": "Text", "itemTemplate": "Effects/Text", "amount": 3},
                {"name": "Text", "itemTemplate": "Effects/Other", "amount": 2}]}]},
            {"name": "Effects", "components": [{"type": "Game::Scripts::Play::MineIdle::ParticleManager"}]},
            {"name": "Wallet", "components": [{"type": "Game::Scripts::Play::MineIdle::MoneyController"}]},
            {"name": "Block", "position": [2, 1, -4]}])");
        Frames(1);
        pool = PoolManager::Instance();
    }
    // Copies waiting in one item, not counting those handed out. It goes by index because two
    // items share the name "Text".
    std::size_t Pooled(int item = 0) { return pool->poolItems[static_cast<std::size_t>(item)].stacks.size(); }

    PoolManager* pool = nullptr;
};

TEST_F(PoolTest, HandsOutInReverseCreationOrderGrowsWhenEmptyAndKeepsWhatComesBack) {
    ASSERT_EQ(Pooled(), 3u);
    // A copy of the list, since Pop shortens the original; it keeps the creation order for the
    // comparisons below.
    const std::vector<engine::Ref<engine::SceneObject>> made = pool->poolItems[0].stacks;
    for (const auto& copy : made) {
        EXPECT_FALSE(copy->ActiveSelf());
        EXPECT_EQ(copy->Tag(), "Untagged");
        EXPECT_EQ(copy->GetTransform().Parent(), &Find("Pool")->GetTransform());
    }
    std::vector<engine::SceneObject*> out;
    // Three pops take from the back of the list, made[2] down to made[0]; the fourth finds it
    // empty and must create an object.
    for (int i = 0; i < 4; ++i) out.push_back(pool->Pop("Text"));
    EXPECT_EQ(out[0], made[2].Get());
    EXPECT_EQ(out[1], made[1].Get());
    EXPECT_EQ(out[2], made[0].Get());
    ASSERT_NE(out[3], nullptr);
    EXPECT_EQ(out[3]->Tag(), "Player");  // a grown copy keeps the template's tag
    EXPECT_EQ(out[3]->Name(), "Text");   // and comes from the first item of the name
    for (auto* o : out) EXPECT_TRUE(o->ActiveSelf());
    EXPECT_EQ(Pooled(1), 2u);
    // The grown copy goes back with the other three, so the item ends with 4 although its amount
    // is 3.
    for (auto* o : out) pool->Push("Text", *o);
    EXPECT_EQ(Pooled(), 4u);
    EXPECT_EQ(Pooled(1), 2u);
    for (auto* o : out) EXPECT_FALSE(o->ActiveSelf());
}

TEST_F(PoolTest, PushingTwiceKeepsOneAndUnknownNamesChangeNothing) {
    engine::SceneObject* o = pool->Pop("Text");
    o->GetTransform().SetParent(&Find("Block")->GetTransform());
    pool->Push("Text", *o);
    // One pop leaves 2; two pushes of the same object must give 3, not 4, or two later pops could
    // hand out one object twice.
    pool->Push("Text", *o);
    EXPECT_EQ(Pooled(), 3u);
    EXPECT_EQ(pool->Pop("Nothing"), nullptr);
    engine::SceneObject* block = Find("Block");
    pool->Push("Nothing", *block);
    EXPECT_TRUE(block->ActiveSelf());
    EXPECT_EQ(block->GetTransform().Parent(), nullptr);
}

TEST_F(PoolTest, AFloatingTextRisesFadesFacesTheCameraAndGoesBack) {
    engine::Transform& at = Find("Block")->GetTransform();
    ParticleManager::Instance()->CreateText(at, "+15xp");
    ASSERT_EQ(Pooled(), 2u);
    engine::SceneObject* text = nullptr;
    // One text is on show, so the loop ends on its owner; with several it would keep the last one
    // met.
    for (engine::WorldText* label : E().GetWorld().Live<engine::WorldText>()) text = &label->Owner();
    ASSERT_NE(text, nullptr);
    auto* label = text->GetComponent<engine::WorldText>();
    EXPECT_EQ(label->text, "+15xp");
    EXPECT_FLOAT_EQ(label->colour.a, 1);
    EXPECT_FLOAT_EQ(label->colour.g, 0.5f);
    EXPECT_FLOAT_EQ(text->GetTransform().LocalScale().x, ParticleManager::kTextScale);
    EXPECT_NEAR(glm::distance(text->GetTransform().Position(), at.Position()), 0, 1e-5);
    const engine::Quaternion cam = Find("Camera")->GetTransform().Rotation();
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::abs(glm::dot(text->GetTransform().Rotation(), cam)), 1, 1e-5);
    // At 0.72 s the text has risen 3 units and is transparent but still out; by 0.82 s it is back
    // in the pool.
    Seconds(0.72);
    EXPECT_NEAR(text->GetTransform().Position().y, at.Position().y + 3, 1e-4);
    EXPECT_FLOAT_EQ(label->colour.a, 0);
    EXPECT_TRUE(text->ActiveSelf());
    Seconds(0.1);
    EXPECT_FALSE(text->ActiveSelf());
    EXPECT_EQ(text->GetTransform().Parent(), &Find("Pool")->GetTransform());
    EXPECT_EQ(Pooled(), 3u);
}

TEST_F(PoolTest, AReusedTextStartsOpaque) {
    engine::Transform& at = Find("Block")->GetTransform();
    for (int i = 0; i < 3; ++i) ParticleManager::Instance()->CreateText(at, "a");
    Seconds(0.9);
    ASSERT_EQ(Pooled(), 3u);
    // The back of the list is what the next Pop hands out, so this is the copy that "b" will use.
    engine::SceneObject* next = pool->poolItems[0].stacks.back().Get();
    EXPECT_FLOAT_EQ(next->GetComponent<engine::WorldText>()->colour.a, 0);
    ParticleManager::Instance()->CreateText(at, "b");
    EXPECT_FLOAT_EQ(next->GetComponent<engine::WorldText>()->colour.a, 1);
    EXPECT_EQ(next->GetComponent<engine::WorldText>()->text, "b");
}

TEST_F(PoolTest, ATextWhoseObjectWasDestroyedIsNotReturned) {
    ParticleManager::Instance()->CreateText(Find("Block")->GetTransform(), "a");
    engine::SceneObject* text = nullptr;
    for (engine::WorldText* label : E().GetWorld().Live<engine::WorldText>()) text = &label->Owner();
    ASSERT_NE(text, nullptr);
    E().GetWorld().DestroyImmediate(*text);
    // Runs past the moment of return. The list must stay at 2, as a destroyed object in it would
    // be handed out later.
    Seconds(0.9);
    EXPECT_EQ(Pooled(), 2u);
}

TEST_F(PoolTest, TheWalletReads3000WhateverIsCreditedOrSpent) {
    auto* wallet = MoneyController::Instance();
    EXPECT_EQ(wallet->MoneyAmount(), 3000);
    // Credits 100 times 15, or 1500, and then spends 500: a running balance would read 4000.
    for (int i = 0; i < 100; ++i) wallet->IncreaseMonneyAmount(15);
    wallet->DecreaseMoneyAmount(500);
    wallet->OnIncreaseRevenueFactor();
    EXPECT_EQ(wallet->MoneyAmount(), 3000);
    EXPECT_EQ(wallet->passingIncomeFactor, 1);
}

// A scene without a "Text" pool: the texts are skipped, with one warning.
class PoolWithoutText : public GameTest {
protected:
    PoolWithoutText() : GameTest("pool") {}
};

TEST_F(PoolWithoutText, SkipsTheTextAndWarnsOnce) {
    Start(R"([{"name": "Block"}, {"name": "Pool", "components": [{"type": "Game::Scripts::Play::MineIdle::PoolManager"}]}])");
    Frames(1);
    engine::log::Capture log;
    for (int i = 0; i < 3; ++i) ParticleManager::Instance()->CreateText(Find("Block")->GetTransform(), "+1xp");
    EXPECT_EQ(log.Texts("economy").size(), 1u);
    EXPECT_TRUE(log.Contains("no pool named \"Text\""));
    EXPECT_TRUE(E().GetWorld().Live<engine::WorldText>().Empty());
}

}  // namespace
