// Frame time of the renderer offscreen at the phone's 720 x 1280: a lit scene of
// 500 cubes with texts and sparks, the same with a UI-sized canvas on top, the
// ground mesh deformed every frame, and reading a frame back for a screenshot.
#include <algorithm>
#include <cmath>

#include <benchmark/benchmark.h>

#include "engine/render/render.h"

namespace {

using engine::Vector3;

struct Scene {
    engine::World world;
    engine::Graphics graphics;
    engine::MeshRenderer* ground = nullptr;
    bool ok = false;

    explicit Scene(int cubes) {
        ok = graphics.OpenOffscreen(720, 1280).Ok();
        auto& camera = world.CreateObject("Camera");
        camera.GetTransform().SetPosition({0, 15, -13});
        camera.GetTransform().SetEulerAngles({48, 0, 0});
        camera.AddComponent<engine::Camera>();
        auto& sun = world.CreateObject("Sun");
        sun.GetTransform().SetEulerAngles({50, 30, 0});
        sun.AddComponent<engine::DirectionalLight>();
        auto& groundObject = world.CreateObject("Ground");
        ground = groundObject.AddComponent<engine::MeshRenderer>();
        ground->SetOwnMesh(engine::Mesh::Grid({30, 30}, 100, 100));
        for (int i = 0; i < cubes; ++i) {
            auto& o = world.CreateObject("Cube");
            o.GetTransform().SetPosition({-10.45f + (i % 20) * 1.1f, 0.5f, -6 + (i / 20) * 1.1f});
            o.GetTransform().SetLocalScale({0.8f, 1, 0.8f});
            o.AddComponent<engine::MeshRenderer>()->colour = {0.3f + (i % 5) * 0.15f, 0.6f,
                                                              0.9f - (i % 3) * 0.2f, 1};
        }
        for (int i = 0; i < 10; ++i) {
            auto& o = world.CreateObject("Label");
            o.GetTransform().SetPosition({-4.0f + i, 3, 2.0f + i});
            auto* t = o.AddComponent<engine::WorldText>();
            t->text = "+15xp";
            t->faceCamera = true;
        }
        auto* sparks = world.CreateObject("Sparks").AddComponent<engine::ParticleSystem>();
        sparks->loop = true;
        sparks->rate = 60;
        // The font's atlas is baked at its first draw, once a process: not a frame's cost.
        engine::Font::Default().Atlas();
    }
};

void Counters(benchmark::State& state, const engine::Graphics& graphics) {
    state.counters["draw_calls"] = graphics.Stats().drawCalls;
    state.counters["triangles"] = graphics.Stats().triangles;
}

void Frame500Cubes(benchmark::State& state) {
    Scene scene(500);
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    for (auto _ : state) {
        scene.graphics.Frame(scene.world, 1.0f / 60);
        scene.graphics.Finish();
    }
    Counters(state, scene.graphics);
}
BENCHMARK(Frame500Cubes)->Unit(benchmark::kMillisecond);

// With about as much UI as the game shows: 60 panels and buttons, 30 labels.
void Frame500CubesWithCanvas(benchmark::State& state) {
    Scene scene(500);
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    scene.graphics.AddOverlay(0, [](engine::Canvas2D& canvas) {
        for (int i = 0; i < 60; ++i) {
            engine::Quad q;
            q.rect = {{20.0f + (i % 6) * 115, 40.0f + (i / 6) * 120}, {100, 100}};
            q.shape = engine::QuadShape::Rounded;
            q.cornerRadius = 16;
            q.colour = {1, 1, 1, 0.8f};
            q.fill = i % 3 ? engine::FillMethod::None : engine::FillMethod::Radial;
            q.fillAmount = 0.5f;
            canvas.DrawQuad(q);
        }
        engine::TextStyle style;
        style.size = 28;
        for (int i = 0; i < 30; ++i)
            canvas.DrawText("Upgrade 1.5K", {{20, 40.0f + i * 40}, {300, 40}}, style);
    });
    for (auto _ : state) {
        scene.graphics.Frame(scene.world, 1.0f / 60);
        scene.graphics.Finish();
    }
    Counters(state, scene.graphics);
}
BENCHMARK(Frame500CubesWithCanvas)->Unit(benchmark::kMillisecond);

// The ground (101 x 101 vertices) deformed every frame, as the hole does.
void Frame500CubesDeformedGround(benchmark::State& state) {
    Scene scene(500);
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::Mesh& mesh = scene.ground->OwnMesh();
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        const float cx = std::sin(t);
        // The hole's neighbourhood: 30 x 30 vertices in the middle of the grid.
        for (int j = 35; j < 65; ++j) {
            for (auto& v : mesh.EditVertices(static_cast<size_t>(j) * 101 + 35, 30)) {
                v.position.y = -std::max(0.0f, 2 - glm::length(Vector3(v.position.x - cx, 0, v.position.z)));
            }
        }
        scene.graphics.Frame(scene.world, 1.0f / 60);
        scene.graphics.Finish();
    }
    Counters(state, scene.graphics);
}
BENCHMARK(Frame500CubesDeformedGround)->Unit(benchmark::kMillisecond);

void ReadFrameBack(benchmark::State& state) {
    Scene scene(500);
    if (!scene.ok) {
        state.SkipWithError("no GL context");
        return;
    }
    scene.graphics.Frame(scene.world, 1.0f / 60);
    for (auto _ : state) benchmark::DoNotOptimize(scene.graphics.ReadFrame());
}
BENCHMARK(ReadFrameBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
