// The frame a player sees: the shipped game data, the mining demo's heaviest
// area (the last of the cycle, 420 blocks) with the pilot at work in it, drawn
// offscreen at the phone's 720 x 1280 on whatever GL the machine has (a software
// renderer here). Times are wall time, as the frame's budget is: the software
// renderer draws on threads of its own, which a thread's CPU clock would miss.
//
// Counters: the frame (game and drawing, waited for with Finish) and the
// drawing alone (the Render stage to the end of Finish), medians and the 95th
// percentile; draw calls and triangles of the last frame; blocks alive.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "autoplay/autopilot.h"
#include "engine/app/app.h"
#include "engine/prefs/prefs.h"
#include "mining/blocks.h"

namespace {

using Clock = std::chrono::steady_clock;

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    const auto at = static_cast<std::ptrdiff_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + at, v.end());
    return v[static_cast<size_t>(at)];
}

// The game as `sinkhole --scene MiningDemo --autoplay` runs it, saved at `area`.
struct PlayedArea {
    std::filesystem::path prefsPath =
        std::filesystem::temp_directory_path() / fmt::format("sinkhole-bench-play-{}.json", ::getpid());
    std::unique_ptr<engine::Engine> engine;
    Clock::time_point renderStart;
    bool ok = false;

    explicit PlayedArea(int area) {
        {
            auto prefs = engine::Prefs::Open(prefsPath);
            ok = prefs.SetInt("GroundControllerunit", area).Ok() && prefs.Save().Ok();
        }
        engine::EngineOptions options;
        options.dataDir = SINKHOLE_SOURCE_DATA_DIR;
        options.prefsPath = prefsPath;
        options.seed = 3;
        engine = std::make_unique<engine::Engine>(options);
        ok = ok && engine->GetAssets().LoadProject(engine->GetWorld()).Ok();
        const int scene = engine->GetAssets().SceneIndex("MiningDemo");
        ok = ok && scene >= 0 && engine->GetGraphics().OpenOffscreen(720, 1280).Ok() && engine->Start(scene);
        if (!ok) return;
        // Added after the engine's own work of each stage: the last animator marks
        // where drawing starts.
        engine->AddStage(engine::Stage::Animators, [this] { renderStart = Clock::now(); });
        engine->GetWorld().CreateObject("Autopilot").AddComponent<Autoplay::Autopilot>();
        // Into the area: the pilot's first touch, the blades at the first stacks.
        for (int i = 0; i < 240; ++i) Frame();
    }
    ~PlayedArea() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove(prefsPath, ec);
    }

    void Frame() {
        engine->Step(engine->FixedFrameTime());
        engine->GetGraphics().Finish();
    }
};

void RenderedFrame(benchmark::State& state) {
    PlayedArea play(static_cast<int>(state.range(0)));
    if (!play.ok) return state.SkipWithError("the game did not start offscreen");
    std::vector<double> frames, drawing;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        play.Frame();
        const auto t1 = Clock::now();
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(frame);
        frames.push_back(frame);
        drawing.push_back(std::chrono::duration<double>(t1 - play.renderStart).count());
    }
    int alive = 0;
    for (auto* b : play.engine->GetWorld().Live<Game::Scripts::Play::MineIdle::Blocks>()) alive += !b->isKilled;
    const auto& stats = play.engine->GetGraphics().Stats();
    state.counters["frame_median_ms"] = Quantile(frames, 0.5) * 1e3;
    state.counters["frame_p95_ms"] = Quantile(frames, 0.95) * 1e3;
    state.counters["drawing_median_ms"] = Quantile(drawing, 0.5) * 1e3;
    state.counters["drawing_p95_ms"] = Quantile(drawing, 0.95) * 1e3;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["ranges_uploaded"] = stats.rangesUploaded;
    state.counters["meshes_uploaded"] = stats.meshesUploaded;
    state.counters["blocks_alive"] = alive;
}
// The first area (27 blocks) beside the last (420).
BENCHMARK(RenderedFrame)->ArgName("area")->Arg(0)->Arg(12)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
