// The deformable ground: a mesh collider whose rim moves every frame, followed
// exactly and at once.
#include <random>

#include <gmock/gmock.h>

#include "engine/physics/ground_mesh.h"
#include "engine/physics/physics_fixture.h"

using engine::Vector3;
using sinkhole::test::Annulus;
using sinkhole::test::GroundMesh;
using sinkhole::test::PhysicsTest;
using sinkhole::test::RimAt;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// Where a vertical ray down through (x, z) meets the mesh, by testing every
// triangle: the answer the collider's tree must give. Points within `edge` of a
// triangle's border are reported as ambiguous.
enum class Truth { Hit, Miss, Ambiguous };
Truth DownwardHit(const engine::MeshCollider& mesh, float x, float z) {
    const auto v = mesh.Vertices();
    const auto t = mesh.Triangles();
    Truth result = Truth::Miss;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vector3 a = v[t[i]], b = v[t[i + 1]], c = v[t[i + 2]];
        const float area = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
        if (std::fabs(area) < 1e-9f) continue;
        const float w0 = ((b.x - x) * (c.z - z) - (c.x - x) * (b.z - z)) / area;
        const float w1 = ((c.x - x) * (a.z - z) - (a.x - x) * (c.z - z)) / area;
        const float w2 = 1 - w0 - w1;
        const float inside = std::min({w0, w1, w2});
        if (std::fabs(inside) < 1e-3f) return Truth::Ambiguous;
        if (inside > 0) result = Truth::Hit;
    }
    return result;
}

class GroundTest : public PhysicsTest {
protected:
    engine::MeshCollider& Ground(const GroundMesh& g) {
        auto& ground = Object("Ground");
        auto* mesh = ground.AddComponent<engine::MeshCollider>();
        mesh->SetMesh(g.vertices, g.triangles);
        Record(ground);
        return *mesh;
    }
    void MoveHole(engine::MeshCollider& mesh, const GroundMesh& g, Vector3 centre) {
        const auto rim = RimAt(g, centre);
        mesh.SetVertices(g.rim, rim);
    }
    // Every sample agrees with the triangles, or the test says where not.
    void ExpectRaysAgree(engine::MeshCollider& mesh, std::mt19937& random, std::pair<float, float> xs,
                         std::pair<float, float> zs) {
        std::uniform_real_distribution<float> x(xs.first, xs.second), z(zs.first, zs.second);
        int checked = 0;
        for (int i = 0; i < 300; ++i) {
            const float px = x(random), pz = z(random);
            const Truth truth = DownwardHit(mesh, px, pz);
            if (truth == Truth::Ambiguous) continue;
            ++checked;
            const auto hit = physics.Raycast({px, 5, pz}, {0, -1, 0}, 10);
            ASSERT_EQ(hit.has_value(), truth == Truth::Hit) << "at x " << px << ", z " << pz;
            if (hit) {
                EXPECT_NEAR(hit->point.y, 0.0f, 1e-4f);
            }
        }
        EXPECT_GT(checked, 200);
    }
};

TEST_F(GroundTest, ABoxDroppedOnTheGroundMeshRests) {
    const GroundMesh g = Annulus(10, {-5, 0, 0}, 1, 32);
    Ground(g);
    auto& crate = Object("Crate", {4, 1, 4});
    Box(crate, {0.5f, 0.5f, 0.5f});
    auto& body = Body(crate);
    Record(crate);
    Seconds(3);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.02f);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_THAT(journal, UnorderedElementsAre("Crate.collide(Ground)", "Ground.collide(Crate)"));
}

TEST_F(GroundTest, TheHoleMovedUnderASleepingBoxDropsItIntoTheTriggerBelowExactlyOnce) {
    const GroundMesh g = Annulus(10, {-5, 0, 0}, 1, 32);
    auto& mesh = Ground(g);
    auto& crate = Object("Crate", {4, 0.5f, 4});
    Box(crate, {0.5f, 0.5f, 0.5f});
    auto& body = Body(crate);
    Record(crate);
    auto& destroyer = Object("Destroyer", {4, -3, 4});
    Box(destroyer, {4, 1, 4}, /*trigger=*/true);
    Record(destroyer);
    Seconds(3);
    ASSERT_TRUE(body.IsSleeping());
    journal.clear();

    // The hole travels to the box a little every frame, as it follows the player.
    const Vector3 from(-5, 0, 0), to(4, 0, 4);
    constexpr int kFrames = 90;
    for (int i = 1; i <= kFrames; ++i) {
        const Vector3 at = from + (to - from) * (static_cast<float>(i) / kFrames);
        MoveHole(mesh, g, at);
        EXPECT_EQ(physics.Validate(), "");
        if (glm::length(at - to) > 1.5f) {
            ASSERT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.02f) << "fell at frame " << i;
        }
        Step();
    }
    Seconds(2);
    EXPECT_LT(crate.GetTransform().Position().y, -4.0f);
    EXPECT_THAT(Entries("Destroyer."), ElementsAre("Destroyer.enter(Crate)", "Destroyer.exit(Crate)"));
    EXPECT_THAT(Entries("Crate."), ElementsAre("Crate.enter(Destroyer)", "Crate.exit(Destroyer)"));
}

TEST_F(GroundTest, TheHoleOpeningUnderARestingBoxInOneFrameDropsItAtTheNextStep) {
    const GroundMesh g = Annulus(10, {-5, 0, 0}, 1, 32);
    auto& mesh = Ground(g);
    auto& crate = Object("Crate", {4, 0.25f, 4});
    Box(crate, {0.5f, 0.5f, 0.5f});
    auto& body = Body(crate);
    Seconds(0.5f);
    MoveHole(mesh, g, {4, 0, 4});
    Step();
    // A free fall of one step from rest.
    EXPECT_NEAR(body.Velocity().y, -9.81f * kStep, 1e-3f);
    EXPECT_LT(crate.GetTransform().Position().y, 0.249f);
}

// The opening's strip reaches from its rim to the far edge, so every move
// touches triangles under a box resting far away. A ground that keeps its
// surface wakes only what is near the rim; either way the box falls once the
// opening reaches it.
class KeptSurfaceTest : public GroundTest, public testing::WithParamInterface<bool> {};

TEST_P(KeptSurfaceTest, TheOpeningWakesABoxFarOffOnlyOnAGroundThatDoesNotKeepItsSurface) {
    const bool keeps = GetParam();
    const GroundMesh g = Annulus(10, {-5, 0, 0}, 1, 32);
    auto& mesh = Ground(g);
    mesh.keepsSurface = keeps;
    auto& crate = Object("Crate", {6, 0.25f, 6});
    Box(crate, {0.5f, 0.5f, 0.5f});
    auto& body = Body(crate);
    Seconds(3);
    ASSERT_TRUE(body.IsSleeping());
    // The opening wanders round where it started, well away from the box.
    int awake = 0;
    for (int i = 0; i < 120; ++i) {
        const float a = 0.05f * static_cast<float>(i);
        MoveHole(mesh, g, {-5 + 2 * std::cos(a), 0, 2 * std::sin(a)});
        Step();
        awake += body.IsSleeping() ? 0 : 1;
    }
    if (keeps) {
        EXPECT_EQ(awake, 0);
    } else {
        EXPECT_GT(awake, 100);
    }
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.02f);
    // Then it travels to the box, which falls through.
    const Vector3 from(-5 + 2 * std::cos(6.0f), 0, 2 * std::sin(6.0f)), to(6, 0, 6);
    for (int i = 1; i <= 90; ++i) {
        MoveHole(mesh, g, from + (to - from) * (static_cast<float>(i) / 90));
        Step();
    }
    Seconds(1);
    EXPECT_LT(crate.GetTransform().Position().y, -2.0f);
}
INSTANTIATE_TEST_SUITE_P(Grounds, KeptSurfaceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Kept" : "NotKept"; });

// The fault of refitting subtrees only: ground stretched over where the hole
// was is missed by queries, and a box there falls through.
TEST_F(GroundTest, GroundStretchedOverWhereTheHoleWasHoldsABox) {
    const GroundMesh g = Annulus(10, {4, 0, 4}, 1, 32);
    auto& mesh = Ground(g);
    Step();
    EXPECT_FALSE(physics.Raycast({4, 5, 4}, {0, -1, 0}, 10));
    MoveHole(mesh, g, {-5, 0, -5});
    EXPECT_TRUE(physics.Raycast({4, 5, 4}, {0, -1, 0}, 10));
    auto& crate = Object("Crate", {4, 1, 4});
    Box(crate, {0.5f, 0.5f, 0.5f});
    Body(crate);
    Seconds(2);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.25f, 0.02f);
}

struct WanderCase {
    const char* name;
    GroundMesh (*make)();
    float reach;   // how far the opening wanders from the origin
    bool byRange;  // SetVertexRange (the rim is vertices 0 .. n-1) instead of SetVertices
};

class WanderTest : public GroundTest, public testing::WithParamInterface<WanderCase> {};

TEST_P(WanderTest, RaysAgreeWithTheTrianglesWhileTheHoleWanders) {
    const GroundMesh g = GetParam().make();
    auto& mesh = Ground(g);
    Step();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coord(-GetParam().reach, GetParam().reach);
    for (int i = 0; i < 60; ++i) {
        const Vector3 at(coord(random), 0, coord(random));
        if (GetParam().byRange) {
            mesh.SetVertexRange(0, RimAt(g, at));
        } else {
            MoveHole(mesh, g, at);
        }
        ASSERT_EQ(physics.Validate(), "") << "after move " << i;
        if (i % 10 == 9) ExpectRaysAgree(mesh, random, {-9.5f, 9.5f}, {-9.5f, 9.5f});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grounds, WanderTest,
    testing::Values(WanderCase{"Annulus",
                               [] {
                                   return Annulus(10, {0, 0, 0}, 1, 32);
                               },
                               7, false},
                    WanderCase{"AnnulusByRange",
                               [] {
                                   return Annulus(10, {0, 0, 0}, 1, 32);
                               },
                               7, true},
                    WanderCase{"FoldingGrid", [] { return sinkhole::test::Grid(10, 24, 40); }, 3, false}),
    sinkhole::test::CaseName());

// A second collider given the same geometry (another instance of one area
// template) gets a copy of the tree the first one was built with, not of the
// first one's deformed tree, and each follows its own moves exactly.
TEST_F(GroundTest, AColliderGivenGeometryBuiltBeforeCopiesThatTreeAndMovesOnItsOwn) {
    const GroundMesh g = Annulus(10, {0, 0, 0}, 1, 32);
    auto& first = Ground(g);
    Step();
    MoveHole(first, g, {4, 0, 0});
    engine::log::Capture capture;
    auto& other = Object("Other");
    auto* second = other.AddComponent<engine::MeshCollider>();
    second->SetMesh(g.vertices, g.triangles);
    Step();
    EXPECT_TRUE(capture.Contains("mesh collider on 'Other' copies a tree built before"));
    EXPECT_EQ(physics.Validate(), "");
    first.SetEnabled(false);  // leaves the rays to the copy
    Step();
    std::mt19937 random(5);
    ExpectRaysAgree(*second, random, {-9.5f, 9.5f}, {-9.5f, 9.5f});
    MoveHole(*second, g, {-3, 0, 2});
    EXPECT_EQ(physics.Validate(), "");
    ExpectRaysAgree(*second, random, {-9.5f, 9.5f}, {-9.5f, 9.5f});
    second->SetEnabled(false);
    first.SetEnabled(true);
    Step();
    ExpectRaysAgree(first, random, {-9.5f, 9.5f}, {-9.5f, 9.5f});  // still where its own hole went
}

// An area leaving as the next one arrives: the newcomer's copy is made in the
// memory that the leaving ground's deformed tree held, and holds the tree as built.
TEST_F(GroundTest, ACopyMadeInTheMemoryOfADeformedGroundThatLeftHoldsTheTreeAsBuilt) {
    const GroundMesh g = Annulus(10, {0, 0, 0}, 1, 32);
    auto& first = Ground(g);
    Step();
    auto& leaving = Object("Leaving");
    auto* old = leaving.AddComponent<engine::MeshCollider>();
    old->SetMesh(g.vertices, g.triangles);
    Step();
    MoveHole(*old, g, {4, 0, 0});
    Step();
    world.DestroyImmediate(leaving);
    first.SetEnabled(false);  // leaves the rays to the newcomer
    auto& arriving = Object("Arriving");
    auto* fresh = arriving.AddComponent<engine::MeshCollider>();
    fresh->SetMesh(g.vertices, g.triangles);
    Step();
    EXPECT_EQ(physics.Validate(), "");
    std::mt19937 random(7);
    ExpectRaysAgree(*fresh, random, {-9.5f, 9.5f}, {-9.5f, 9.5f});
    MoveHole(*fresh, g, {-3, 0, 2});
    EXPECT_EQ(physics.Validate(), "");
    ExpectRaysAgree(*fresh, random, {-9.5f, 9.5f}, {-9.5f, 9.5f});
}

TEST_F(GroundTest, AVertexBeyondTheTreesRangeRebuildsItAndStaysExact) {
    const GroundMesh g = Annulus(10, {0, 0, 0}, 1, 32);
    auto& mesh = Ground(g);
    Step();
    engine::log::Capture capture;
    MoveHole(mesh, g, {40, 0, 0});
    EXPECT_TRUE(capture.Contains("rebuilds its tree"));
    EXPECT_EQ(physics.Validate(), "");
    std::mt19937 random(3);
    ExpectRaysAgree(mesh, random, {-10, 45}, {-10, 10});
    MoveHole(mesh, g, {0, 0, 0});
    ExpectRaysAgree(mesh, random, {-10, 45}, {-10, 10});
}

TEST_F(GroundTest, AMeshWithBadIndicesIsLeftOutWithAnErrorNamingIt) {
    auto& ground = Object("Broken");
    auto* mesh = ground.AddComponent<engine::MeshCollider>();
    // As a data file could give it: the registry writes the fields directly.
    const auto& type = engine::reflect::TypeOf<engine::MeshCollider>();
    *static_cast<std::vector<Vector3>*>(type.FindField("vertices")->access(*mesh)) = {
        {0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    *static_cast<std::vector<int>*>(type.FindField("triangles")->access(*mesh)) = {0, 1, 5};
    engine::log::Capture capture;
    Step();
    EXPECT_TRUE(capture.Contains(
        "mesh collider on 'Broken' is left out: triangle index 5 is out of range (3 vertices)"));
    EXPECT_FALSE(physics.Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, 10));
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(GroundTest, AMeshOnADynamicBodyIsLeftOutWithAnError) {
    auto& o = Object("Rock", {0, 2, 0});
    std::vector<Vector3> v{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
    std::vector<std::uint32_t> t{0, 1, 2};
    o.AddComponent<engine::MeshCollider>()->SetMesh(v, t);
    engine::log::Capture capture;
    Body(o);
    Step();
    EXPECT_TRUE(capture.Contains("mesh collider on 'Rock' is left out"));
    EXPECT_LT(o.GetTransform().Position().y, 2.0f);  // the body still falls
}

}  // namespace

namespace {

// The hole writes the whole vertex array every frame, most of it unchanged: what
// did not move must not refit, drop contacts or wake anything, or resting
// stacks creep.
TEST_F(GroundTest, WholeArrayRewritesWithUnchangedVerticesLeaveSleepingStacksAsleepAndInPlace) {
    const GroundMesh g = sinkhole::test::Grid(20, 100, 60);
    ASSERT_EQ(g.vertices.size(), 10201u);
    auto& mesh = Ground(g);
    std::vector<engine::SceneObject*> boxes;
    std::vector<engine::Rigidbody*> bodies;
    for (const Vector3 at : {Vector3(-6, 0, 4), Vector3(5, 0, -5), Vector3(6, 0, 6)}) {
        for (int level = 0; level < 3; ++level) {
            auto& box = Object("Box", at + Vector3(0, 0.25f + 0.5f * static_cast<float>(level), 0));
            Box(box, {0.5f, 0.5f, 0.5f});
            bodies.push_back(&Body(box));
            boxes.push_back(&box);
        }
    }
    Seconds(4);
    std::vector<Vector3> rest;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        ASSERT_TRUE(bodies[i]->IsSleeping()) << "box " << i;
        rest.push_back(boxes[i]->GetTransform().Position());
    }
    Step(300, [&] { mesh.SetVertexRange(0, g.vertices); });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(bodies[i]->IsSleeping()) << "box " << i;
        EXPECT_LT(glm::length(boxes[i]->GetTransform().Position() - rest[i]), 1e-4f) << "box " << i;
    }
    // A pit sunk under the first stack by one whole-array write: that stack falls
    // into it, the others sleep on.
    std::vector<Vector3> sunk = g.vertices;
    for (Vector3& v : sunk) {
        if (glm::length(Vector3(v.x + 6, 0, v.z - 4)) < 1.5f) v.y -= 1;
    }
    mesh.SetVertexRange(0, sunk);
    Seconds(1);
    EXPECT_LT(boxes[0]->GetTransform().Position().y, -0.5f);
    for (std::size_t i = 3; i < boxes.size(); ++i) {
        EXPECT_TRUE(bodies[i]->IsSleeping()) << "box " << i;
        EXPECT_LT(glm::length(boxes[i]->GetTransform().Position() - rest[i]), 1e-4f) << "box " << i;
    }
}

}  // namespace
