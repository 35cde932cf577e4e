/*
 * Checks how a unit loses health when a damage dealer hits it, and in what order its two events
 * fire. The fixture appends each damage and death call to one list together with the HP at that
 * moment, so a test can compare order and values at once. Several tests call TakeHitFrom directly,
 * one moves colliders so that physics makes the contact, and one binds the death response in
 * template data.
 */
#include <gmock/gmock.h>

#include "core/ui/unit_health.h"
#include "support/test_engine.h"

using VantorGame::EventBroadcastSystem::Types::Void;
using VantorGame::UIElements::DamageDealer;
using VantorGame::UIElements::UnitHealth;

namespace {

class UnitHealthTest : public testing::Test {
protected:
    UnitHealthTest() : env("core") {
        engine = &env.Start();
        unit = engine->GetWorld().CreateObject("Unit").AddComponent<UnitHealth>();
        unit->HP = 10;
        // HP is read when the event fires, so "damage 4" after a hit of 6 on 10 shows that the
        // subtraction comes before the event.
        unit->damageEvent.AddListener(
            [this](Void) { calls.push_back("damage " + std::to_string(int(unit->HP))); });
        unit->deathEvent.AddListener(
            [this](Void) { calls.push_back("death " + std::to_string(int(unit->HP))); });
    }
    engine::SceneObject& Dealer(float amount) {
        engine::SceneObject& o = engine->GetWorld().CreateObject("Dealer");
        o.AddComponent<DamageDealer>()->damageAmount = amount;
        return o;
    }
    sinkhole::test::TestEngine env;
    engine::Engine* engine = nullptr;
    UnitHealth* unit = nullptr;
    std::vector<std::string> calls;
};

TEST_F(UnitHealthTest, DamageThenDeathAndDeathAgain) {
    engine::SceneObject& dealer = Dealer(6);
    unit->TakeHitFrom(dealer);
    EXPECT_THAT(calls, testing::ElementsAre("damage 4"));
    // 4 - 6 leaves -2: HP is not held at zero, and death follows the damage event of the same hit.
    unit->TakeHitFrom(dealer);
    EXPECT_THAT(calls, testing::ElementsAre("damage 4", "damage -2", "death -2"));
    // A unit already at -2 takes the full hit again, down to -8, and adds one more damage and one
    // more death call, 3 + 2 = 5.
    unit->TakeHitFrom(dealer);
    EXPECT_EQ(calls.size(), 5u) << "no guard against dying again";
    EXPECT_EQ(unit->HP, -8);
}

TEST_F(UnitHealthTest, AHealingDamageResponsePreventsTheDeath) {
    // This listener runs after the fixture's, which has already noted 10 - 50 = -40. The death
    // check comes after the damage event, so it sees the 1 set here.
    unit->damageEvent.AddListener([this](Void) { unit->HP = 1; });
    unit->TakeHitFrom(Dealer(50));
    EXPECT_THAT(calls, testing::ElementsAre("damage -40"));
    EXPECT_EQ(unit->HP, 1);
}

TEST_F(UnitHealthTest, DealerOnAnAncestorCountsAndOthersDoNothing) {
    engine::SceneObject& parent = Dealer(3);
    engine::SceneObject& child = engine->GetWorld().CreateObject("Blade");
    // The blade carries no DamageDealer itself; the one on its parent is found and takes 3 from
    // 10.
    child.GetTransform().SetParent(&parent.GetTransform());
    unit->TakeHitFrom(child);
    EXPECT_EQ(unit->HP, 7);
    // With no dealer on the object or above it, neither the HP nor the list of calls changes.
    unit->TakeHitFrom(engine->GetWorld().CreateObject("Harmless"));
    EXPECT_EQ(unit->HP, 7);
    EXPECT_EQ(calls.size(), 1u);
    unit->TakeHitFrom(Dealer(-5));
    EXPECT_EQ(unit->HP, 12) << "a negative amount heals";
}

TEST_F(UnitHealthTest, ResetAtTheFirstFrame) {
    // The first step replaces the fixture's 10 with 100.
    unit->resetHP = true;
    engine->Step(1.0f / 60);
    EXPECT_EQ(unit->HP, 100);
}

// Through real contacts: a dealer falls through the unit's trigger twice.
TEST_F(UnitHealthTest, TriggerContactsHit) {
    unit->Owner().AddComponent<engine::BoxCollider>()->SetTrigger(true);
    engine::SceneObject& dealer = Dealer(6);
    dealer.AddComponent<engine::SphereCollider>();
    auto* body = dealer.AddComponent<engine::Rigidbody>();
    // A kinematic body is not pulled by gravity, so the dealer moves only when the test sets its
    // position.
    body->SetKinematic(true);
    // The dealer is moved away before the first frame, so the two shapes start apart and the empty
    // list below is meaningful.
    dealer.GetTransform().SetPosition({0, 5, 0});
    engine->RunFrames(2);
    EXPECT_TRUE(calls.empty());
    dealer.GetTransform().SetPosition({0, 0, 0});
    // Two frames in contact still give one hit, because a hit comes from entering the trigger and
    // not from staying in it. The dealer has to leave and return for the second.
    engine->RunFrames(2);
    EXPECT_THAT(calls, testing::ElementsAre("damage 4"));
    dealer.GetTransform().SetPosition({0, 5, 0});
    engine->RunFrames(2);
    dealer.GetTransform().SetPosition({0, 0, 0});
    engine->RunFrames(2);
    EXPECT_THAT(calls, testing::ElementsAre("damage 4", "damage -2", "death -2"));
}

}  // namespace

namespace {

TEST(UnitHealthData, ResponsesBoundInDataRun) {
    sinkhole::test::TestEngine env("core");
    // The death binding names "Unit" inside the template. Checking the instantiated copy shows
    // that the response acts on the copy's own object when 10 - 20 takes it below zero.
    env.Write("Target", R"({"template": {"name": "Target", "children": [
        {"name": "Unit", "components": [{"type": "UnitHealth", "HP": 10,
            "deathEvent": [{"target": "Unit", "method": "SetActive", "argument": false}]}]},
        {"name": "Spike", "components": [{"type": "DamageDealer", "damageAmount": 20}]}]}})");
    engine::Engine& e = env.Start();
    auto* stored = e.GetAssets().Load<engine::Template>("Target").ValueOr(nullptr);
    ASSERT_TRUE(stored);
    engine::SceneObject& target = e.GetWorld().Instantiate(stored->Root());
    auto* unit = target.GetTransform().Find("Unit")->Owner().GetComponent<UnitHealth>();
    unit->TakeHitFrom(target.GetTransform().Find("Spike")->Owner());
    EXPECT_EQ(unit->HP, -10);
    EXPECT_FALSE(unit->Owner().ActiveSelf());
}

}  // namespace
