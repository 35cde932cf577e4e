// The frame a player sees: the shipped game data, the mining demo's heaviest
// area (the last of the cycle, 420 blocks) with the pilot at work in it, and
// the game scene over the same area with its panels (Game...Frame), drawn
// at the phone's 720 x 1280 on whatever GL the machine has (a software renderer
// here): offscreen, and in a window when there is a display (run it under
// `xvfb-run -s "-screen 0 720x1280x24"` where there is none). Times are wall
// time, as the frame's budget is: the software renderer draws on threads of its
// own, which a thread's CPU clock would miss; the process's CPU time a frame
// (every thread) says how much work that was, whatever else the machine runs.
//
// Counters: the frame (game and drawing, waited for with Finish, or with the
// swap in a window) and the drawing alone (the Render stage to the end of the
// frame), medians and the 95th percentile; the process's CPU time a frame; draw
// calls and triangles of the last frame; blocks alive.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "autoplay/autopilot.h"
#include "engine/app/app.h"
#include "shipped_game.h"
#include "mining/blocks.h"
#include "services/ads/ad_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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

    PlayedArea(int area, bool window, const char* sceneName) {
        engine = bench::MakeShippedGameAt(prefsPath, area);
        if (!engine) return;
        const int scene = engine->GetAssets().SceneIndex(sceneName);
        ok = scene >= 0 && Open(window) && engine->Start(scene);
        if (!ok) return;
        // Added after the engine's own work of each stage: the last animator marks
        // where drawing starts.
        engine->AddStage(engine::Stage::Animators, [this] { renderStart = Clock::now(); });
        engine->GetWorld().CreateObject("Autopilot").AddComponent<Autoplay::Autopilot>();
        // Into the area: the pilot's first touch, the blades at the first stacks.
        for (int i = 0; i < 240; ++i) Frame();
    }
    bool Open(bool window) {
        auto& graphics = engine->GetGraphics();
        return window ? graphics.OpenWindow({}).Ok() : graphics.OpenOffscreen(720, 1280).Ok();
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

void Played(benchmark::State& state, bool window, const char* scene = "MiningDemo", bool underAd = false) {
    PlayedArea play(static_cast<int>(state.range(0)), window, scene);
    if (!play.ok) return state.SkipWithError(window ? "no window (no display?)" : "the game did not start offscreen");
    if (underAd) {
        // The interstitial the game shows after an offer, loaded in the frames
        // above; the pilot closes it when its 5 s are up, after the 240 frames.
        if (!ADManager::instance || !ADManager::instance->ReadyForShow())
            return state.SkipWithError("no interstitial loaded");
        ADManager::instance->ShowInterstitial({}, {});
    }
    std::vector<double> frames, drawing;
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        play.Frame();
        const auto t1 = Clock::now();
        const double frame = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(frame);
        frames.push_back(frame);
        drawing.push_back(std::chrono::duration<double>(t1 - play.renderStart).count());
    }
    const double cpu = ProcessCpuSeconds() - cpu0;
    int alive = 0;
    for (auto* b : play.engine->GetWorld().Live<Game::Scripts::Play::MineIdle::Blocks>()) alive += !b->isKilled;
    const auto& stats = play.engine->GetGraphics().Stats();
    state.counters["frame_median_ms"] = Quantile(frames, 0.5) * 1e3;
    state.counters["frame_p95_ms"] = Quantile(frames, 0.95) * 1e3;
    state.counters["drawing_median_ms"] = Quantile(drawing, 0.5) * 1e3;
    state.counters["drawing_p95_ms"] = Quantile(drawing, 0.95) * 1e3;
    state.counters["process_cpu_ms"] = frames.empty() ? 0 : cpu / static_cast<double>(frames.size()) * 1e3;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["ranges_uploaded"] = stats.rangesUploaded;
    state.counters["meshes_uploaded"] = stats.meshesUploaded;
    state.counters["blocks_alive"] = alive;
}
void RenderedFrame(benchmark::State& state) {
    Played(state, false);
}
// The first area (27 blocks) beside the last (420).
BENCHMARK(RenderedFrame)->ArgName("area")->Arg(0)->Arg(12)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// The same frame shown in a window: what `./play` draws, without its pacing.
void WindowFrame(benchmark::State& state) {
    Played(state, true);
}
BENCHMARK(WindowFrame)->ArgName("area")->Arg(12)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// The game scene itself, as `sinkhole --autoplay` plays it: the same area under
// the game's panels (the level bar, the offer's countdown, the coins, the
// joystick), whose blended shapes the demo does not draw.
void GameRenderedFrame(benchmark::State& state) {
    Played(state, false, "Game");
}
BENCHMARK(GameRenderedFrame)->ArgName("area")->Arg(12)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);
void GameWindowFrame(benchmark::State& state) {
    Played(state, true, "Game");
}
BENCHMARK(GameWindowFrame)->ArgName("area")->Arg(12)->UseManualTime()->Iterations(600)->Unit(benchmark::kMillisecond);

// The same with a full-screen advertisement over it, which hides the game.
void GameWindowFrameUnderAd(benchmark::State& state) {
    Played(state, true, "Game", true);
}
BENCHMARK(GameWindowFrameUnderAd)->ArgName("area")->Arg(12)->UseManualTime()->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
