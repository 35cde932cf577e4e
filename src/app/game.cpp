#include "app/game.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "app/pacing.h"
#include "app/validate/validate.h"
#include "autoplay/autopilot.h"
#include "engine/app/app.h"
#include "engine/base/platform.h"
#include "engine/input/input.h"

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

constexpr int kScreenWidth = 720;
constexpr int kScreenHeight = 1280;

// The loop of one run: fixed frame times headless, real ones paced to the
// target frame rate in a window; the screenshot taken after the first frame
// whose game time (or, with screenshotAtReal, real time) reaches its time.
struct Run {
    engine::Engine& engine;
    bool headless;
    std::string screenshot;
    double screenshotAt;
    // Real (frame) time goes on while the game is paused; game time stands still.
    bool screenshotAtReal = false;
    bool screenshotTaken = false;
    bool screenshotFailed = false;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

    // Scripted taps: game times at which the primary mouse button goes down in the
    // middle of the screen (and up a frame later).
    std::vector<double> taps;
    size_t nextTap = 0;
    bool tapHeld = false;
    // Where the taps land (screen pixels, origin bottom-left) and how long each
    // is held (game seconds; 0: released the next frame).
    engine::Vector2 tapAt{kScreenWidth / 2.0f, kScreenHeight / 2.0f};
    double holdSeconds = 0;
    double tapDownAt = 0;

    // --autoplay: a pilot plays; one is added to the world whenever it has none
    // (the game scene loads after the splash).
    bool autoplay = false;
    FramePacer pacer = {};
    FrameIntervals intervals = {};
    double lastWork = 0;  // seconds the last windowed frame took before its sleep
    // OpenSoundWhenShown: the scene the run started in, frames of the one after.
    std::optional<int> firstScene = std::nullopt;
    int framesOfNextScene = 0;
    bool soundOpened = false;

    bool Live() const { return !engine.QuitRequested() && !g_interrupted; }
    // Times are read at the start of a frame: the first frame at or past --at
    // (or --at-real) shows that moment.
    bool WantsScreenshot() const {
        return !screenshot.empty() && !screenshotTaken && ScreenshotClock() + 1e-6 >= screenshotAt;
    }
    double ScreenshotClock() const {
        return screenshotAtReal ? engine.GetClock().RealTime() : engine.GetClock().Time();
    }

    void ScriptedInput() {
        engine::Input& input = engine::Input::Current();
        if (tapHeld) {
            if (engine.GetClock().RealTime() + 1e-6 < tapDownAt + holdSeconds) return;
            input.InjectMouseButton(0, false);
            tapHeld = false;
            if (holdSeconds > 0)
                engine::log::Info("app", "scripted tap let go after {:.2f} s", engine.GetClock().RealTime() - tapDownAt);
        } else if (nextTap < taps.size() && engine.GetClock().Time() + 1e-6 >= taps[nextTap]) {
            ++nextTap;
            engine::log::Info("app", "scripted tap at {:.3f}", engine.GetClock().Time());
            input.InjectMouseMove(tapAt);
            input.InjectMouseButton(0, true);
            tapHeld = true;
            tapDownAt = engine.GetClock().RealTime();
        }
    }

    void Frame() {
        ScriptedInput();
        if (autoplay && !Autoplay::Autopilot::Find()) {
            engine.GetWorld().CreateObject("Autopilot").AddComponent<Autoplay::Autopilot>();
        }
        if (headless) {
            engine.Step(engine.FixedFrameTime());
        } else {
            if (!engine.GetGraphics().PollEvents()) {
                engine.RequestQuit(0);
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            const float real = std::chrono::duration<float>(now - last).count();
            if (engine.GetClock().FrameCount() > 0) {
                const double interval = std::chrono::duration<double>(now - last).count();
                intervals.Add(interval);
                if (interval >= 1.5 * engine.FixedFrameTime())
                    engine::log::Debug("app",
                                       "frame {} came {:.1f} ms after the one before (which took {:.1f} ms to "
                                       "make and draw), at {:.2f} s of real time",
                                       engine.GetClock().FrameCount(), interval * 1e3, lastWork * 1e3,
                                       engine.GetClock().RealTime());
            }
            last = now;
            OpenSoundWhenShown();
            engine.Step(real);
            lastWork = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
            Pace();
        }
        if (WantsScreenshot()) {
            screenshotTaken = true;
            if (auto saved = engine.GetGraphics().SaveScreenshot(screenshot); !saved) {
                engine::log::Error("render", "{}", saved.Error());
                screenshotFailed = true;
            }
        }
    }

    // Opening the sound device can take a tenth of a second. It is opened once
    // the game is on screen: at the second frame of the first scene loaded after
    // the start (the splash's), or a second into a run that loads none, so that
    // neither the first game frame nor a sound in play waits for it.
    void OpenSoundWhenShown() {
        if (soundOpened) return;
        const int scene = engine.GetWorld().ActiveScene().BuildIndex();
        if (!firstScene) firstScene = scene;
        if (scene != *firstScene) ++framesOfNextScene;
        if (framesOfNextScene < 2 && engine.GetClock().RealTime() < 1.0) return;
        soundOpened = true;
        engine.GetAudio().OpenOnce();
    }

    // Sleeps out the rest of the frame's slot when a target frame rate is set.
    // A browser page never sleeps: its display refresh paces the frames.
    void Pace() {
        const int fps = engine.GetClock().TargetFrameRate();
        if (fps <= 0 || engine::platform::kWeb) return;
        const auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / fps));
        const auto now = std::chrono::steady_clock::now();
        const auto next = pacer.Next(last, now, frame);
        if (next > now) std::this_thread::sleep_until(next);
    }

    void Frames(std::uint64_t count) {
        for (std::uint64_t i = 0; i < count && Live(); ++i) Frame();
    }
    void Seconds(double seconds) {
        const double end = engine.SimulatedSeconds() + seconds;
        while (Live() && engine.SimulatedSeconds() + 1e-6 < end) Frame();
    }
    void UntilScreenshot() {
        while (Live() && !screenshotTaken) Frame();
    }
    void Forever() {
        if (headless) {
            // Real time without a window: fixed steps, slept out.
            auto next = std::chrono::steady_clock::now();
            while (Live()) {
                Frame();
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(engine.FixedFrameTime()));
                std::this_thread::sleep_until(next);
            }
        } else {
            while (Live()) Frame();
        }
    }
};

// Exit codes of a run (app/game.h).
constexpr int kUsageError = 1;
constexpr int kBadData = 2;

// What one command line asks for.
struct CommandLine {
    bool help = false;  // --help was given; the help text has been printed
    bool headless = false;
    double seconds = -1;
    long long frames = -1;
    std::optional<std::uint64_t> seed;
    std::string dataDir, prefsPath, sceneName, logLevel = "info";
    std::string screenshot;
    double screenshotAt = 0;
    bool screenshotAtReal = false;  // --at-real rather than --at
    std::optional<std::vector<double>> taps;
    std::optional<std::vector<float>> tapAt;  // x, y from the screen's top-left
    double hold = 0;
    bool noTaps = false;
    bool autoplay = false;
    bool validate = false;
    std::optional<double> adFailures;
};

// The command line read, or CLI11's reason why it cannot be (already printed
// with a pointer to --help).
engine::Result<CommandLine> ReadCommandLine(int argc, const char* const* argv) {
    CLI::App cli{"Sinkhole: steer the hole, grind the blocks, clear the areas."};
    CommandLine c;
    std::uint64_t seed = 0;
    std::vector<double> taps;
    cli.add_flag("--headless", c.headless,
                 "Run without a window (deterministic fixed frame time, no sleeping)");
    auto* secondsOpt = cli.add_option("--seconds", c.seconds, "Stop after this many seconds of frame time")
                           ->check(CLI::NonNegativeNumber);
    auto* framesOpt =
        cli.add_option("--frames", c.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    secondsOpt->excludes(framesOpt);
    auto* screenshotOpt = cli.add_option("--screenshot", c.screenshot,
                                         "Write a PNG of the frame at --at seconds of game time, then stop "
                                         "(unless --seconds or --frames says how long to run)");
    auto* atOpt =
        cli.add_option("--at", c.screenshotAt, "Game time of the --screenshot frame (default 0: the first frame)")
            ->check(CLI::NonNegativeNumber)
            ->needs(screenshotOpt);
    double atReal = 0;
    auto* atRealOpt = cli.add_option("--at-real", atReal,
                                     "Real (frame) time of the --screenshot frame instead: it runs on while the "
                                     "game is paused")
                          ->check(CLI::NonNegativeNumber)
                          ->needs(screenshotOpt)
                          ->excludes(atOpt);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source (default: from the clock)");
    auto* tapsOpt = cli.add_option("--taps", taps,
                                   "Game times (seconds) of scripted taps in the middle of the screen; "
                                   "headless runs tap once at 1 s unless given, none with --no-taps")
                        ->delimiter(',')
                        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--no-taps", c.noTaps, "No scripted taps")->excludes(tapsOpt);
    std::vector<float> tapAt;
    auto* tapAtOpt = cli.add_option("--tap-at", tapAt,
                                    "Where the scripted taps land: X,Y in pixels of the 720 x 1280 screen from its "
                                    "top-left corner, as read off a screenshot (default: the middle)")
                         ->delimiter(',')
                         ->expected(2)
                         ->check(CLI::NonNegativeNumber)
                         ->excludes("--no-taps");
    cli.add_option("--hold", c.hold, "Seconds each scripted tap is held down (default 0: one frame)")
        ->check(CLI::NonNegativeNumber)
        ->excludes("--no-taps");
    cli.add_flag("--validate", c.validate,
                 "Check the data: load every file, instantiate every template, check the rules between files; "
                 "print each problem, exit 2 if there is one");
    cli.add_flag("--autoplay", c.autoplay,
                 "Play by itself through the on-screen joystick (no scripted taps unless --taps); prints a "
                 "summary line at the end");
    double adFailures = 0;
    auto* adFailuresOpt =
        cli.add_option("--ad-failures", adFailures,
                       "Share of advertisement loads and shows that fail (0 to 1), instead of AdSettings' rates")
            ->check(CLI::Range(0.0, 1.0));
    cli.add_option("--data", c.dataDir, "Data folder (default: the installed or in-tree data/)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--prefs", c.prefsPath, "Preference file (default: in the user's data folder)");
    cli.add_option("--scene", c.sceneName, "Start in this scene of the build list (default: the first)");
    cli.add_option("--log-level", c.logLevel, "debug, info, warning, error or off")
        ->check([](const std::string& name) { return engine::log::ParseLevel(name).Error(); });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Prints the help text, or the mistake with a pointer to --help.
        if (cli.exit(e) != 0) return engine::Fail(e.what());
        c.help = true;
        return c;
    }
    if (seedOpt->count()) c.seed = seed;
    if (adFailuresOpt->count()) c.adFailures = adFailures;
    if (atRealOpt->count()) {
        c.screenshotAt = atReal;
        c.screenshotAtReal = true;
    }
    if (tapsOpt->count()) c.taps = std::move(taps);
    if (tapAtOpt->count()) c.tapAt = std::move(tapAt);
    return c;
}

// The build index of the scene to start in: the one the command line names, else
// the first.
engine::Result<int> StartScene(const engine::Assets& assets, const std::string& sceneName,
                               const std::filesystem::path& dataDir) {
    if (sceneName.empty()) return 0;
    const int index = assets.SceneIndex(sceneName);
    if (index < 0) {
        return engine::Fail(fmt::format("no scene named '{}' in the build list of {}", sceneName,
                                        (dataDir / "project.json").string()));
    }
    return index;
}

// A preference file of its own for a run that must not touch the player's,
// removed when the run ends.
struct ScratchPrefs {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 fmt::format("sinkhole-validate-{}.json", static_cast<long>(::getpid()));
    ScratchPrefs() = default;
    ScratchPrefs(const ScratchPrefs&) = delete;
    ScratchPrefs& operator=(const ScratchPrefs&) = delete;
    ~ScratchPrefs() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

// --validate: every problem on its own line, a count at the end.
int Validate(engine::Engine& engine) {
    const std::vector<ContentProblem> problems = CheckContent(engine);
    for (const ContentProblem& p : problems) engine::log::Error("validate", "{}", Describe(p));
    const int refused = engine.GetAssets().ErrorCount();
    std::printf("sinkhole validate: %d files refused, %zu problems\n", refused, problems.size());
    std::fflush(stdout);
    return refused > 0 || !problems.empty() ? kBadData : 0;
}

}  // namespace

int RunGame(int argc, const char* const* argv) {
    auto read = ReadCommandLine(argc, argv);
    if (!read) return kUsageError;
    if (read->help) return 0;
    const CommandLine& c = *read;

    // The command line has refused any other word already.
    engine::log::SetLevel(*engine::log::ParseLevel(c.logLevel));
    const std::uint64_t seed =
        c.seed ? *c.seed : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const bool headless = c.headless;
    const std::string& screenshot = c.screenshot;
    const double screenshotAt = c.screenshotAt;

    engine::EngineOptions options;
    options.dataDir = c.dataDir.empty() ? DefaultDataDir(argv[0]) : std::filesystem::path(c.dataDir);
    options.prefsPath =
        c.prefsPath.empty() ? engine::DefaultPrefsPath("sinkhole") : std::filesystem::path(c.prefsPath);
    // The content check plays nothing: it leaves the player's preferences alone.
    std::optional<ScratchPrefs> scratchPrefs;
    if (c.validate && c.prefsPath.empty()) options.prefsPath = scratchPrefs.emplace().path;
    options.seed = seed;
    // The font's distance fields take most of a start: kept beside the
    // preferences, they are baked once. A browser keeps only the preferences.
    if (!engine::platform::kWeb) engine::Font::SetCacheFolder(options.prefsPath.parent_path() / "font-cache");
    engine::log::Info("app", "data {}, preferences {}, seed {}", options.dataDir.string(),
                      options.prefsPath.string(), seed);

    // On the heap: in a browser the page runs the frames after this call has returned.
    auto ownedEngine = std::make_unique<engine::Engine>(options);
    engine::Engine& engine = *ownedEngine;
    // project.json is data like any other: the loader has logged what is wrong with it.
    if (!engine.GetAssets().LoadProject(engine.GetWorld())) return kBadData;
    if (engine.GetAssets().SceneCount() == 0) {
        engine::log::Error("assets", "{}: /scenes: the build list names no scene",
                           (options.dataDir / "project.json").string());
        return kBadData;
    }
    if (c.validate) return Validate(engine);
    auto start = StartScene(engine.GetAssets(), c.sceneName, options.dataDir);
    if (!start) {
        engine::log::Error("app", "{}", start.Error());
        return kUsageError;
    }
    const int buildIndex = *start;
    // Headless runs draw only when a picture is wanted, offscreen; the window
    // draws every frame.
    auto& graphics = engine.GetGraphics();
    if (!headless) {
        if (auto opened = graphics.OpenWindow({}); !opened) {
            engine::log::Error("render", "{}", opened.Error());
            engine::log::Error("app",
                               "no window can be opened here; run with --headless (add --screenshot for "
                               "pictures)");
            return 1;
        }
        // A window's frames are not kept for reading unless a screenshot wants one.
        if (!screenshot.empty()) graphics.KeepFrames(true);
    } else if (!screenshot.empty()) {
        if (auto opened = graphics.OpenOffscreen(kScreenWidth, kScreenHeight); !opened) {
            engine::log::Error("render", "{}", opened.Error());
            return 1;
        }
    }
    if (c.adFailures) {
        // Before the ad network starts, which takes its behaviour from AdSettings otherwise.
        auto behaviour = engine::DesktopAdNetwork::Behaviour::FromSettings(engine::AdSettings::Current());
        behaviour.fillRate = static_cast<float>(1 - *c.adFailures);
        behaviour.displayFailRate = static_cast<float>(*c.adFailures);
        engine.GetPlatform().Ads().SetBehaviour(behaviour);
    }
    if (!engine.Start(buildIndex)) return kBadData;  // each fault was logged where it was found

    auto ownedRun = std::make_unique<Run>(Run{engine, headless, screenshot, screenshotAt, c.screenshotAtReal, false,
                                              false, std::chrono::steady_clock::now(), {}, 0, false});
    Run& run = *ownedRun;
    run.autoplay = c.autoplay;
    // The pilot makes its own first touch.
    if (!c.noTaps) {
        run.taps = c.taps ? *c.taps : headless && !c.autoplay ? std::vector<double>{1.0} : std::vector<double>{};
    }
    std::sort(run.taps.begin(), run.taps.end());
    if (c.tapAt) run.tapAt = {(*c.tapAt)[0], static_cast<float>(kScreenHeight) - (*c.tapAt)[1]};
    run.holdSeconds = c.hold;
    // Headless, only the frame of the screenshot is drawn: the others would cost
    // a software renderer ~15 ms each, and nothing the game does depends on them.
    if (headless && !screenshot.empty()) graphics.DrawOnlyWhen([&run] { return run.WantsScreenshot(); });
    const auto wallStart = std::chrono::steady_clock::now();
    if (c.frames >= 0) {
        run.Frames(static_cast<std::uint64_t>(c.frames));
    } else if (c.seconds >= 0) {
        run.Seconds(c.seconds);
    } else if (!screenshot.empty()) {
        run.UntilScreenshot();
    } else {
        // No limit: play until interrupted (or the window is closed).
        std::signal(SIGINT, [](int) { g_interrupted = 1; });
        std::signal(SIGTERM, [](int) { g_interrupted = 1; });
        if constexpr (engine::platform::kWeb) {
            if (!headless) {
                // The page calls the frames from now on: the loop owns the run and
                // its engine, and this call returns at once.
                struct Playing {
                    std::unique_ptr<engine::Engine> engine;
                    std::unique_ptr<Run> run;  // after engine: it goes first
                };
                auto playing = std::make_shared<Playing>(Playing{std::move(ownedEngine), std::move(ownedRun)});
                engine::platform::RunFrameLoop([playing] {
                    playing->run->Frame();
                    if (playing->run->Live()) return true;
                    engine::log::Info("app", "the game ended with exit code {}", playing->engine->ExitCode());
                    return false;
                });
                return 0;
            }
        }
        run.Forever();
    }
    if (!screenshot.empty() && !run.screenshotTaken) {
        engine::log::Error("app",
                           "the run ended at {:.3f} s of {} time, before {} {} s: no {} was written",
                           run.ScreenshotClock(), c.screenshotAtReal ? "real" : "game",
                           c.screenshotAtReal ? "--at-real" : "--at", screenshotAt, screenshot);
        return 1;
    }
    if (run.screenshotFailed) return 1;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("sinkhole: %llu frames, %.3f game seconds, %.3f wall seconds, %llu haptic pulses\n",
                static_cast<unsigned long long>(engine.GetClock().FrameCount()), engine.GetClock().Time(), wall,
                static_cast<unsigned long long>(engine.GetPlatform().GetHaptics().PulseCount()));
    if (!headless && run.intervals.Count() > 0) std::printf("%s\n", WindowSummary(run.intervals, engine.GetClock().TargetFrameRate()).c_str());
    if (c.autoplay) {
        Autoplay::Autopilot* pilot = Autoplay::Autopilot::Find();
        std::printf("sinkhole autoplay: %s\n", pilot ? Autoplay::Summary(pilot->CurrentTally()).c_str() : "no pilot ran");
    }
    std::fflush(stdout);
    return engine.ExitCode();
}

}  // namespace sinkhole
