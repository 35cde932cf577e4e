#include "app/game.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <CLI/CLI.hpp>

#include "engine/app/app.h"

namespace sinkhole {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

std::filesystem::path DefaultDataDir(const char* argv0) {
    // Installed: <prefix>/bin/sinkhole with <prefix>/share/sinkhole/data.
    std::error_code ec;
    const auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = exe.parent_path().parent_path() / "share" / "sinkhole" / "data";
        if (std::filesystem::exists(installed / "project.json", ec)) return installed;
    }
    (void)argv0;
    return SINKHOLE_SOURCE_DATA_DIR;
}

}  // namespace

int RunGame(int argc, const char* const* argv) {
    CLI::App cli{"Sinkhole: steer the hole, grind the blocks, clear the areas."};
    bool headless = false;
    double seconds = -1;
    long long frames = -1;
    std::uint64_t seed = 0;
    std::string dataDir, prefsPath, sceneName, logLevel = "info";
    cli.add_flag("--headless", headless,
                 "Run without a window (deterministic fixed frame time, no sleeping)");
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Stop after this many seconds of frame time")
                           ->check(CLI::NonNegativeNumber);
    auto* framesOpt =
        cli.add_option("--frames", frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    secondsOpt->excludes(framesOpt);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source (default: from the clock)");
    cli.add_option("--data", dataDir, "Data folder (default: the installed or in-tree data/)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--prefs", prefsPath, "Preference file (default: in the user's data folder)");
    cli.add_option("--scene", sceneName, "Start in this scene of the build list (default: the first)");
    cli.add_option("--log-level", logLevel, "debug, info, warning, error or off")
        ->check(CLI::IsMember({"debug", "info", "warning", "warn", "error", "off"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 1;
    }

    engine::log::Level level;
    engine::log::ParseLevel(logLevel, level);
    engine::log::SetLevel(level);
    if (!seedOpt->count()) {
        seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    if (!headless) {
        engine::log::Warning("app", "this build has no window yet; running headless");
        headless = true;
    }

    engine::EngineOptions options;
    options.dataDir = dataDir.empty() ? DefaultDataDir(argv[0]) : std::filesystem::path(dataDir);
    options.prefsPath =
        prefsPath.empty() ? engine::DefaultPrefsPath("sinkhole") : std::filesystem::path(prefsPath);
    options.seed = seed;
    engine::log::Info("app", "data {}, preferences {}, seed {}", options.dataDir.string(),
                      options.prefsPath.string(), seed);

    engine::Engine engine(options);
    if (!engine.GetAssets().LoadProject(engine.GetWorld())) return 1;
    int buildIndex = 0;
    if (!sceneName.empty()) {
        buildIndex = engine.GetAssets().SceneIndex(sceneName);
        if (buildIndex < 0) {
            engine::log::Error("app", "no scene named '{}' in the build list of {}", sceneName,
                               (options.dataDir / "project.json").string());
            return 1;
        }
    }
    if (engine.GetAssets().SceneCount() == 0) {
        engine::log::Error("app", "the build list of {} names no scene",
                           (options.dataDir / "project.json").string());
        return 1;
    }
    if (!engine.Start(buildIndex)) return 2;

    const auto wallStart = std::chrono::steady_clock::now();
    if (frames >= 0) {
        engine.RunFrames(static_cast<std::uint64_t>(frames));
    } else if (seconds >= 0) {
        engine.RunSeconds(seconds);
    } else {
        // No limit: play in real time until interrupted.
        std::signal(SIGINT, [](int) { g_interrupted = 1; });
        std::signal(SIGTERM, [](int) { g_interrupted = 1; });
        auto next = std::chrono::steady_clock::now();
        while (!g_interrupted && !engine.QuitRequested()) {
            engine.Step(engine.FixedFrameTime());
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(engine.FixedFrameTime()));
            std::this_thread::sleep_until(next);
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("sinkhole: %llu frames, %.3f game seconds, %.3f wall seconds\n",
                static_cast<unsigned long long>(engine.Clock().FrameCount()), engine.Clock().Time(), wall);
    std::fflush(stdout);
    return engine.ExitCode();
}

}  // namespace sinkhole
