// Contact reports: trigger enter and exit once per pair, collision enter, who
// receives them, which pairs report at all, layers, and colliders that leave the
// world while touching.
#include <gmock/gmock.h>

#include "engine/physics/physics_fixture.h"

using engine::Vector3;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using sinkhole::test::PhysicsTest;

namespace {

class ContactsTest : public PhysicsTest {};

struct SweepCase {
    const char* name;
    bool sweeperIsTrigger;
    bool boxesAreTriggers;
    bool byMovePosition;  // else by writing the transform, as a tween does
    float stride = 0.1f;  // per step; the boxes are 1 wide, 2 apart, the sweeper 0.5 wide
};

class SweepTest : public ContactsTest, public testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, KinematicVolumeSweptThroughARowOfStaticTriggersReportsEachEnterAndExitOnce) {
    const SweepCase& c = GetParam();
    constexpr int kBoxes = 10;
    for (int i = 0; i < kBoxes; ++i) {
        auto& box = Object("Box" + std::to_string(i), {2.0f * static_cast<float>(i), 0, 0});
        Box(box, {1, 1, 1}, c.boxesAreTriggers);
        Record(box);
    }
    auto& sweeper = Object("Sweeper", {-2, 0, 0});
    Sphere(sweeper, 0.25f, c.sweeperIsTrigger);
    auto& body = Body(sweeper, /*kinematic=*/true);
    Record(sweeper);
    Step();
    const int steps = static_cast<int>(24 / c.stride);
    for (int i = 0; i < steps; ++i) {
        const Vector3 next = sweeper.GetTransform().Position() + Vector3(c.stride, 0, 0);
        if (c.byMovePosition) {
            body.MovePosition(next);
        } else {
            sweeper.GetTransform().SetPosition(next);
        }
        Step();
    }
    std::vector<std::string> expected;
    for (int i = 0; i < kBoxes; ++i) {
        const std::string box = "Box" + std::to_string(i);
        expected.push_back("Sweeper.enter(" + box + ")");
        expected.push_back("Sweeper.exit(" + box + ")");
        EXPECT_THAT(Entries(box + "."), ElementsAre(box + ".enter(Sweeper)", box + ".exit(Sweeper)"));
    }
    EXPECT_THAT(Entries("Sweeper."), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Volumes, SweepTest,
                         testing::Values(SweepCase{"TriggerThroughTriggers", true, true, false},
                                         SweepCase{"TriggerThroughTriggersByMovePosition", true, true, true},
                                         SweepCase{"SolidThroughTriggers", false, true, false},
                                         SweepCase{"TriggerThroughSolids", true, false, true},
                                         // Farther in a step than box and sweeper are wide together.
                                         SweepCase{"FastTriggerThroughTriggers", true, true, false, 1.9f},
                                         SweepCase{"FastTriggerThroughSolidsByMovePosition", true, false,
                                                   true, 1.9f}),
                         sinkhole::test::CaseName());

// A step looks only at what it was told moved: a static trigger moved through
// its parent, after others read it, is still where the next step tests it.
TEST_F(ContactsTest, AStaticTriggerMovedThroughItsParentIsPickedUpAtTheNextStep) {
    auto& shelf = Object("Shelf");
    auto& zone = Object("Zone");
    zone.GetTransform().SetParent(&shelf.GetTransform(), false);
    Box(zone, {1, 1, 1}, true);
    Record(zone);
    auto& probe = Object("Probe", {5, 0, 0});
    Sphere(probe, 0.2f, true);
    Body(probe, /*kinematic=*/true);
    Step(2);
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(zone.GetTransform().Position(), Vector3(0));  // read, as drawing does
    shelf.GetTransform().SetPosition({2, 0, 0});
    shelf.GetTransform().SetPosition({5, 0, 0});
    Step();
    EXPECT_THAT(journal, ElementsAre("Zone.enter(Probe)"));
    EXPECT_NEAR(zone.GetComponent<engine::BoxCollider>()->BoundsMin().x, 4.5f, 1e-5f);
}

TEST_F(ContactsTest, PairsWithoutARigidBodyOrWithoutATriggerOrDynamicSideNeverReport) {
    // Two static triggers, a static trigger in a static solid, and a kinematic
    // solid inside a static solid: none of them is a pair.
    auto& a = Object("A");
    Box(a, {1, 1, 1}, true);
    Record(a);
    auto& b = Object("B", {0.2f, 0, 0});
    Box(b, {1, 1, 1}, true);
    Record(b);
    auto& c = Object("C", {-0.2f, 0, 0});
    Box(c);
    Record(c);
    auto& k = Object("K", {10, 0, 0});
    Box(k);
    Body(k, /*kinematic=*/true);
    Record(k);
    auto& s = Object("S", {10.2f, 0, 0});
    Box(s);
    Record(s);
    Seconds(0.5f);
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(ContactsTest, ReportsReachTheRigidBodyObjectWhenTheColliderSitsOnAChild) {
    auto& player = Object("Player", {-3, 0, 0});
    auto& body = Body(player, /*kinematic=*/true);
    Record(player);
    auto& foot = Object("Foot");
    foot.GetTransform().SetParent(&player.GetTransform(), /*keepWorld=*/false);
    auto& footCollider = Sphere(foot, 0.3f, /*trigger=*/true);
    Record(foot);
    auto& pad = Object("Pad");
    Box(pad, {1, 1, 1}, true);
    Record(pad);
    Step();
    EXPECT_EQ(footCollider.AttachedRigidbody(), &body);
    player.GetTransform().SetPosition({0, 0, 0});
    Step();
    EXPECT_THAT(journal, UnorderedElementsAre("Foot.enter(Pad)", "Player.enter(Pad)", "Pad.enter(Foot)"));
}

TEST_F(ContactsTest, DisabledComponentsReceiveNothingButTheOthersOnTheObjectDo) {
    auto& zone = Object("Zone");
    Box(zone, {2, 2, 2}, true);
    auto& first = Record(zone);
    Record(zone);
    first.SetEnabled(false);
    auto& probe = Object("Probe");
    Sphere(probe, 0.2f, true);
    Body(probe, true);
    Step();
    EXPECT_THAT(Entries("Zone."), ElementsAre("Zone.enter(Probe)"));
}

TEST_F(ContactsTest, SolidPairReportsCollisionEnterOncePerContactToBothSides) {
    auto& floor = Floor();
    auto& floorCollider = *floor.GetComponent<engine::BoxCollider>();
    auto& floorRecorder = Record(floor);
    auto& crate = Object("Crate", {0, 2, 0});
    Box(crate);
    auto& body = Body(crate);
    auto& crateRecorder = Record(crate);
    Seconds(2);
    EXPECT_THAT(journal, UnorderedElementsAre("Crate.collide(Floor)", "Floor.collide(Crate)"));

    ASSERT_EQ(crateRecorder.collisions.size(), 1u);
    const engine::Collision& hit = crateRecorder.collisions[0];
    EXPECT_EQ(hit.collider, &floorCollider);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_LT(hit.relativeVelocity.y, -4.0f);  // fell 1.5 m
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(hit.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_GT(hit.impulse.y, 0.0f);
    ASSERT_EQ(floorRecorder.collisions.size(), 1u);
    EXPECT_EQ(floorRecorder.collisions[0].rigidbody, &body);
    EXPECT_NEAR(floorRecorder.collisions[0].contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_GT(floorRecorder.collisions[0].relativeVelocity.y, 4.0f);

    // Lifted clear and dropped again: a second contact.
    crate.GetTransform().SetPosition({0, 2, 0});
    Seconds(2);
    EXPECT_EQ(Entries("Crate.collide").size(), 2u);
}

TEST_F(ContactsTest, ALayerChangeStopsAPairAtTheNextStep) {
    physics.SetLayersCollide(1, 0, false);
    Floor();
    auto& crate = Object("Crate", {0, 0.5f, 0});
    Box(crate);
    Body(crate);
    auto& zone = Object("Zone", {5, 0, 0});
    Box(zone, {2, 2, 2}, true);
    Record(zone);
    auto& probe = Object("Probe", {5, 0, 0});
    Sphere(probe, 0.2f, true);
    Body(probe, true);
    Seconds(1);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_THAT(journal, ElementsAre("Zone.enter(Probe)"));

    crate.SetLayer(1);
    probe.SetLayer(1);
    Step();
    EXPECT_THAT(journal, ElementsAre("Zone.enter(Probe)", "Zone.exit(Probe)"));
    Seconds(1);
    EXPECT_LT(crate.GetTransform().Position().y, -1.0f);

    probe.SetLayer(0);
    Step();
    EXPECT_THAT(journal, ElementsAre("Zone.enter(Probe)", "Zone.exit(Probe)", "Zone.enter(Probe)"));
    // Changing the matrix itself works the same way.
    physics.SetLayersCollide(0, 0, false);
    Step();
    EXPECT_EQ(journal.back(), "Zone.exit(Probe)");
    EXPECT_FALSE(physics.LayersCollide(0, 0));
    EXPECT_TRUE(physics.LayersCollide(0, 2));
}

struct LeaveCase {
    const char* name;
    void (*leave)(engine::World& w, engine::SceneObject& zone, engine::SceneObject& probe);
    void (*back)(engine::World& w, engine::SceneObject& zone, engine::SceneObject& probe);
};

class LeaveTest : public ContactsTest, public testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, ALeavingColliderEndsItsPairsSilentlyAndReentersWhenBack) {
    auto& zone = Object("Zone");
    Box(zone, {2, 2, 2}, true);
    Record(zone);
    auto& probe = Object("Probe");
    Sphere(probe, 0.2f, true);
    Body(probe, true);
    Record(probe);
    Step();
    ASSERT_THAT(journal, UnorderedElementsAre("Zone.enter(Probe)", "Probe.enter(Zone)"));
    journal.clear();
    GetParam().leave(world, zone, probe);
    Seconds(0.2f);
    EXPECT_THAT(journal, IsEmpty());
    if (GetParam().back) {
        GetParam().back(world, zone, probe);
        Step();
        EXPECT_THAT(journal, UnorderedElementsAre("Zone.enter(Probe)", "Probe.enter(Zone)"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    testing::Values(
        LeaveCase{"ZoneColliderDisabled",
                  [](engine::World&, engine::SceneObject& z, engine::SceneObject&) {
                      z.GetComponent<engine::Collider>()->SetEnabled(false);
                  },
                  [](engine::World&, engine::SceneObject& z, engine::SceneObject&) {
                      z.GetComponent<engine::Collider>()->SetEnabled(true);
                  }},
        LeaveCase{"ProbeObjectDeactivated",
                  [](engine::World&, engine::SceneObject&, engine::SceneObject& p) { p.SetActive(false); },
                  [](engine::World&, engine::SceneObject&, engine::SceneObject& p) { p.SetActive(true); }},
        LeaveCase{"ZoneDestroyedAtTheEndOfTheFrame",
                  [](engine::World& w, engine::SceneObject& z, engine::SceneObject&) { w.Destroy(z); },
                  nullptr},
        LeaveCase{
            "ProbeDestroyedAtOnce",
            [](engine::World& w, engine::SceneObject&, engine::SceneObject& p) { w.DestroyImmediate(p); },
            nullptr}),
    sinkhole::test::CaseName());

TEST_F(ContactsTest, LosingTheRigidBodyThatMadeAPairReportsItsExit) {
    auto& zone = Object("Zone");
    Box(zone, {2, 2, 2}, true);
    Record(zone);
    auto& probe = Object("Probe");
    Sphere(probe, 0.2f, true);
    auto& body = Body(probe, true);
    Step();
    body.SetEnabled(false);
    Step();
    EXPECT_THAT(journal, ElementsAre("Zone.enter(Probe)", "Zone.exit(Probe)"));
}

// What a dying block does with the blade still in it: the pair goes on.
TEST_F(ContactsTest, ATriggerThatTurnsSolidAndGetsABodyKeepsItsPairWithATriggerAcrossIt) {
    auto& blade = Object("Blade");
    Box(blade, {0.2f, 1, 2}, true);
    Body(blade, true);
    Record(blade);
    auto& block = Object("Block", {0, 0, 0.5f});
    auto& collider = Box(block, {1, 1, 1}, true);
    Record(block);
    Step();
    ASSERT_EQ(journal.size(), 2u);
    collider.SetTrigger(false);
    Body(block).SetUseGravity(false);
    Seconds(0.2f);
    EXPECT_EQ(journal.size(), 2u);
    block.GetTransform().SetPosition({0, 0, 5});
    Step(2);
    EXPECT_THAT(Entries("Block."), ElementsAre("Block.enter(Blade)", "Block.exit(Blade)"));
}

// Reports may change the world: the block falling into the destroyer volume
// disables its collider and destroys itself at the end of the frame.
class SelfDestruct : public engine::Component {
protected:
    void OnTriggerEnter(engine::Collider& other) override {
        if (!other.Owner().CompareTag("Destroyer")) return;
        GetComponent<engine::Collider>()->SetEnabled(false);
        Owner().GetWorld()->Destroy(Owner());
    }
};

TEST_F(ContactsTest, AHookThatDisablesAndDestroysItsObjectEndsThePairWithoutAnExit) {
    auto& destroyer = Object("Destroyer", {0, -3, 0});
    destroyer.SetTag("Destroyer");
    Box(destroyer, {4, 1, 4}, true);
    Record(destroyer);
    auto& block = Object("Block", {0, 0, 0});
    Box(block, {0.5f, 0.5f, 0.5f});
    Body(block);
    block.AddComponent<SelfDestruct>();
    auto& second = Object("Second", {1, 0, 0});
    Box(second, {0.5f, 0.5f, 0.5f});
    Body(second);
    Seconds(2);
    EXPECT_THAT(journal, UnorderedElementsAre("Destroyer.enter(Block)", "Destroyer.enter(Second)",
                                              "Destroyer.exit(Second)"));
    EXPECT_FALSE(world.FindObject("Block"));
}

}  // namespace

namespace {

// The saw ring: blades on a turning hub pass through blocks standing around it.
TEST_F(ContactsTest, BladesTurningOnAHubReportOneEnterAndOneExitPerPassThroughEachBlock) {
    // At 40 and 80 degrees past each blade's start, so no blade starts or ends inside one.
    constexpr int kBlocks = 6;
    for (int i = 0; i < kBlocks; ++i) {
        const float a =
            engine::math::Deg2Rad * (120.0f * static_cast<float>(i / 2) + (i % 2 ? 80.0f : 40.0f));
        auto& block = Object("Block" + std::to_string(i), {3 * std::sin(a), 0, 3 * std::cos(a)});
        Box(block, {0.6f, 0.6f, 0.6f}, true);
        Record(block);
    }
    auto& hub = Object("Hub");
    Body(hub, /*kinematic=*/true);
    for (int k = 0; k < 3; ++k) {
        auto& holder = Object("Holder" + std::to_string(k));
        holder.GetTransform().SetParent(&hub.GetTransform(), false);
        holder.GetTransform().SetLocalEulerAngles({0, 120.0f * static_cast<float>(k), 0});
        auto& blade = Object("Blade" + std::to_string(k));
        blade.GetTransform().SetParent(&holder.GetTransform(), false);
        blade.GetTransform().SetLocalPosition({0, 0, 3});
        Box(blade, {0.1f, 0.4f, 0.8f}, true);
    }
    // Two turns in 3 seconds, by writing the hub's rotation as a tween does.
    for (int i = 1; i <= 150; ++i) {
        hub.GetTransform().SetLocalEulerAngles({0, 720.0f * static_cast<float>(i) / 150, 0});
        Step();
    }
    for (int i = 0; i < kBlocks; ++i) {
        const std::string block = "Block" + std::to_string(i);
        // Three blades, two turns: six passes.
        EXPECT_EQ(Entries(block + ".enter").size(), 6u) << block;
        EXPECT_EQ(Entries(block + ".exit").size(), 6u) << block;
    }
}

}  // namespace

namespace {

// Bullet does not test pairs of two sleeping objects; their state must carry on.
TEST_F(ContactsTest, ABodyThatFallsAsleepInsideATriggerStaysInsideUntilItIsMovedOut) {
    Floor();
    auto& zone = Object("Zone", {0, 0.5f, 0});
    Box(zone, {3, 1, 3}, true);
    Record(zone);
    auto& crate = Object("Crate", {0, 0.6f, 0});
    Box(crate);
    auto& body = Body(crate);
    Seconds(4);
    ASSERT_TRUE(body.IsSleeping());
    Seconds(1);
    EXPECT_THAT(journal, ElementsAre("Zone.enter(Crate)"));
    crate.GetTransform().SetPosition({5, 0.5f, 0});
    Step(2);
    EXPECT_THAT(journal, ElementsAre("Zone.enter(Crate)", "Zone.exit(Crate)"));
}

}  // namespace

namespace {

// Thin blades on a fast ring: a tween writes the hub's rotation every frame (60
// a second) while physics steps 50 times a second, so between two steps a blade
// jumps by up to two frames' turn, far more than its width.
struct BladeCase {
    std::string name;
    float width;
    float radius;
    float secondsPerTurn;
    // Far from the ring, this many static triggers move in every frame too (as
    // when an area arrives), enough for a step to pair what it places in one pass.
    int alsoMoving = 0;
    friend void PrintTo(const BladeCase& c, std::ostream* out) { *out << c.name; }
};

class BladeTest : public ContactsTest, public testing::WithParamInterface<BladeCase> {};

TEST_P(BladeTest, FastThinBladesReportOneEnterAndOneExitPerPassThroughEveryBlock) {
    const BladeCase& c = GetParam();
    // Blocks every 40 degrees from 20 on, so that no blade starts or ends a run inside one.
    constexpr int kBlocks = 9, kBlades = 3, kTurns = 2;
    for (int i = 0; i < kBlocks; ++i) {
        const float a = engine::math::Deg2Rad * (20.0f + 40.0f * static_cast<float>(i));
        auto& block =
            Object("Block" + std::to_string(i), {c.radius * std::sin(a), 0, c.radius * std::cos(a)});
        Box(block, {0.6f, 0.6f, 0.6f}, true);
        Record(block);
    }
    auto& hub = Object("Hub");
    Body(hub, /*kinematic=*/true);
    for (int k = 0; k < kBlades; ++k) {
        auto& holder = Object("Holder" + std::to_string(k));
        holder.GetTransform().SetParent(&hub.GetTransform(), false);
        holder.GetTransform().SetLocalEulerAngles({0, 120.0f * static_cast<float>(k), 0});
        auto& blade = Object("Blade" + std::to_string(k));
        blade.GetTransform().SetParent(&holder.GetTransform(), false);
        blade.GetTransform().SetLocalPosition({0, 0, c.radius});
        Box(blade, {c.width, 0.4f, 0.8f}, true);
    }
    std::vector<engine::SceneObject*> movers;
    for (int i = 0; i < c.alsoMoving; ++i) {
        movers.push_back(&Object("Mover" + std::to_string(i), {2.0f * static_cast<float>(i), 50, 0}));
        Box(*movers.back(), {1, 1, 1}, true);
    }
    Step();  // the ring is in the world before it turns
    // In ticks of 1/300 s: a frame is 5, a physics step 6.
    const int frames = static_cast<int>(std::lround(60 * c.secondsPerTurn * kTurns));
    int due = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        world.BeginFrame(world.Frame() + 1);
        hub.GetTransform().SetLocalEulerAngles(
            {0, 360.0f * kTurns * static_cast<float>(frame) / static_cast<float>(frames), 0});
        for (std::size_t i = 0; i < movers.size(); ++i) {
            movers[i]->GetTransform().SetPosition(
                {2.0f * static_cast<float>(i), 50, 0.01f * static_cast<float>(frame % 2)});
        }
        for (due += 5; due >= 6; due -= 6) physics.Step(kStep);
        world.EndFrame(1.0f / 60);
    }
    Step(3);
    for (int i = 0; i < kBlocks; ++i) {
        const std::string block = "Block" + std::to_string(i);
        for (int k = 0; k < kBlades; ++k) {
            const std::string blade = "Blade" + std::to_string(k);
            std::vector<std::string> expected;
            for (int turn = 0; turn < kTurns; ++turn) {
                expected.push_back(block + ".enter(" + blade + ")");
                expected.push_back(block + ".exit(" + blade + ")");
            }
            std::vector<std::string> got;
            for (const auto& e : Entries(block + ".")) {
                if (e.find("(" + blade + ")") != std::string::npos) got.push_back(e);
            }
            EXPECT_EQ(got, expected);
        }
    }
}

std::vector<BladeCase> BladeCases() {
    std::vector<BladeCase> out;
    for (float width : {0.1f, 0.4f}) {
        for (float radius : {2.0f, 4.0f, 6.0f}) {
            for (float turn : {3.0f, 0.5f, 0.25f}) {
                out.push_back({fmt::format("Width{}Radius{}TurnMs{}", static_cast<int>(width * 1000 + 0.5f),
                                           static_cast<int>(radius), static_cast<int>(turn * 1000)),
                               width, radius, turn});
            }
        }
    }
    out.push_back({"Width100Radius4TurnMs250AmongManyMoves", 0.1f, 4, 0.25f, 100});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Rings, BladeTest, testing::ValuesIn(BladeCases()), sinkhole::test::CaseName());

}  // namespace
