// The mining play's costs with the blocks, the blade ring and the effects:
//  (a) a headless frame of a full area: one area of 500 blocks (300 of them in
//      100 stacks of three), the ring of 6 blades at its fastest (one turn per
//      0.4 s) wearing down the blocks it passes, 40 dead blocks falling through
//      the open hole (put back above it when they have fallen), 20 floating
//      texts alive; beside it, from the same frames, the physics step's share
//      (timed from the last physics-step hook to the end of the physics stage:
//      the module's pick-up of changes, Bullet's simulation, the pose write-back
//      and the contact reports with the game's handlers) and the rest of the frame,
//      both in the thread's CPU time;
//  (b) 1,000 block deaths in a row, in 10 cycles of an area of 100 blocks that
//      is instantiated, worn down at once (kill, shrink, fragment, fall into the
//      Destroyer, text, destroy) and removed: the cost per death above an empty
//      frame, and the heap in use and the live objects after every cycle;
//  (c) a headless frame of the heaviest authored area as shipped (Levels/12 of
//      data/, the shipped level template's character and ring, the blade-ring
//      demo's tracks with the ring's speed at its fastest, one turn per 0.4 s):
//      the autoplay pilot at work on its stacks (after 4 s of its play, and
//      after 20 and 30 s, when its kills lie about the area), 40 dead blocks kept falling
//      through the opening (dropped above it again whenever they are below the
//      ground), and whatever the ring's own kills leave lying about (the other
//      living blocks are made to outlast the timed frames); the same
//      counters as (a), with the dead bodies alive and those asleep.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "autoplay/autopilot.h"
#include "economy/incremental/ui_incremental.h"
#include "economy/pool/particle_manager.h"
#include "engine/physics/physics.h"
#include "engine/physics/ground_mesh.h"
#include "ground_asset.h"
#include "shipped_game.h"
#include "mining/blocks.h"
#include "mining/saw_skills.h"
#include "support/test_engine.h"
#include "thread_clock.h"

namespace {

using engine::Vector3;
using Game::Scripts::Play::MineIdle::Blocks;
using Game::Scripts::Play::MineIdle::Ground;
using Game::Scripts::Play::MineIdle::ParticleManager;
using Game::Scripts::Play::MineIdle::SawSkills;

constexpr float kFrame = 1.0f / 60;

// Marks the end of the physics-step hooks: created last, it runs last.
struct StepMark : engine::Component {
    std::int64_t at = 0;
    void OnPhysicsStep() override { at = sinkhole::bench::ThreadNanoseconds(); }
};
const bool g_registered = engine::reflect::Register<StepMark>("Bench::StepMark").Base<engine::Component>();

// The calling thread's CPU time: other programs on a shared machine slow the wall clock, not this.
std::int64_t Now() {
    return sinkhole::bench::ThreadNanoseconds();
}
double Seconds(std::int64_t a, std::int64_t b) {
    return static_cast<double>(b - a) * 1e-9;
}
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The physics stage's share of each frame: from the last physics-step hook to
// the end of the stage, summed over the frame's steps.
struct PhysicsShare {
    StepMark* mark = nullptr;
    double seconds = 0;
    int steps = 0;

    // Call once the scene's own objects exist, so the mark's hook runs last.
    void Attach(engine::Engine& e) {
        mark = e.GetWorld().CreateObject("StepMark").AddComponent<StepMark>();
        e.AddStage(engine::Stage::Physics, [this] {
            seconds += Seconds(mark->at, Now());
            ++steps;
        });
    }
};

// Times `scene.Frame()` once per iteration in the thread's CPU time and sets
// the median counters of the frame, its physics step and the rest (from the
// frames with exactly one step).
template <class Scene>
void TimeFrames(benchmark::State& state, Scene& scene) {
    std::vector<double> frames, physics, game;
    for (auto _ : state) {
        scene.share.seconds = 0;
        scene.share.steps = 0;
        const auto t0 = Now();
        scene.Frame();
        const double t = Seconds(t0, Now());
        state.SetIterationTime(t);
        frames.push_back(t);
        if (scene.share.steps == 1) {
            physics.push_back(scene.share.seconds);
            game.push_back(t - scene.share.seconds);
        }
    }
    state.counters["frame_median_us"] = Median(frames) * 1e6;
    state.counters["physics_step_median_us"] = Median(physics) * 1e6;
    state.counters["rest_of_frame_median_us"] = Median(game) * 1e6;
    state.counters["rest_over_physics"] = Median(game) / std::max(1e-9, Median(physics));
}

// What both scenes share: the project, the level with its character, the text
// pool and its managers, the speed track (7.5 after one step).
void WriteCommon(sinkhole::test::TestEngine& env) {
    env.Write("project", R"({"tags": ["Player", "Destroyer", "MainCamera"], "layers": ["Default", "Untouched"],
        "scenes": ["T"], "physics": {"ignore": [["Untouched", "Untouched"]]}})");
    env.Write("GameSettings", R"({"type": "GameSettings"})");
    std::string events;
    for (const char* e : {"onLevelLoad", "onLevelStart", "onLevelSuccess", "onLevelFail", "Speed"}) {
        env.Write(std::string("Events/") + e, R"({"type": "GameEvent"})");
        if (std::string(e) != "Speed") events += fmt::format(R"({}"{}": "Events/{}")", events.empty() ? "" : ", ", e, e);
    }
    env.Write("Effects/Text", R"({"template": {"name": "Text", "components": [{"type": "WorldText"}]}})");
    env.Write("LevelSettings", R"({"type": "LevelSettings", "allLevelTemplates": ["LevelTemplates/L"],
        "editorSortedLevelTemplates": ["LevelTemplates/L"]})");
}

std::string Managers() {
    return R"(
        {"name": "Camera", "tag": "MainCamera", "position": [0, 14, -9], "rotation": [55, 0, 0], "components": [{"type": "Camera"}]},
        {"name": "IncrementalController", "components": [{"type": "IncrementalController", "speedIncremental": "Speed"}]},
        {"name": "Speed", "components": [{"type": "UIIncremental", "priceAmountList": [0, 0, 0],
            "standartIncremental": {"valueList": [1, 7.5], "relatedGameEvent": "Events/Speed"}}]},
        {"name": "SaveSystem", "components": [{"type": "SaveSystem"}]},
        {"name": "LevelManager", "components": [{"type": "LevelManager"}]},
        {"name": "Pool", "components": [{"type": "Game::Scripts::Play::MineIdle::PoolManager", "poolItems": [
            {"name": "Text", "itemTemplate": "Effects/Text", "amount": 30}]}]},
        {"name": "Effects", "components": [{"type": "Game::Scripts::Play::MineIdle::ParticleManager"}]},
        {"name": "Wallet", "components": [{"type": "Game::Scripts::Play::MineIdle::MoneyController"}]})";
}

std::string Block(const std::string& name, float x, float y, float z, const char* ground = "Area") {
    return fmt::format(R"({{"name": "{}", "position": [{}, {}, {}], "scale": 0.6, "components": [
        {{"type": "MeshRenderer", "primitive": "Cube"}}, {{"type": "BoxCollider", "isTrigger": true}},
        {{"type": "Blocks", "relatedGround": "{}", "moneyAmount": 15}}]}})",
                       name, x, y, z, ground);
}

// (a) The full area.
struct FullArea {
    sinkhole::test::TestEngine env{"bench-play"};
    engine::Engine* engine = nullptr;
    bool ok = false;
    PhysicsShare share;
    std::vector<engine::Ref<Blocks>> falling;
    double nextText = 0;
    Vector3 hole{0, 0, 0};

    FullArea() {
        WriteCommon(env);
        // The ring under the character: six holders, each blade 4 units out.
        env.Write("Bullets/Edge", R"({"template": {"name": "Edge", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [0.05, 0.25, 0.4]}, {"type": "Bullet"}]}})");
        env.Write("LevelTemplates/L", R"({"template": {"name": "L", "components": [{"type": "Level", "levelEvents": {)" +
                                          std::string(R"("onLevelLoad": "Events/onLevelLoad", "onLevelStart": "Events/onLevelStart",
            "onLevelSuccess": "Events/onLevelSuccess", "onLevelFail": "Events/onLevelFail"}}],
          "children": [{"name": "Character", "tag": "Player", "position": [0, 0.9, 0], "components": [
              {"type": "Rigidbody", "useGravity": false, "constraints": ["FreezePositionY", "FreezeRotation"]},
              {"type": "CapsuleCollider", "isTrigger": true, "radius": 0.4, "height": 1.6},
              {"type": "Player"}],
            "children": [{"name": "Ring", "position": [0, -0.9, 0], "components": [
                {"type": "SawSkills", "centerTransform": "Character/Ring/Hub", "mainTemplate": "Character/Ring/Hub/Holder"},
                {"type": "GameEventListener", "gameEvent": "Events/Speed",
                 "eventResponse": [{"target": "Character/Ring", "method": "SawSkills.IncreaseSpeed"}]}],
              "children": [{"name": "Hub", "components": [{"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
                "children": [{"name": "Holder", "children": [{"name": "Blade", "position": [0, 0.4, 4], "children": [
                  {"instance": "Bullets/Edge", "set": {"Bullet.type": "Saw"}}]}]}]}]}]}]}})"));
        // The area: a 40 x 40 ground of 10,000 vertices with a 200-vertex opening.
        const auto g = sinkhole::test::Grid(20, 99, 200);
        float inside = 0;
        for (auto i : g.rim) inside = std::max(inside, glm::length(g.vertices[i]));
        std::string blocks;
        for (int b = 0; b < 200; ++b)
            blocks += ", " + Block(fmt::format("B{}", b), -14.25f + 1.5f * static_cast<float>(b % 20), 0.3f,
                                   -14.25f + 3.0f * static_cast<float>(b / 20));
        for (int s = 0; s < 100; ++s) {
            std::string stack;
            for (int k = 0; k < 3; ++k)
                stack += (k ? ", " : "") + Block(fmt::format("S{}", k), 0, 0.3f + 0.6f * static_cast<float>(k), 0);
            blocks += fmt::format(R"(, {{"name": "Stack{}", "position": [{}, 0, {}], "components": [{{"type": "StackParent"}}],
                "children": [{}]}})",
                                  s, -13.5f + 3.0f * static_cast<float>(s % 10), -12.75f + 3.0f * static_cast<float>(s / 10),
                                  stack);
        }
        env.Write("T", R"({"scene": [)" + Managers() + R"(,
            {"name": "Destroyer", "tag": "Destroyer", "position": [0, -30, 0],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [100, 2, 100]}]},
            {"name": "Area", "components": [{"type": "Ground", "holeMovemment": "Area/Hole"}], "children": [
              {"name": "Surface", "components": [{"type": "MeshRenderer", "mesh": "Grounds/Bench"}, {"type": "MeshCollider"}]},
              {"name": "Hole", "components": [{"type": "HoleCenter"},
                {"type": "HoleMovement", "meshFilter": "Area/Surface", "meshCollider": "Area/Surface", "radius": )" +
                                     fmt::format("{}", inside + 0.05f) + R"(, "holeCenter": "Area/Hole"}]})" +
                                     blocks + "]}]}");
        engine = &env.Start();
        sinkhole::bench::AddGroundMesh(*engine, "Grounds/Bench", g);
        ok = engine->GetAssets().LoadProject(engine->GetWorld()).Ok() && engine->Start(0);
        if (!ok) return;
        engine->RunFrames(1);
        engine::World& world = engine->GetWorld();
        for (Blocks* b : world.FindAll<Blocks>()) b->health = 1e9f;
        engine->RunFrames(1);
        SawSkills& ring = *world.FindFirst<SawSkills>();
        for (int i = 0; i < 3; ++i) ring.OnIncreaseCount();
        Ground& area = *world.FindObject("Area")->GetComponent<Ground>();
        area.StartCalculation();
        // The hole opened without making the area current: deaths count on the area.
        area.holeMovemment->isSelected = true;
        area.holeMovemment->OpenHole();
        world.FindObject("Speed")->GetComponent<Game::Scripts::Play::Idle::UIIncremental>()->OnClickButton();
        // 40 of the loose blocks die and fall through the opening, again and again.
        for (int b = 0; b < 40; ++b) {
            Blocks& block = *world.FindObject(fmt::format("Area/B{}", 5 * b))->GetComponent<Blocks>();
            block.GetDamage(2e9f);
            falling.emplace_back(&block);
        }
        share.Attach(*engine);
        for (int i = 0; i < 120; ++i) Frame();
    }

    // One frame with the play kept as it is: the fallen put back above the
    // opening, fragments taken away, a text every 0.04 s.
    void Frame() {
        engine::World& world = engine->GetWorld();
        int i = 0;
        for (auto& b : falling) {
            ++i;
            if (!b || b->GetTransform().Position().y > -4) continue;
            const float a = 2.4f * static_cast<float>(i);
            b->GetTransform().SetPosition({std::cos(a), 1.5f + 0.05f * static_cast<float>(i), std::sin(a)});
            b->GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, 0});
        }
        for (Blocks* b : world.Created<Blocks>())
            if (b->isClone) world.Destroy(b->Owner());
        const double now = engine->GetClock().Time();
        while (nextText <= now) {
            ParticleManager::Instance()->CreateText(world.FindObject("Area/Hole")->GetTransform(), "+15xp");
            nextText += 0.04;
        }
        engine->Step(kFrame);
    }
};

void FullAreaFrame(benchmark::State& state) {
    FullArea s;
    if (!s.ok) return state.SkipWithError("the scene did not start");
    TimeFrames(state, s);
    engine::World& world = s.engine->GetWorld();
    int texts = 0, blocks = 0, dead = 0;
    for (auto* t : world.Live<engine::WorldText>()) texts += t != nullptr;
    for (Blocks* b : world.Created<Blocks>()) (b->isKilled ? dead : blocks)++;
    const SawSkills& ring = *world.FindFirst<SawSkills>();
    state.counters["texts"] = texts;
    state.counters["blocks"] = blocks;
    state.counters["falling"] = dead;
    state.counters["blades"] = static_cast<double>(ring.knifelist.size());
    state.counters["s_per_turn"] = 3 / ring.KnifeTurnSpeed();
}
BENCHMARK(FullAreaFrame)->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

// (c) The heaviest authored area, as shipped.
struct AuthoredArea {
    std::filesystem::path prefsPath = std::filesystem::temp_directory_path() /
                                      fmt::format("sinkhole-bench-authored-{}.json", ::getpid());
    std::unique_ptr<engine::Engine> engine;
    bool ok = false;
    PhysicsShare share;
    std::vector<engine::Ref<Blocks>> falling;
    engine::Ref<engine::Transform> hole;
    engine::Ref<Autoplay::Autopilot> pilot;

    // `playSeconds` of the pilot's play before the 40 die and the frames are timed.
    AuthoredArea(int area, int playSeconds) {
        engine = bench::MakeShippedGameAt(prefsPath, area);
        if (!engine) return;
        const int scene = engine->GetAssets().SceneIndex("BladeRingDemo");
        ok = scene >= 0 && engine->Start(scene);
        if (!ok) return;
        engine::World& world = engine->GetWorld();
        // The steps are the bench's: the ring at its fastest, nothing else.
        if (auto* purchases = world.FindObject("Purchases")) world.DestroyImmediate(*purchases);
        world.CreateObject("Autopilot").AddComponent<Autoplay::Autopilot>()->logEvery = 0;
        engine->RunFrames(2);
        auto* speed = world.FindObject("Tracks/Speed");
        ok = speed != nullptr;
        if (!ok) return;
        for (int i = 0; i < 4; ++i) speed->GetComponent<Game::Scripts::Play::Idle::UIIncremental>()->OnClickButton();
        // Into the area: the first touch, the ring at the first stacks, and the
        // dead that its play leaves lying about.
        engine->RunSeconds(playSeconds);
        pilot = world.FindFirst<Autoplay::Autopilot>();
        ok = pilot && pilot->GetTally().areasPassed == 0;  // still on the area
        if (!ok) return;
        for (Ground* g : world.FindAll<Ground>())
            if (g->isSelected && g->holeMovemment) hole = &g->holeMovemment->GetTransform();
        ok = hole != nullptr;
        if (!ok) return;
        // The 40 falling: the living blocks nearest the hole die at once.
        std::vector<Blocks*> living;
        for (Blocks* b : world.FindAll<Blocks>())
            if (!b->isKilled && b->relatedGround && b->relatedGround->isSelected) living.push_back(b);
        const Vector3 at = hole->Position();
        std::sort(living.begin(), living.end(), [&](Blocks* a, Blocks* b) {
            return glm::length(a->GetTransform().Position() - at) < glm::length(b->GetTransform().Position() - at);
        });
        for (size_t i = 0; i < living.size() && falling.size() < 40; ++i) {
            living[i]->GetDamage(2e9f);
            falling.emplace_back(living[i]);
        }
        // The rest outlive the timed frames, so the area stays as it is (the pilot
        // goes on steering the ring from stack to stack, the hole with it).
        for (size_t i = falling.size(); i < living.size(); ++i) living[i]->health = 1e9f;
        share.Attach(*engine);
        for (int i = 0; i < 120; ++i) Frame();
    }
    ~AuthoredArea() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove(prefsPath, ec);
    }

    // One frame; the 40 that have fallen below the ground are dropped over the
    // opening again before the Destroyer takes them: round the character's
    // catcher (radius 0.45) and inside the rim (1.4), where knocked-back blocks
    // come down in play, not piled on the catcher's top.
    void Frame() {
        int i = 0;
        const Vector3 at = hole ? hole->Position() : Vector3(0);
        for (auto& b : falling) {
            ++i;
            if (!b || b->GetTransform().Position().y > -0.4f) continue;
            const float a = 2.4f * static_cast<float>(i);
            b->GetTransform().SetPosition(at + Vector3(0.95f * std::cos(a), 1.5f + 0.05f * static_cast<float>(i),
                                                       0.95f * std::sin(a)));
            if (auto* body = b->GetComponent<engine::Rigidbody>()) body->SetVelocity({0, 0, 0});
        }
        engine->Step(engine->FixedFrameTime());
    }
};

void AuthoredAreaFrame(benchmark::State& state) {
    AuthoredArea s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!s.ok) return state.SkipWithError("the shipped game did not start at the area, or its play left it");
    TimeFrames(state, s);
    engine::World& world = s.engine->GetWorld();
    int living = 0, dead = 0, asleep = 0, kept = 0;
    for (Blocks* b : world.Live<Blocks>()) {
        if (!b) continue;
        if (!b->isKilled) {
            ++living;
            continue;
        }
        ++dead;
        if (auto* body = b->GetComponent<engine::Rigidbody>(); body && body->IsSleeping()) ++asleep;
    }
    for (auto& b : s.falling) kept += b ? 1 : 0;
    const SawSkills& ring = *world.FindFirst<SawSkills>();
    state.counters["blocks_living"] = living;
    state.counters["dead_bodies"] = dead;
    state.counters["dead_asleep"] = asleep;
    state.counters["falling_kept"] = kept;
    state.counters["areas_passed"] = s.pilot ? s.pilot->GetTally().areasPassed : -1;
    state.counters["blades"] = static_cast<double>(ring.knifelist.size());
    state.counters["s_per_turn"] = 3 / ring.KnifeTurnSpeed();
}
BENCHMARK(AuthoredAreaFrame)
    ->ArgNames({"area", "played_s"})
    ->Args({12, 4})
    ->Args({12, 20})
    ->Args({12, 30})
    ->UseManualTime()->Iterations(1200)->Unit(benchmark::kMicrosecond);

// (b) Deaths in a row.
struct DeathCycles {
    sinkhole::test::TestEngine env{"bench-deaths"};
    engine::Engine* engine = nullptr;
    bool ok = false;

    DeathCycles() {
        WriteCommon(env);
        env.Write("LevelTemplates/L", R"({"template": {"name": "L", "components": [{"type": "Level", "levelEvents": {
            "onLevelLoad": "Events/onLevelLoad", "onLevelStart": "Events/onLevelStart",
            "onLevelSuccess": "Events/onLevelSuccess", "onLevelFail": "Events/onLevelFail"}}],
          "children": [{"name": "Character", "tag": "Player", "position": [0, 0.9, -30], "components": [{"type": "Player"}]}]}})");
        std::string blocks;
        for (int b = 0; b < 100; ++b)
            blocks += fmt::format("{}{}", b ? ", " : "",
                                  Block(fmt::format("B{}", b), -9.0f + 2.0f * static_cast<float>(b % 10), 0.3f,
                                        -9.0f + 2.0f * static_cast<float>(b / 10), "."));
        env.Write("Areas/Cycle", R"({"template": {"name": "Area", "components": [{"type": "Ground"}], "children": [)" +
                                     blocks + "]}}");
        env.Write("T", R"({"scene": [)" + Managers() + R"(,
            {"name": "Destroyer", "tag": "Destroyer", "position": [0, -4, 0],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [100, 2, 100]}]}]})");
        engine = &env.Start();
        ok = engine->GetAssets().LoadProject(engine->GetWorld()).Ok() && engine->Start(0);
        if (ok) engine->RunFrames(10);
    }
};

void BlockDeaths(benchmark::State& state) {
    DeathCycles s;
    if (!s.ok) return state.SkipWithError("the scene did not start");
    engine::Engine& e = *s.engine;
    engine::World& world = e.GetWorld();
    auto area = e.GetAssets().Load<engine::Template>("Areas/Cycle");
    if (!area) return state.SkipWithError("no area template");
    // An empty frame of the same scene.
    std::vector<double> empty;
    for (int i = 0; i < 120; ++i) {
        const auto t0 = Now();
        e.Step(kFrame);
        empty.push_back(Seconds(t0, Now()));
    }
    const double base = Median(empty);
    std::vector<double> heap, objects;
    double deathSeconds = 0;
    int deaths = 0;
    for (auto _ : state) {
        for (int cycle = 0; cycle < 10; ++cycle) {
            engine::SceneObject& made = world.Instantiate((*area)->Root());
            e.RunFrames(2);
            const auto t0 = Now();
            int frames = 0;
            for (Blocks* b : made.GetComponentsInChildren<Blocks>()) {
                b->GetDamage(2);
                ++deaths;
            }
            while (!made.GetComponentsInChildren<Blocks>().empty() && frames < 600) {
                e.Step(kFrame);
                ++frames;
            }
            deathSeconds += Seconds(t0, Now()) - frames * base;
            world.Destroy(made);
            e.RunFrames(60);  // the texts back in their pool
            heap.push_back(static_cast<double>(mallinfo2().uordblks));
            objects.push_back(static_cast<double>(world.AllComponents().size()));
        }
    }
    state.counters["deaths"] = deaths;
    state.counters["us_per_death"] = deathSeconds / deaths * 1e6;
    state.counters["empty_frame_us"] = base * 1e6;
    state.counters["heap_after_cycle1_kb"] = heap.front() / 1024;
    state.counters["heap_growth_cycles2to10_kb"] = (heap.back() - heap[1]) / 1024;
    double largestStep = 0;
    for (std::size_t i = 2; i < heap.size(); ++i) largestStep = std::max(largestStep, heap[i] - heap[i - 1]);
    state.counters["heap_largest_cycle_growth_kb"] = largestStep / 1024;
    state.counters["components_after_cycle1"] = objects.front();
    state.counters["components_after_cycle10"] = objects.back();
    state.counters["colliders_left"] = static_cast<double>(e.Physics().ColliderCount());
    state.counters["tweens_left"] = static_cast<double>(e.GetTweens().Count());
    state.counters["routines_left"] = static_cast<double>(e.GetRoutines().Count());
}
BENCHMARK(BlockDeaths)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
