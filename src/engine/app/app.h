// app (engine): the frame loop and everything one running game needs.
//
// An Engine owns the world, the clocks, the routine runner, the scheduler, the
// tweens, the assets, the preference store and the platform services (physics,
// input, graphics, audio, the user interface, the sdk stand-ins), and installs
// each as the current one for game code. Per-frame work of the services runs as
// stages of the loop.
//
// Step runs one frame; the order of its parts is written once, under "Frame
// order" in docs/ARCHITECTURE.md, and tests/engine/app/frame_order_test.cpp
// holds the loop to it.
//
// Headless runs step with a fixed frame time and never sleep, so the same seed
// gives the same run.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/sdk/sdk.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace engine {

struct EngineOptions {
    std::filesystem::path dataDir;
    std::filesystem::path prefsPath;
    std::uint64_t seed = 1;
};

// Input runs after the first-frame hooks and before the physics steps and frame
// hooks, so that everything of the frame sees its pointers, keys and UI events.
enum class Stage { Input, Physics, Animators, Render };

class Engine : public Installed<Engine> {
public:
    explicit Engine(EngineOptions options);
    ~Engine();

    World& GetWorld() { return *world_; }
    Clock& GetClock() { return *clock_; }
    Routines& GetRoutines() { return *routines_; }
    Scheduler& GetScheduler() { return *scheduler_; }
    Tweens& GetTweens() { return *tweens_; }
    Assets& GetAssets() { return *assets_; }
    Prefs& GetPrefs() { return *prefs_; }
    // Stepped in the Physics stage; reads the "physics" section of project.json.
    PhysicsWorld& Physics() { return *physics_; }
    // Fed by the window's event pump or by Inject* calls; updated at the top of Step.
    Input& GetInput() { return *input_; }
    // Draws nothing until a window or offscreen target is opened on it.
    Graphics& GetGraphics() { return *graphics_; }
    // Canvases, widgets and animators: routed in the Input stage, animated in the
    // Animators stage, drawn as an overlay of Graphics.
    Ui& GetUi() { return *ui_; }
    // Opens the sound device when the first sound plays; mixes in the Render stage.
    Audio& GetAudio() { return *audio_; }
    // Ads, analytics, social, haptics, device info and the debug console (desktop
    // stand-ins); advances them in the Animators stage, then the camera brains.
    Platform& GetPlatform() { return *platform_; }
    const EngineOptions& Options() const { return options_; }

    // Adds work to a stage of every frame; stages run their work in the order added.
    void AddStage(Stage stage, std::function<void()> work);

    // Loads build scene `buildIndex` (after GetAssets().LoadProject). Fails when its
    // data is bad or the data folder lacks the shipped font (Font::kDefaultPath);
    // each fault has been logged where it was found, the message says what stopped.
    Result<void> Start(int buildIndex);
    // Runs one frame that took `realSeconds`.
    void Step(float realSeconds);
    // Runs `frames` frames of 1 / target frame rate each, without sleeping.
    void RunFrames(std::uint64_t frames);
    // Runs until `seconds` of frame time have passed.
    void RunSeconds(double seconds);

    // Asks the loop to stop after the current frame with this exit code.
    void RequestQuit(int exitCode = 0);
    bool QuitRequested() const { return quitCode_.has_value(); }
    int ExitCode() const { return quitCode_.value_or(0); }

    // The fixed frame time of headless runs: 1 / target frame rate (60 fps when unlimited).
    float FixedFrameTime() const;
    double SimulatedSeconds() const { return simulated_; }

private:
    void RunStage(Stage stage);

    EngineOptions options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<Routines> routines_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<Assets> assets_;
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Ui> ui_;  // after graphics_: it leaves the overlays before graphics goes
    std::unique_ptr<Platform> platform_;  // after graphics_: it leaves the overlays first
    std::vector<std::pair<Stage, std::function<void()>>> stages_;
    std::optional<int> quitCode_;
    double simulated_ = 0;
    int dataErrorsSeen_ = 0;
};

}  // namespace engine
