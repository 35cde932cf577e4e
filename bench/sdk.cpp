// Cost of the debug console on a drawn frame, offscreen at the phone's 720 x 1280:
// an empty frame with the console hidden, shown and unchanged, and shown with a
// new log line every frame (the picture changes each time).
#include <benchmark/benchmark.h>

#include "engine/render/render.h"
#include "engine/sdk/sdk.h"

namespace {

enum class Console { Hidden, Unchanged, NewLineEachFrame };

void ConsoleFrame(benchmark::State& state) {
    const auto mode = static_cast<Console>(state.range(0));
    engine::World world;
    engine::Graphics graphics;
    if (!graphics.OpenOffscreen(720, 1280)) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::Platform platform(1, &graphics);
    engine::DebugConsole& console = platform.Console();
    for (int i = 0; i < 200; ++i) console.Add({engine::log::Level::Info, "bench", "a line of the log", 0});
    if (mode != Console::Hidden) console.Show();
    // The first frames build ImGui's font atlas and the window.
    for (int i = 0; i < 3; ++i) {
        platform.Update(1.0f / 60);
        graphics.Frame(world, 1.0f / 60);
    }
    graphics.Finish();
    int n = 0;
    for (auto _ : state) {
        if (mode == Console::NewLineEachFrame)
            console.Add({engine::log::Level::Warning, "bench", "line " + std::to_string(n++), 0});
        // As the frame loop does: the Animators stage works the window out, the
        // Render stage draws it.
        platform.Update(1.0f / 60);
        graphics.Frame(world, 1.0f / 60);
        graphics.Finish();
    }
}
BENCHMARK(ConsoleFrame)
    ->ArgName("console")
    ->Arg(static_cast<int>(Console::Hidden))
    ->Arg(static_cast<int>(Console::Unchanged))
    ->Arg(static_cast<int>(Console::NewLineEachFrame))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
