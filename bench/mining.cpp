// The mining play's costs on a ground of the game's size (10,000 vertices):
//  (a) one late tick of the open hole with a rim of 150 or 300 vertices: the
//      render mesh's rim edited for upload and the collider refitted, beside the
//      same tick done by handing the collider the whole mesh again (a tree
//      rebuild), each with the physics step that picks the change up; and the
//      normals of the rim's triangles, which a flat ground does not need;
//  (b) one area change: the frames in which the walk ends (the old area
//      destroyed, a new 10k-vertex area with 400 blocks instantiated and
//      prepared, the hole opened) and the next one (their first frames and the
//      new collider's tree), beside an ordinary frame of the same scene;
//  (c) a headless frame of that scene with the character moving (the hole
//      following, its rim rewritten) beside one with it standing still.
#include <algorithm>
#include <chrono>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/physics/ground_mesh.h"
#include "ground_asset.h"
#include "mining/ground_controller.h"
#include "mining/mining_data.h"  // tests/mining: the level around the areas
#include "support/test_engine.h"
#include "thread_clock.h"

namespace {

using engine::Vector3;
using Game::Scripts::Play::MineIdle::Ground;
using Game::Scripts::Play::MineIdle::GroundController;
using Game::Scripts::Play::MineIdle::HoleMovement;

constexpr float kFrame = 1.0f / 60;

// The game scene in small: the managers, a level with the character, and the
// thirteen areas, each a 40 x 40 ground of 100 x 100 vertices with a `rim`-vertex
// opening and `blocks` blocks in stacks of four (static triggers, as living blocks are).
struct MiningScene {
    sinkhole::test::TestEngine env{"bench-mining"};
    engine::Engine* engine = nullptr;

    MiningScene(int rim, int blocks) {
        // The ground; the hole's radius takes exactly its `rim` vertices nearest the centre.
        const auto g = sinkhole::test::Grid(20, 99, rim);
        float inside = 0, outside = 1e9f;
        std::vector<bool> isRim(g.vertices.size(), false);
        for (auto i : g.rim) isRim[i] = true;
        for (size_t i = 0; i < g.vertices.size(); ++i) {
            const float d = glm::length(g.vertices[i]);
            if (isRim[i])
                inside = std::max(inside, d);
            else
                outside = std::min(outside, d);
        }
        const float radius = (inside + outside) / 2;
        env.Write("project", R"({"tags": ["Player"], "scenes": ["T"]})");
        env.Write("GameSettings", R"({"type": "GameSettings"})");
        mining_testing::WriteLevel(env);
        // The blocks in stacks of four, as the areas have them.
        std::string lattice;
        for (int k = 0; k < blocks / 4; ++k) {
            std::string stack;
            for (int b = 0; b < 4; ++b) {
                stack += fmt::format(R"({}{{"name": "Block{}", "position": [0, {}, 0], "scale": 0.55, "components": [
                    {{"type": "MeshRenderer", "primitive": "Cube"}}, {{"type": "BoxCollider", "isTrigger": true}},
                    {{"type": "Blocks", "relatedGround": ".", "moneyAmount": 7}}]}})",
                                     b ? ", " : "", b, 0.275f + 0.55f * static_cast<float>(b));
            }
            lattice += fmt::format(R"(, {{"name": "Stack{}", "position": [{}, 0, {}],
                "components": [{{"type": "StackParent"}}], "children": [{}]}})",
                                   k, -13.5f + 3.0f * static_cast<float>(k % 10),
                                   -13.5f + 3.0f * static_cast<float>(k / 10), stack);
        }
        const std::string area = R"({"template": {"name": "Area", "components": [{"type": "Ground",
            "holeMovemment": "Hole", "instantiatePoint": "NextArea", "startPoint": "Start", "nextLevelPoint": "Pad",
            "clampX": [-15, 15], "clampZ": [-15, 15]}],
          "children": [
            {"name": "Surface", "components": [{"type": "MeshRenderer", "mesh": "Grounds/Bench"}, {"type": "MeshCollider"}]},
            {"name": "Hole", "components": [{"type": "HoleCenter"},
              {"type": "HoleMovement", "meshFilter": "Surface", "meshCollider": "Surface", "radius": )" +
                                 fmt::format("{}", radius) + R"(, "holeCenter": "Hole"}]},
            {"name": "Start", "position": [0, 0, -10]},
            {"name": "NextArea", "position": [0, 0, 40]},
            {"name": "Pad", "position": [0, 0, 15], "components": [{"type": "BoxCollider", "isTrigger": true}]})" +
                                 lattice + "]}}";
        for (int k = 0; k < GroundController::kAreaCount; ++k) env.Write("Levels/" + std::to_string(k), area);
        env.Write("T", R"({"scene": [
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
              {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Joystick", "name": "Movement"}]}]},
            {"name": "InputManager", "components": [{"type": "InputManager"}]},
            {"name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
            {"name": "LevelManager", "components": [{"type": "LevelManager"}]},
            {"name": "GroundController", "components": [{"type": "GroundController"}]}]})");
        engine = &env.Start();
        sinkhole::bench::AddGroundMesh(*engine, "Grounds/Bench", g);
        ok = engine->GetAssets().LoadProject(engine->GetWorld()).Ok() && engine->Start(0);
        Frames(60);  // the first area open and followed, the next prepared
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(kFrame);
    }
    HoleMovement& Hole() { return *GroundController::Instance()->CurrentGround()->holeMovemment; }

    bool ok = false;
};

void Label(benchmark::State& state, HoleMovement& hole) {
    state.counters["rim"] = static_cast<double>(hole.holeVerticesCount);
    state.counters["vertices"] = static_cast<double>(hole.meshFilter->DrawnMesh()->VertexCount());
}

// The hole's part of a frame: the late tick, rim to the render mesh and the collider.
void HoleLateTick(benchmark::State& state) {
    MiningScene s(static_cast<int>(state.range(0)), 0);
    if (!s.ok) return state.SkipWithError("the scene did not start");
    HoleMovement& hole = s.Hole();
    engine::World& world = s.engine->GetWorld();
    bool flip = false;
    for (auto _ : state) {
        hole.holeCenter->SetPosition({flip ? 0.05f : 0.0f, 0, 0});
        world.RunLateFrameHooks();
        flip = !flip;
    }
    Label(state, hole);
}
BENCHMARK(HoleLateTick)->ArgName("rim")->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// The tick with the physics step that uses the refitted collider.
void HoleLateTickAndStep(benchmark::State& state) {
    MiningScene s(static_cast<int>(state.range(0)), 0);
    if (!s.ok) return state.SkipWithError("the scene did not start");
    HoleMovement& hole = s.Hole();
    engine::World& world = s.engine->GetWorld();
    engine::PhysicsWorld& physics = s.engine->Physics();
    bool flip = false;
    for (auto _ : state) {
        hole.holeCenter->SetPosition({flip ? 0.05f : 0.0f, 0, 0});
        world.RunLateFrameHooks();
        physics.Step(0.02f);
        flip = !flip;
    }
    Label(state, hole);
}
BENCHMARK(HoleLateTickAndStep)->ArgName("rim")->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// The same tick, the collider handed the whole deformed mesh (its tree rebuilt at the step).
void HoleLateTickRebuildingTheCollider(benchmark::State& state) {
    MiningScene s(static_cast<int>(state.range(0)), 0);
    if (!s.ok) return state.SkipWithError("the scene did not start");
    HoleMovement& hole = s.Hole();
    engine::Mesh& mesh = hole.meshFilter->OwnMesh();
    engine::PhysicsWorld& physics = s.engine->Physics();
    const auto& rim = hole.HoleVertices();
    std::vector<Vector3> positions(mesh.VertexCount());
    int moves = 0;
    for (auto _ : state) {
        // A new place every time: geometry the world has never built a tree for.
        const Vector3 c(0.0001f * static_cast<float>(++moves), 0, 0);
        const auto span = mesh.EditVertices(rim.front(), rim.back() - rim.front() + 1);
        for (size_t i = 0; i < rim.size(); ++i) {
            engine::Vertex& v = span[rim[i] - rim.front()];
            v.position = {c.x + hole.AppliedOffsets()[i].x, v.position.y, c.z + hole.AppliedOffsets()[i].z};
        }
        for (size_t i = 0; i < positions.size(); ++i) positions[i] = mesh.Vertices()[i].position;
        hole.meshCollider->SetMesh(positions, mesh.Indices());
        physics.Step(0.02f);
    }
    Label(state, hole);
}
BENCHMARK(HoleLateTickRebuildingTheCollider)
    ->ArgName("rim")
    ->Arg(150)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond);

// What recomputing the normals around the moved rim would add to the tick.
void HoleRimNormals(benchmark::State& state) {
    MiningScene s(static_cast<int>(state.range(0)), 0);
    if (!s.ok) return state.SkipWithError("the scene did not start");
    HoleMovement& hole = s.Hole();
    engine::Mesh& mesh = hole.meshFilter->OwnMesh();
    for (auto _ : state) mesh.RecalculateNormals(hole.HoleVertices());
    Label(state, hole);
}
BENCHMARK(HoleRimNormals)->ArgName("rim")->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

// (b) One area change, timed over the frame that ends the walk and the next,
// once the cycle has gone round (every area template loaded and its ground's
// tree built once); the first round's mean is the counter first_round_ms. The
// time is the thread's CPU time, which the machine's other work does not
// inflate; wall_ms is the wall clock's mean for the same frames.
struct Timed {
    double cpu = 0, wall = 0;  // seconds; negative when the walk did not end
};

// Steps frames from the one expected to end the walk until it has ended, and
// one more; the time runs from the frame that ended it. The measured changes
// have their own copy, so that a profiler can be told to record their frames
// alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*ChangeFrames<true>*').
template <bool kMeasured>
[[gnu::noinline]] Timed ChangeFrames(MiningScene& s, const Ground* before, int& frame) {
    using Clock = std::chrono::steady_clock;
    using sinkhole::bench::ThreadNanoseconds;
    if constexpr (kMeasured) benchmark::ClobberMemory();  // keeps the two copies apart
    for (; frame < 400; ++frame) {
        const auto t0 = Clock::now();
        const std::int64_t c0 = ThreadNanoseconds();
        s.engine->Step(kFrame);
        if (GroundController::Instance()->CurrentGround() != before) {
            s.engine->Step(kFrame);
            return {static_cast<double>(ThreadNanoseconds() - c0) * 1e-9,
                    std::chrono::duration<double>(Clock::now() - t0).count()};
        }
    }
    return {-1, -1};
}

// One walk to the next area. `walk` is the number of frames before the one
// that ends it, learnt by the first walk (0: not known yet); `ordinary` is
// given for the measured changes and receives the CPU time of a frame in mid-walk.
Timed TimedChange(MiningScene& s, int& walk, double* ordinary) {
    auto& controller = *GroundController::Instance();
    const Ground* before = controller.CurrentGround();
    controller.OnSetNewLevels();
    int frame = 0;
    for (; frame < walk; ++frame) {
        const std::int64_t c0 = sinkhole::bench::ThreadNanoseconds();
        s.engine->Step(kFrame);
        if (frame == 100 && ordinary)
            *ordinary = static_cast<double>(sinkhole::bench::ThreadNanoseconds() - c0) * 1e-9;
        if (controller.CurrentGround() != before) return {-1, -1};  // ended before its time
    }
    const Timed t = ordinary ? ChangeFrames<true>(s, before, frame) : ChangeFrames<false>(s, before, frame);
    if (walk == 0) walk = frame;
    return t;
}

void AreaChange(benchmark::State& state) {
    MiningScene s(200, 400);
    if (!s.ok) return state.SkipWithError("the scene did not start");
    double firstRound = 0, ordinary = 0, wall = 0;
    int walk = 0;
    for (int k = 0; k < GroundController::kAreaCount; ++k) {
        const Timed t = TimedChange(s, walk, nullptr);
        if (t.cpu < 0) return state.SkipWithError("the walk did not end as the first one did");
        firstRound += t.cpu / GroundController::kAreaCount;
    }
    for (auto _ : state) {
        const Timed t = TimedChange(s, walk, &ordinary);
        if (t.cpu < 0) return state.SkipWithError("the walk did not end as the first one did");
        state.SetIterationTime(t.cpu);
        wall += t.wall;
    }
    state.counters["first_round_ms"] = firstRound * 1e3;
    state.counters["ordinary_frame_us"] = ordinary * 1e6;
    state.counters["wall_ms"] = wall * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(AreaChange)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// (c) A frame of the scene with one area of 400 blocks current and one prepared.
void FrameWithTheCharacter(benchmark::State& state) {
    MiningScene s(200, 400);
    if (!s.ok) return state.SkipWithError("the scene did not start");
    const bool moving = state.range(0) != 0;
    auto& ui = s.engine->GetUi();
    int frame = 0;
    for (auto _ : state) {
        // Back and forth across the area, a second each way.
        ui.SetInjectedKeyAxes(moving ? engine::Vector2((frame / 60) % 2 ? -1.0f : 1.0f, 0.3f)
                                     : engine::Vector2(0, 0));
        s.engine->Step(kFrame);
        ++frame;
    }
}
BENCHMARK(FrameWithTheCharacter)->ArgName("moving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
