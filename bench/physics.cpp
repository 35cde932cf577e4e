// Physics costs, side by side in one run:
//  (a) the deformable ground after the hole moved 64 or 256 rim vertices of a 2k-
//      or 10k-vertex ground: the module's refit (MeshCollider::SetVertices, which
//      also drops stale contacts and wakes bodies) against building Bullet's tree
//      from scratch, with Bullet's own partial refit (fast but inexact) for
//      reference;
//  (b) the ground update of one frame on a 10,201-vertex ground, by what the
//      frame writes (the rim, a 30 x 30 patch, or the whole vertex array with
//      nothing or only the rim changed): the collider's part and the render
//      mesh's normals;
//  (c) one 0.02 s step with 500 static triggers, 8 blade triggers turning on a
//      kinematic hub (6 degrees a step, or one turn per 0.25 s, fast enough for
//      the blades to jump over blocks between steps), and 0, 50 or 200 boxes
//      falling onto the ground and through its hole; beside it the same bodies
//      stepped by bare Bullet. Both run whole cycles of kCycle steps, in which
//      the boxes are dropped every kDropEvery steps from the same places at rest
//      and the hub comes back to where it started, so every cycle repeats the
//      same states and the two twins step the same ones: the figures do not
//      depend on how many steps a run happens to take.
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/ground_mesh.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "thread_clock.h"

namespace {

using engine::Vector3;
using sinkhole::bench::ThreadNanoseconds;
using sinkhole::test::GroundMesh;

// 45 x 45 = 2025 and 100 x 100 = 10000 vertices.
GroundMesh MakeGround(std::int64_t vertices, std::int64_t rim) {
    return sinkhole::test::Grid(20, vertices <= 2025 ? 44 : 99, static_cast<int>(rim));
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
    mesh->SetVertices(g.rim, sinkhole::test::RimAt(g, centre));
    const auto a = sinkhole::test::RimAt(g, centre + Vector3(0.05f, 0, 0.05f));
    const auto b = sinkhole::test::RimAt(g, centre);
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
    const auto a = sinkhole::test::RimAt(g, Vector3(0.05f, 0, 0.05f));
    const auto b = sinkhole::test::RimAt(g, Vector3(0));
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

// What one frame writes to a 10,201-vertex ground (101 x 101 vertices over 40 x 40).
enum class Write {
    Rim,            // the 60 rim vertices, by index
    Patch,          // a 30 x 30 patch around the hole, by index, every vertex lowered
    WholeSame,      // the whole array, every position as it was
    WholeRimMoved,  // the whole array, the rim moved
};

struct GroundFrames {
    GroundMesh g = sinkhole::test::Grid(20, 100, 60);
    std::vector<std::uint32_t> patch;
    // Two frames to alternate between: the indices written and their positions.
    std::vector<std::uint32_t> indices;
    std::vector<Vector3> frame[2];

    explicit GroundFrames(Write write) {
        for (std::uint32_t z = 35; z < 65; ++z) {
            for (std::uint32_t x = 35; x < 65; ++x) patch.push_back(z * 101 + x);
        }
        const auto rimAt = [&](Vector3 centre) {
            std::vector<Vector3> all = g.vertices;
            const auto rim = sinkhole::test::RimAt(g, centre);
            for (std::size_t i = 0; i < rim.size(); ++i) all[g.rim[i]] = rim[i];
            return all;
        };
        for (int f = 0; f < 2; ++f) {
            const Vector3 centre(0.05f * static_cast<float>(f), 0, 0.05f * static_cast<float>(f));
            switch (write) {
                case Write::Rim:
                    indices = g.rim;
                    frame[f] = sinkhole::test::RimAt(g, centre);
                    break;
                case Write::Patch:
                    indices = patch;
                    frame[f].clear();
                    for (std::uint32_t i : patch) {
                        Vector3 v = g.vertices[i];
                        v.y = -0.1f - 0.05f * static_cast<float>(f) - 0.01f * std::fabs(v.x);
                        frame[f].push_back(v);
                    }
                    break;
                case Write::WholeSame:
                    frame[f] = g.vertices;
                    break;
                case Write::WholeRimMoved:
                    frame[f] = rimAt(centre);
                    break;
            }
        }
    }
    bool Whole() const { return indices.empty(); }
    // The vertices that really move from one frame to the other.
    std::vector<std::uint32_t> Moved(Write write) const {
        if (write == Write::WholeSame) return {};
        return write == Write::Patch ? patch : g.rim;
    }
};

// The collider's part: the refit, the broadphase box, stale contacts and waking.
void GroundColliderUpdate(benchmark::State& state) {
    const GroundFrames frames(static_cast<Write>(state.range(0)));
    engine::World world;
    engine::PhysicsWorld physics;
    auto* mesh = world.CreateObject("Ground").AddComponent<engine::MeshCollider>();
    mesh->SetMesh(frames.g.vertices, frames.g.triangles);
    physics.Step(0.02f);
    int f = 0;
    for (auto _ : state) {
        if (frames.Whole()) {
            mesh->SetVertexRange(0, frames.frame[f]);
        } else {
            mesh->SetVertices(frames.indices, frames.frame[f]);
        }
        f ^= 1;
    }
    state.counters["written"] = static_cast<double>(frames.frame[0].size());
    if (!physics.Validate().empty()) state.SkipWithError("the refitted tree does not bound the mesh");
}
BENCHMARK(GroundColliderUpdate)->ArgName("write")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The render mesh's part: the written vertices and their normals.
void GroundNormalsUpdate(benchmark::State& state) {
    const auto write = static_cast<Write>(state.range(0));
    const GroundFrames frames(write);
    auto mesh = engine::Mesh::Grid({40, 40}, 100, 100);
    const std::vector<std::uint32_t> moved = frames.Moved(write);
    int f = 0;
    for (auto _ : state) {
        if (frames.Whole()) {
            auto vertices = mesh->EditVertices(0, mesh->VertexCount());
            for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i].position = frames.frame[f][i];
        } else {
            for (std::size_t i = 0; i < frames.indices.size(); ++i)
                mesh->EditVertices(frames.indices[i], 1)[0].position = frames.frame[f][i];
        }
        if (state.range(1)) {
            mesh->RecalculateNormals();
        } else {
            mesh->RecalculateNormals(moved);
        }
        benchmark::DoNotOptimize(mesh->Vertices().data());
        f ^= 1;
    }
    state.counters["moved"] = static_cast<double>(moved.size());
}
// whole_mesh: 0 recomputes the normals around the moved vertices, 1 all of them.
BENCHMARK(GroundNormalsUpdate)
    ->ArgNames({"write", "whole_mesh"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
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

// The step benchmarks' cycle: the boxes are dropped at its start and again
// every kDropEvery steps; kCycle steps are five turns at 1.2 s a turn and
// twenty-four at 0.25 s.
constexpr int kCycle = 300;
constexpr int kDropEvery = 100;

// Where the falling boxes start and are dropped again, the same for both twins.
std::vector<Vector3> DropPlaces(std::int64_t count) {
    std::mt19937 random(1);
    std::uniform_real_distribution<float> across(-10, 10);
    std::vector<Vector3> places;
    for (std::int64_t i = 0; i < count; ++i) {
        const float x = across(random), z = across(random);
        places.emplace_back(x, 2 + 0.6f * static_cast<float>(i % 10), z);
    }
    return places;
}

// The hub's turn at step `k` of the cycle, in degrees.
float HubAngle(int k, std::int64_t turnMs) {
    return 360.0f * 20 * static_cast<float>(k) / static_cast<float>(turnMs);
}

// The step scene, built of components and stepped by the physics world.
struct EngineStepScene {
    engine::World world;
    engine::PhysicsWorld physics;
    engine::SceneObject* hub = nullptr;
    std::vector<Vector3> places;
    std::vector<engine::SceneObject*> boxes;
    std::vector<engine::Rigidbody*> bodies;
    std::int64_t turnMs;

    EngineStepScene(std::int64_t boxCount, std::int64_t turn) : places(DropPlaces(boxCount)), turnMs(turn) {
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
        hub = &world.CreateObject("Hub");
        hub->AddComponent<engine::Rigidbody>()->SetKinematic(true);
        for (int k = 0; k < 8; ++k) {
            auto& holder = world.CreateObject("Holder");
            holder.GetTransform().SetParent(&hub->GetTransform(), false);
            holder.GetTransform().SetLocalEulerAngles({0, 45.0f * static_cast<float>(k), 0});
            auto& blade = world.CreateObject("Blade");
            blade.GetTransform().SetParent(&holder.GetTransform(), false);
            blade.GetTransform().SetLocalPosition({0, 0.3f, 3});
            auto* box = blade.AddComponent<engine::BoxCollider>();
            box->SetSize({0.1f, 0.4f, 0.8f});
            box->SetTrigger(true);
            blade.AddComponent<Tally>();
        }
        // Dying blocks: falling boxes.
        for (const Vector3& place : places) {
            auto& box = world.CreateObject("Falling");
            box.GetTransform().SetPosition(place);
            box.AddComponent<engine::BoxCollider>()->SetSize(Vector3(0.4f));
            bodies.push_back(box.AddComponent<engine::Rigidbody>());
            box.AddComponent<Tally>();
            boxes.push_back(&box);
        }
        physics.Step(0.02f);
    }
    // Step `k` of the cycle; returns how many boxes are awake after it.
    std::int64_t Step(int k) {
        hub->GetTransform().SetLocalEulerAngles({0, HubAngle(k + 1, turnMs), 0});
        if (k % kDropEvery == 0) {
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                boxes[i]->GetTransform().SetPositionAndRotation(places[i], engine::Quaternion(1, 0, 0, 0));
                bodies[i]->SetVelocity(Vector3(0));
                bodies[i]->SetAngularVelocity(Vector3(0));
            }
        }
        physics.Step(0.02f);
        std::int64_t awake = 0;
        for (const auto* body : bodies) awake += body->IsSleeping() ? 0 : 1;
        return awake;
    }
};

// The same bodies built and stepped by bare Bullet: what a step costs without
// the components. Per step it moves the blades, steps, reads the poses of the
// bodies that moved and finds the touching trigger pairs, which is the least a
// game needs to know of a step.
struct BulletStepScene {
    static constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
    static constexpr int kStaticMask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    GroundMesh g = MakeGround(10000, 64);
    BulletMesh groundMesh{g};
    btBvhTriangleMeshShape groundShape{&groundMesh.array, true, true};
    btCollisionObject ground;
    btBoxShape blockShape{btVector3(0.3f, 0.3f, 0.3f)};
    std::vector<std::unique_ptr<btCollisionObject>> blocks;
    // The hub: a kinematic body without solids, pairing with nothing.
    btSphereShape hubShape{0.05f};
    btRigidBody hub{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &hubShape)};
    btBoxShape bladeShape{btVector3(0.05f, 0.2f, 0.4f)};
    std::vector<std::unique_ptr<btCollisionObject>> blades;
    btBoxShape boxShape{btVector3(0.2f, 0.2f, 0.2f)};
    std::vector<btTransform> places;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    std::vector<btTransform> poses;
    std::int64_t turnMs;
    std::int64_t touching = 0;  // trigger pairs found touching, over all steps

    BulletStepScene(std::int64_t boxCount, std::int64_t turn) : turnMs(turn) {
        world.setGravity(btVector3(0, -30, 0));
        world.setForceUpdateAllAabbs(false);
        ground.setCollisionShape(&groundShape);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&ground, kStaticGroup, kStaticMask);

        blockShape.setMargin(0.04f);
        for (int i = 0; i < 500; ++i) {
            auto block = std::make_unique<btCollisionObject>();
            block->setCollisionShape(&blockShape);
            block->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
            block->getWorldTransform().setOrigin(btVector3(-12 + 1.0f * static_cast<float>(i % 25), 0.3f,
                                                           -10 + 1.0f * static_cast<float>(i / 25)));
            world.addCollisionObject(block.get(), kStaticGroup, kStaticMask);
            block->forceActivationState(ISLAND_SLEEPING);
            blocks.push_back(std::move(block));
        }
        hub.setCollisionFlags(hub.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        world.addRigidBody(&hub, btBroadphaseProxy::DefaultFilter, 0);
        hub.forceActivationState(DISABLE_DEACTIVATION);
        bladeShape.setMargin(0.01f);
        for (int k = 0; k < 8; ++k) {
            auto blade = std::make_unique<btCollisionObject>();
            blade->setCollisionShape(&bladeShape);
            blade->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
            world.addCollisionObject(blade.get(), btBroadphaseProxy::DefaultFilter,
                                     btBroadphaseProxy::AllFilter);
            blade->forceActivationState(DISABLE_DEACTIVATION);
            blades.push_back(std::move(blade));
        }
        PlaceBlades(0);

        boxShape.setMargin(0.04f);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        for (const Vector3& p : DropPlaces(boxCount))
            places.emplace_back(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        for (const btTransform& place : places) {
            auto box = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &boxShape, inertia));
            box->setWorldTransform(place);
            box->setDamping(0, 0.05f);  // a Rigidbody's default angular drag
            world.addRigidBody(box.get());
            boxes.push_back(std::move(box));
        }
        poses.resize(boxes.size());
        world.stepSimulation(0.02f, 0, 0.02f);
    }
    ~BulletStepScene() {
        for (auto& box : boxes) world.removeRigidBody(box.get());
        for (auto& blade : blades) world.removeCollisionObject(blade.get());
        world.removeRigidBody(&hub);
        for (auto& block : blocks) world.removeCollisionObject(block.get());
        world.removeCollisionObject(&ground);
    }
    void PlaceBlades(float degrees) {
        for (int k = 0; k < 8; ++k) {
            const btQuaternion q(btVector3(0, 1, 0),
                                 engine::math::Deg2Rad * (degrees + 45.0f * static_cast<float>(k)));
            blades[static_cast<std::size_t>(k)]->setWorldTransform(
                btTransform(q, quatRotate(q, btVector3(0, 0.3f, 3))));
        }
        hub.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), engine::math::Deg2Rad * degrees)));
    }
    std::int64_t Step(int k) {
        PlaceBlades(HubAngle(k + 1, turnMs));
        if (k % kDropEvery == 0) {
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                btRigidBody& box = *boxes[i];
                box.setWorldTransform(places[i]);
                box.setInterpolationWorldTransform(places[i]);
                box.setLinearVelocity(btVector3(0, 0, 0));
                box.setAngularVelocity(btVector3(0, 0, 0));
                box.activate(true);
            }
        }
        world.stepSimulation(0.02f, 0, 0.02f);
        std::int64_t awake = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i]->isActive()) poses[i] = boxes[i]->getWorldTransform(), ++awake;
        }
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getBody0()->hasContactResponse() && m->getBody1()->hasContactResponse()) continue;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                if (m->getContactPoint(p).getDistance() <= 0) {
                    ++touching;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(poses.data());
        return awake;
    }
};

void PerStep(benchmark::State& state, const char* name, std::int64_t count) {
    state.counters[name] =
        benchmark::Counter(static_cast<double>(count) / static_cast<double>(state.iterations()));
}

void Step(benchmark::State& state) {
    EngineStepScene scene(state.range(0), state.range(1));
    std::int64_t awake = 0;
    while (state.KeepRunningBatch(kCycle)) {
        for (int k = 0; k < kCycle; ++k) awake += scene.Step(k);
    }
    PerStep(state, "awake/step", awake);
    PerStep(state, "reports/step", Tally::reports);
    Tally::reports = 0;
    if (!scene.physics.Validate().empty()) state.SkipWithError(scene.physics.Validate().c_str());
}
BENCHMARK(Step)
    ->ArgNames({"boxes", "turn_ms"})
    ->ArgsProduct({{0, 50, 200}, {1200, 250}})
    ->Unit(benchmark::kMicrosecond);

void StepBareBullet(benchmark::State& state) {
    BulletStepScene scene(state.range(0), state.range(1));
    std::int64_t awake = 0;
    while (state.KeepRunningBatch(kCycle)) {
        for (int k = 0; k < kCycle; ++k) awake += scene.Step(k);
    }
    PerStep(state, "awake/step", awake);
    PerStep(state, "touching/step", scene.touching);
}
BENCHMARK(StepBareBullet)
    ->ArgNames({"boxes", "turn_ms"})
    ->ArgsProduct({{0, 50, 200}, {1200, 250}})
    ->Unit(benchmark::kMicrosecond);

// Both twins in one loop, step by step in turn, each step's thread CPU time
// summed on its own side: whatever else the machine runs weighs on both alike,
// so the ratio holds where the separate figures wander. The time column is the
// pair of steps; the counters are each twin's mean step and their ratio.
void StepTwins(benchmark::State& state) {
    EngineStepScene engineScene(state.range(0), state.range(1));
    BulletStepScene bulletScene(state.range(0), state.range(1));
    std::int64_t engineNs = 0, bulletNs = 0;
    while (state.KeepRunningBatch(kCycle)) {
        for (int k = 0; k < kCycle; ++k) {
            const std::int64_t t0 = ThreadNanoseconds();
            engineScene.Step(k);
            const std::int64_t t1 = ThreadNanoseconds();
            bulletScene.Step(k);
            const std::int64_t t2 = ThreadNanoseconds();
            engineNs += t1 - t0;
            bulletNs += t2 - t1;
        }
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters["engine_us"] = static_cast<double>(engineNs) / steps / 1e3;
    state.counters["bullet_us"] = static_cast<double>(bulletNs) / steps / 1e3;
    state.counters["ratio"] = bulletNs > 0 ? static_cast<double>(engineNs) / static_cast<double>(bulletNs) : 0;
    Tally::reports = 0;
}
BENCHMARK(StepTwins)
    ->ArgNames({"boxes", "turn_ms"})
    ->ArgsProduct({{0, 50, 200}, {1200, 250}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
