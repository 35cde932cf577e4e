#include "engine/app/app.h"

#include "engine/base/platform.h"
#include "engine/camera/camera.h"

namespace engine {

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    random::Seed(options_.seed);
    world_ = std::make_unique<World>();
    clock_ = std::make_unique<Clock>();
    routines_ = std::make_unique<Routines>();
    scheduler_ = std::make_unique<Scheduler>();
    tweens_ = std::make_unique<Tweens>();
    assets_ = std::make_unique<Assets>(options_.dataDir);
    prefs_ = std::make_unique<Prefs>(Prefs::Open(options_.prefsPath));
    // physics and input
    physics_ = std::make_unique<PhysicsWorld>();
    assets_->AddProjectSection("physics", [this](const reflect::Json& section, const NameTable& names) {
        return physics_->Configure(section, names);
    });
    AddStage(Stage::Physics, [this] { physics_->Step(clock_->FixedDeltaTime()); });
    input_ = std::make_unique<Input>();
    // A bad bindings file is a data error the assets have logged and counted:
    // the game stops at the end of its first frame.
    (void)input_->LoadBindings(*assets_);
    graphics_ = std::make_unique<Graphics>();
    graphics_->AddEventHandler([this](const SDL_Event& event) { input_->HandleEvent(event); });
    AddStage(Stage::Render, [this] { graphics_->Frame(*world_, clock_->DeltaTime()); });
    platform_ = std::make_unique<Platform>(options_.seed, graphics_.get());
    AddStage(Stage::Animators, [this] { platform_->Update(clock_->UnscaledDeltaTime()); });
    AddStage(Stage::Animators, [this] {
        for (CameraBrain* brain : world_->Live<CameraBrain>()) brain->Step(clock_->DeltaTime(), clock_->UnscaledDeltaTime());
    });
    // ui and audio
    audio_ = std::make_unique<Audio>();
    // A browser starts sound only in answer to a touch or key: a device opened
    // now is resumed by the first one, so the sound that touch makes is heard.
    if constexpr (platform::kWeb) audio_->OpenOnce();
    ui_ = std::make_unique<Ui>(*world_, graphics_.get());
    // A full-screen advertisement takes every press while it is up.
    ui_->SetCover([](Vector2) {
        auto* ads = AdMediation::TryCurrent();
        return ads && ads->IsShowing();
    });
    AddStage(Stage::Input, [this] { ui_->Route(); });
    AddStage(Stage::Animators, [this] { ui_->Animate(); });
    AddStage(Stage::Render, [this] { audio_->Update(clock_->UnscaledDeltaTime()); });
}

Engine::~Engine() {
    // Scene objects go first: their components may still talk to the services.
    world_.reset();
    routines_.reset();
}

void Engine::AddStage(Stage stage, std::function<void()> work) {
    stages_.emplace_back(stage, std::move(work));
}

void Engine::RunStage(Stage stage) {
    for (auto& [s, work] : stages_) {
        if (s == stage) work();
    }
}

Result<void> Engine::Start(int buildIndex) {
    // Every text without a font of its own is drawn (and measured) in the
    // shipped font: without it the game could not show a word.
    if (auto font = Font::LoadDefault(); !font) {
        log::Error("render", "{}", font.Error());
        return Fail(font.Error());
    }
    auto load = world_->LoadScene(buildIndex);
    if (!load) return Fail(fmt::format("no scene with build index {}", buildIndex));
    if (load->Failed()) return Fail(fmt::format("build scene {} did not load: {}", buildIndex, load->Error()));
    if (const int errors = assets_->ErrorCount(); errors > 0) {
        return Fail(fmt::format("build scene {} loaded with {} data error(s)", buildIndex, errors));
    }
    return {};
}

void Engine::Step(float realSeconds) {
    clock_->BeginFrame(realSeconds);
    input_->BeginFrame(clock_->UnscaledDeltaTime());
    world_->BeginFrame(clock_->FrameCount());
    world_->RunFirstFrames();
    RunStage(Stage::Input);
    while (clock_->TakePhysicsStep()) {
        clock_->SetInPhysicsStep(true);
        world_->RunPhysicsStepHooks();
        RunStage(Stage::Physics);
        clock_->SetInPhysicsStep(false);
    }
    world_->RunFrameHooks();
    routines_->Update();
    scheduler_->Update();
    tweens_->Update(clock_->DeltaTime(), clock_->UnscaledDeltaTime());
    world_->RunLateFrameHooks();
    RunStage(Stage::Animators);
    RunStage(Stage::Render);
    world_->EndFrame(clock_->DeltaTime());
    simulated_ += realSeconds;
    // Bad data fails loudly: a data error stops the game at the end of its frame.
    if (assets_->ErrorCount() > dataErrorsSeen_) {
        dataErrorsSeen_ = assets_->ErrorCount();
        RequestQuit(2);
    }
}

float Engine::FixedFrameTime() const {
    const int fps = clock_->TargetFrameRate();
    return 1.0f / static_cast<float>(fps > 0 ? fps : 60);
}

void Engine::RunFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames && !QuitRequested(); ++i) Step(FixedFrameTime());
}

void Engine::RunSeconds(double seconds) {
    const double end = simulated_ + seconds;
    // The slack keeps 600 steps of 1/60 s at exactly 10 s.
    while (!QuitRequested() && simulated_ + 1e-6 < end) Step(FixedFrameTime());
}

void Engine::RequestQuit(int exitCode) {
    if (!quitCode_) quitCode_ = exitCode;
}

}  // namespace engine
