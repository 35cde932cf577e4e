// Physics in data files and in the running engine: component fields read and
// cloned, the project's physics section, and the Physics stage of the frame.
#include <gmock/gmock.h>

#include "engine/app/app.h"
#include "support/test_engine.h"

using engine::RigidbodyConstraints;
using engine::Vector3;
using testing::ElementsAre;
using sinkhole::test::TestEngine;

namespace {

// Checks that physics settings written as JSON reach live components and the physics world, and
// that the engine steps that world at the right moment of a frame. Each test starts its own
// TestEngine, writes any data files before Start, then loads or builds objects and reads the
// results back through the engine. The two parameterized suites feed one broken value at a time
// and compare the logged message. The last test builds its objects in code and uses a journal to
// record the order of hooks. Below, the crate's values must agree with the numbers in ExpectCrate.
constexpr const char* kCrate = R"({"template": {"name": "Crate", "layer": "Untouched", "components": [
    {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0], "isTrigger": true},
    {"type": "Rigidbody", "mass": 2.5, "isKinematic": true, "useGravity": false, "drag": 0.25,
     "constraints": ["FreezePositionY", "FreezeRotation"]}],
  "children": [
    {"name": "Ball", "components": [{"type": "SphereCollider", "radius": 0.75}]},
    {"name": "Pill", "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1.5, "direction": "Z"}]},
    {"name": "Slab", "components": [{"type": "MeshCollider", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]],
                                     "triangles": [0, 1, 2]}, {"type": "Rigidbody", "isKinematic": true}]}]}})";

// Shared by the instance and its clone, so both are held to the same values. A failed ASSERT
// returns from this helper only, and the calling test carries on. The children are looked up by
// name and dereferenced at once, so "Ball", "Pill" and "Slab" must exist under the crate.
void ExpectCrate(const engine::SceneObject& crate) {
    auto* box = crate.GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Size(), Vector3(2, 1, 1));
    EXPECT_EQ(box->Center(), Vector3(0, 0.5f, 0));
    EXPECT_TRUE(box->IsTrigger());
    auto* body = crate.GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->Mass(), 2.5f);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    EXPECT_FLOAT_EQ(body->Drag(), 0.25f);
    // The two names in the JSON list combine into one bit mask, so the comparison also fails if an
    // extra flag is set.
    EXPECT_EQ(body->Constraints(),
              RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    auto* ball = crate.GetTransform().Find("Ball")->Owner().GetComponent<engine::SphereCollider>();
    ASSERT_TRUE(ball);
    EXPECT_FLOAT_EQ(ball->Radius(), 0.75f);
    auto* pill = crate.GetTransform().Find("Pill")->Owner().GetComponent<engine::CapsuleCollider>();
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->Direction(), engine::CapsuleDirection::Z);
    EXPECT_FLOAT_EQ(pill->Height(), 1.5f);
    auto* slab = crate.GetTransform().Find("Slab")->Owner().GetComponent<engine::MeshCollider>();
    ASSERT_TRUE(slab);
    EXPECT_EQ(slab->Vertices().size(), 3u);
    EXPECT_THAT(slab->Triangles(), ElementsAre(0, 1, 2));
}

TEST(PhysicsDataTest, TemplatesSetEveryStoredFieldAndInstancesAndClonesCopyThem) {
    TestEngine env("PhysicsData");
    // The crate names the layer "Untouched", so the project that declares it is loaded before the
    // template.
    env.Write("project", R"({"layers": ["Default", "Untouched"]})");
    env.Write("Crate", kCrate);
    engine::Engine& e = env.Start();
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    auto* tpl = e.GetAssets().Load<engine::Template>("Crate").ValueOr(nullptr);
    ASSERT_TRUE(tpl);
    auto& crate = e.GetWorld().Instantiate(tpl->Root());
    ExpectCrate(crate);
    // Copies the live instance rather than the template root, which tests cloning separately from
    // loading.
    auto& clone = e.GetWorld().Instantiate(crate);
    ExpectCrate(clone);
    // With frames of 1/60 s and steps of 0.02 s, two frames add up to about 0.033 s, so one fixed
    // step runs before the world is validated.
    e.RunFrames(2);
    EXPECT_EQ(e.Physics().Validate(), "");
    // Two crates, each a kinematic body with its trigger box, ball and capsule, and
    // a kinematic slab of its own.
    EXPECT_EQ(e.Physics().RigidbodyCount(), 4u);
    // Box, ball, pill and slab make four colliders per crate, times two crates. The loaded
    // template adds none of its own.
    EXPECT_EQ(e.Physics().ColliderCount(), 8u);
}

// One broken component: a suffix for the test name, the component's JSON, and a part of the
// message that must appear in the log.
struct BadField {
    const char* name;
    const char* component;
    const char* message;
};

class PhysicsBadDataTest : public testing::TestWithParam<BadField> {};

TEST_P(PhysicsBadDataTest, IsRefusedWithAMessageNamingTheFileThePlaceAndTheProblem) {
    TestEngine env(std::string("PhysicsBad") + GetParam().name);
    // The component text is spliced in as raw JSON, so it must parse by itself. It is the only
    // entry in the list, which is why the expected paths start with /template/components/0.
    env.Write("Bad",
              std::string(R"({"template": {"name": "Bad", "components": [)") + GetParam().component + "]}}");
    engine::Engine& e = env.Start();
    engine::log::Capture capture;
    EXPECT_FALSE(e.GetAssets().Load<engine::Template>("Bad").Ok());
    // Exactly one message is allowed, so a bad field that is reported twice fails here too.
    ASSERT_EQ(capture.Texts("assets").size(), 1u);
    EXPECT_THAT(capture.Texts("assets")[0], testing::HasSubstr(GetParam().message));
}

// Paths count from zero: in the first case "FreezePositionY" at index 0 is accepted and "FreezeUp"
// at index 1 is named. The number 99 is refused because it exceeds 63, the value with all six
// freeze bits set. The name generator may return only letters, digits and underscores, and names
// must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    Fields, PhysicsBadDataTest,
    testing::Values(
        BadField{"UnknownFreezeFlag",
                 R"({"type": "Rigidbody", "constraints": ["FreezePositionY", "FreezeUp"]})",
                 "/template/components/0/constraints/1 (object 'Bad'): unknown freeze flag 'FreezeUp'"},
        BadField{"FreezeNumberTooLarge", R"({"type": "Rigidbody", "constraints": 99})",
                 "/template/components/0/constraints (object 'Bad'): expected freeze flags between 0 and 63"},
        BadField{"FreezeWrongType", R"({"type": "Rigidbody", "constraints": true})",
                 "expected a list of freeze flag names, got"},
        BadField{"SizeNotAVector", R"({"type": "BoxCollider", "size": "big"})",
                 "/template/components/0/size"},
        BadField{"UnknownDirection", R"({"type": "CapsuleCollider", "direction": "W"})",
                 "/template/components/0/direction"},
        BadField{"TrianglesNotWhole", R"({"type": "MeshCollider", "triangles": [0, 1.5, 2]})",
                 "/template/components/0/triangles/1"}),
    [](const testing::TestParamInfo<BadField>& i) { return std::string(i.param.name); });

TEST(PhysicsProjectTest, ThePhysicsSectionSetsGravityAndTheCollisionMatrixByLayerName) {
    TestEngine env("PhysicsProject");
    env.Write("project", R"({"layers": ["Default", "Untouched", "Blades"],
        "physics": {"gravity": [0, -30, 0], "ignore": [["Untouched", "Untouched"], ["Blades", "Default"]]}})");
    engine::Engine& e = env.Start();
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    EXPECT_EQ(e.Physics().Gravity(), Vector3(0, -30, 0));
    // Layer indices follow the order of the list: Default 0, Untouched 1, Blades 2. A layer may be
    // paired with itself, as here.
    EXPECT_FALSE(e.Physics().LayersCollide(1, 1));
    EXPECT_FALSE(e.Physics().LayersCollide(0, 2));
    // The file lists Blades with Default once, yet the pair must be off in both orders.
    EXPECT_FALSE(e.Physics().LayersCollide(2, 0));
    EXPECT_TRUE(e.Physics().LayersCollide(0, 1));
    EXPECT_TRUE(e.Physics().LayersCollide(2, 2));
}

struct BadSection {
    const char* name;
    const char* physics;
    const char* message;
};

class PhysicsBadProjectTest : public testing::TestWithParam<BadSection> {};

// The layer list is valid in every case and only the physics section is broken, so the checks at
// the end show that a bad section also stops the good names from being applied.
TEST_P(PhysicsBadProjectTest, FailsTheProjectLoadAndKeepsTheOldNames) {
    TestEngine env(std::string("PhysicsBadProject") + GetParam().name);
    env.Write("project",
              std::string(R"({"layers": ["Default", "Untouched"], "physics": )") + GetParam().physics + "}");
    engine::Engine& e = env.Start();
    engine::log::Capture capture;
    EXPECT_FALSE(e.GetAssets().LoadProject(e.GetWorld()));
    EXPECT_EQ(e.GetAssets().ErrorCount(), 1);
    ASSERT_EQ(capture.Texts("assets").size(), 1u);
    // EndsWith pins the whole message from the file name onward, so nothing may follow the
    // expected text.
    EXPECT_THAT(capture.Texts("assets")[0],
                testing::EndsWith(std::string("project.json: ") + GetParam().message));
    EXPECT_EQ(e.GetWorld().Names().LayerIndex("Untouched"), -1);
    EXPECT_EQ(e.Physics().Gravity(), Vector3(0, -9.81f, 0));
}

// The UnknownLayer case starts with a good pair that uses "Untouched", a name declared in the same
// file. The error must therefore point to pair 1, entry 1.
INSTANTIATE_TEST_SUITE_P(
    Sections, PhysicsBadProjectTest,
    testing::Values(
        BadSection{"NotAnObject", "[1]", "/physics: expected an object with \"gravity\" and \"ignore\""},
        BadSection{"GravityNotThreeNumbers", R"({"gravity": [0, "down", 0]})",
                   "/physics/gravity: expected three numbers"},
        BadSection{"UnknownKey", R"({"drag": 1})", "/physics/drag: unknown key (expected gravity or ignore)"},
        BadSection{"NotAPair", R"({"ignore": [["Default"]]})",
                   "/physics/ignore/0: expected a pair of layer names"},
        BadSection{"UnknownLayer", R"({"ignore": [["Default", "Untouched"], ["Default", "Nope"]]})",
                   "/physics/ignore/1/1: unknown layer 'Nope'"},
        BadSection{"LayerNotAName", R"({"ignore": [[0, "Default"]]})",
                   "/physics/ignore/0/0: expected a layer name"}),
    [](const testing::TestParamInfo<BadSection>& i) { return std::string(i.param.name); });

// Writes what happens in the frame: its physics-step hook moves its kinematic
// body into a trigger, and the report arrives in that same fixed step.
class Stepper : public engine::Component {
public:
    // Not owned, and the hooks use it without a null check, so it must be set before the first
    // frame runs.
    std::vector<std::string>* journal = nullptr;

protected:
    void OnPhysicsStep() override {
        journal->push_back("step");
        // Needs a Rigidbody on the same object. Each fixed step asks for a move of 0.5 along x.
        GetComponent<engine::Rigidbody>()->MovePosition(GetTransform().Position() + Vector3(0.5f, 0, 0));
    }
    void OnFrame() override { journal->push_back("frame"); }
    void OnTriggerEnter(engine::Collider& other) override {
        journal->push_back("enter " + other.Owner().Name());
    }
};

TEST(PhysicsEngineTest, TheEngineStepsItsPhysicsWorldAfterThePhysicsStepHooksOfEachFixedStep) {
    TestEngine env("PhysicsEngine");
    engine::Engine& e = env.Start();
    EXPECT_EQ(&engine::PhysicsWorld::Current(), &e.Physics());
    auto& zone = e.GetWorld().CreateObject("Zone");
    zone.GetTransform().SetPosition({1, 0, 0});
    zone.AddComponent<engine::BoxCollider>()->SetTrigger(true);
    auto& mover = e.GetWorld().CreateObject("Mover");
    mover.GetTransform().SetPosition({-0.5f, 0, 0});
    mover.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
    mover.AddComponent<engine::Rigidbody>()->SetKinematic(true);
    std::vector<std::string> journal;
    mover.AddComponent<Stepper>()->journal = &journal;
    auto& ball = e.GetWorld().CreateObject("Ball");
    // Five units away in z, so the ball falls without meeting the zone or the mover.
    ball.GetTransform().SetPosition({0, 10, 5});
    ball.AddComponent<engine::SphereCollider>();
    ball.AddComponent<engine::Rigidbody>();

    // Frames of 1/60 s and steps of 0.02 s: the first frame takes no step.
    e.RunFrames(4);
    // Elapsed time passes 0.02, 0.04 and 0.06 s in frames two, three and four, giving one step in
    // each, ahead of that frame's OnFrame. The mover goes from x = -0.5 to 0 in the first step and
    // to 0.5 in the second, where it meets the zone around x = 1. The enter report comes after
    // "step" and before "frame", so the world was stepped between the two hooks.
    EXPECT_THAT(journal,
                ElementsAre("frame", "step", "frame", "step", "enter Zone", "frame", "step", "frame"));
    EXPECT_EQ(e.Physics().StepCount(), 3u);
    e.RunSeconds(1);
    // Bullet's integration: the velocity first, then the position, every step.
    const auto n = static_cast<float>(e.Physics().StepCount());
    // After step k the speed is 9.81 * 0.02 * k, so the drop is 9.81 * 0.02 * 0.02 times the sum 1
    // + ... + n. For n = 3 that is about 0.024. Using the actual step count avoids assuming how
    // many steps fit in the second.
    EXPECT_NEAR(ball.GetTransform().Position().y, 10 - 9.81f * 0.02f * 0.02f * n * (n + 1) / 2, 0.01f);
    EXPECT_EQ(e.Physics().Validate(), "");
}

}  // namespace
