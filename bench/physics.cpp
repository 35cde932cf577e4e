// Physics costs, side by side in one run:
//  (a) the deformable ground after the hole moved 64 or 256 rim vertices of a 2k-
//      or 10k-vertex ground: the module's refit (MeshCollider::SetVertices, which
//      also drops stale contacts and wakes bodies) against building Bullet's tree
//      from scratch, with Bullet's own partial refit (fast but inexact) for
//      reference;
//  (b) one 0.02 s step with 500 static triggers, 8 blade triggers turning on a
//      kinematic hub, and 0, 50 or 200 boxes falling onto the ground and through it.
#include <random>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/ground_mesh.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene.h"

namespace {

using engine::Vector3;
using testing_support::GroundMesh;

// 45 x 45 = 2025 and 100 x 100 = 10000 vertices.
GroundMesh MakeGround(std::int64_t vertices, std::int64_t rim) {
    return testing_support::Grid(20, vertices <= 2025 ? 44 : 99, static_cast<int>(rim));
}

void SetLabels(benchmark::State& state, const GroundMesh& g) {
    state.counters["vertices"] = static_cast<double>(g.vertices.size());
    state.counters["rim"] = static_cast<double>(g.rim.size());
}

// The hole following the player: back and forth by 0.05 per frame, around a
// centre the hole has travelled to (0: where it was cut, 1: four units away, so
// the rim's triangles are stretched across the ground).
void GroundRefit(benchmark::State& state) {
    const GroundMesh g = MakeGround(state.range(0), state.range(1));
    engine::World world;
    engine::PhysicsWorld physics;
    auto* mesh = world.CreateObject("Ground").AddComponent<engine::MeshCollider>();
    mesh->SetMesh(g.vertices, g.triangles);
    physics.Step(0.02f);
    const Vector3 centre = state.range(2) ? Vector3(4, 0, 4) : Vector3(0);
    mesh->SetVertices(g.rim, testing_support::RimAt(g, centre));
    const auto a = testing_support::RimAt(g, centre + Vector3(0.05f, 0, 0.05f));
    const auto b = testing_support::RimAt(g, centre);
    bool flip = false;
    for (auto _ : state) {
        mesh->SetVertices(g.rim, flip ? a : b);
        flip = !flip;
    }
    SetLabels(state, g);
    if (!physics.Validate().empty()) state.SkipWithError("the refitted tree does not bound the mesh");
}
BENCHMARK(GroundRefit)
    ->ArgNames({"vertices", "rim", "travelled"})
    ->ArgsProduct({{2000, 10000}, {64, 256}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

struct BulletMesh {
    explicit BulletMesh(const GroundMesh& g) {
        for (const Vector3& v : g.vertices) positions.insert(positions.end(), {v.x, v.y, v.z});
        indices.assign(g.triangles.begin(), g.triangles.end());
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(g.vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(positions.data());
        part.m_vertexStride = 3 * sizeof(float);
        array.addIndexedMesh(part, PHY_INTEGER);
    }
    void MoveRim(const GroundMesh& g, const std::vector<Vector3>& rim, btVector3& mn, btVector3& mx) {
        mn.setValue(1e30f, 1e30f, 1e30f);
        mx.setValue(-1e30f, -1e30f, -1e30f);
        for (std::size_t i = 0; i < rim.size(); ++i) {
            float* p = &positions[3 * g.rim[i]];
            const btVector3 before(p[0], p[1], p[2]), after(rim[i].x, rim[i].y, rim[i].z);
            mn.setMin(before);
            mx.setMax(before);
            mn.setMin(after);
            mx.setMax(after);
            p[0] = rim[i].x;
            p[1] = rim[i].y;
            p[2] = rim[i].z;
        }
    }
    std::vector<float> positions;
    std::vector<int> indices;
    btTriangleIndexVertexArray array;
};

// What assigning the deformed mesh to the collider again costs: a new tree.
void GroundRebuild(benchmark::State& state) {
    const GroundMesh g = MakeGround(state.range(0), state.range(1));
    BulletMesh mesh(g);
    for (auto _ : state) {
        btBvhTriangleMeshShape shape(&mesh.array, true, true);
        benchmark::DoNotOptimize(shape.getOptimizedBvh());
    }
    SetLabels(state, g);
}
BENCHMARK(GroundRebuild)
    ->ArgNames({"vertices", "rim"})
    ->ArgsProduct({{2000, 10000}, {64, 256}})
    ->Unit(benchmark::kMicrosecond);

// Bullet's partial refit over the moved region: recomputes the subtrees that the
// region touched but not the nodes above them, so it is fast and inexact.
void GroundBulletPartialRefit(benchmark::State& state) {
    const GroundMesh g = MakeGround(state.range(0), state.range(1));
    BulletMesh mesh(g);
    btBvhTriangleMeshShape shape(&mesh.array, true, btVector3(-40, -40, -40), btVector3(40, 40, 40), true);
    const auto a = testing_support::RimAt(g, Vector3(0.05f, 0, 0.05f));
    const auto b = testing_support::RimAt(g, Vector3(0));
    bool flip = false;
    for (auto _ : state) {
        btVector3 mn, mx;
        mesh.MoveRim(g, flip ? a : b, mn, mx);
        shape.partialRefitTree(mn, mx);
        flip = !flip;
    }
    SetLabels(state, g);
}
BENCHMARK(GroundBulletPartialRefit)
    ->ArgNames({"vertices", "rim"})
    ->ArgsProduct({{2000, 10000}, {64, 256}})
    ->Unit(benchmark::kMicrosecond);

// Counts the reports the way a game component would receive them.
class Tally : public engine::Component {
public:
    static inline std::int64_t reports = 0;

protected:
    void OnTriggerEnter(engine::Collider&) override { ++reports; }
    void OnTriggerExit(engine::Collider&) override { ++reports; }
    void OnCollisionEnter(const engine::Collision&) override { ++reports; }
};

void Step(benchmark::State& state) {
    engine::World world;
    engine::PhysicsWorld physics;
    physics.SetGravity({0, -30, 0});
    const GroundMesh g = MakeGround(10000, 64);
    world.CreateObject("Ground").AddComponent<engine::MeshCollider>()->SetMesh(g.vertices, g.triangles);

    // 500 living blocks: static triggers, 25 x 20 on the ground.
    for (int i = 0; i < 500; ++i) {
        auto& block = world.CreateObject("Block");
        block.GetTransform().SetPosition(
            {-12 + 1.0f * static_cast<float>(i % 25), 0.3f, -10 + 1.0f * static_cast<float>(i / 25)});
        auto* box = block.AddComponent<engine::BoxCollider>();
        box->SetSize(Vector3(0.6f));
        box->SetTrigger(true);
        block.AddComponent<Tally>();
    }
    // The blade ring: 8 trigger blades on a kinematic hub that turns every step.
    auto& hub = world.CreateObject("Hub");
    hub.AddComponent<engine::Rigidbody>()->SetKinematic(true);
    for (int k = 0; k < 8; ++k) {
        auto& holder = world.CreateObject("Holder");
        holder.GetTransform().SetParent(&hub.GetTransform(), false);
        holder.GetTransform().SetLocalEulerAngles({0, 45.0f * static_cast<float>(k), 0});
        auto& blade = world.CreateObject("Blade");
        blade.GetTransform().SetParent(&holder.GetTransform(), false);
        blade.GetTransform().SetLocalPosition({0, 0.3f, 3});
        auto* box = blade.AddComponent<engine::BoxCollider>();
        box->SetSize({0.1f, 0.4f, 0.8f});
        box->SetTrigger(true);
        blade.AddComponent<Tally>();
    }
    // Dying blocks: falling boxes, dropped again from above once they are down.
    std::mt19937 random(1);
    std::uniform_real_distribution<float> across(-10, 10);
    std::vector<engine::SceneObject*> boxes;
    for (int i = 0; i < state.range(0); ++i) {
        auto& box = world.CreateObject("Falling");
        box.GetTransform().SetPosition(
            {across(random), 2 + 0.5f * static_cast<float>(i % 10), across(random)});
        box.AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.4f));
        box.AddComponent<engine::Rigidbody>();
        box.AddComponent<Tally>();
        boxes.push_back(&box);
    }
    physics.Step(0.02f);
    float angle = 0;
    std::int64_t step = 0;
    for (auto _ : state) {
        angle += 6;
        hub.GetTransform().SetLocalEulerAngles({0, angle, 0});
        if (++step % 100 == 0) {
            for (auto* box : boxes) {
                box->GetTransform().SetPosition(
                    {across(random), 2 + 3 * across(random) / 10 + 3, across(random)});
            }
        }
        physics.Step(0.02f);
    }
    state.counters["reports/step"] =
        benchmark::Counter(static_cast<double>(Tally::reports) / static_cast<double>(state.iterations()));
    Tally::reports = 0;
    if (!physics.Validate().empty()) state.SkipWithError(physics.Validate().c_str());
}
BENCHMARK(Step)->ArgName("boxes")->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
