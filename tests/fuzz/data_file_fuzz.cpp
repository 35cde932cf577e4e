// One data file, loaded as the game loads it: the name the program was started
// under picks what the file is asked for as (any asset, a template, a scene) or
// makes it the project file. One program serves every kind, each name a link to
// it (a program links the whole game: one copy on disk, not eight). The rest of
// the shipped data folder stands beside the file, so that its references to
// other files resolve. Refusing the file is fine; crashing, hanging or leaking
// is not.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/app.h"
#include "fuzz/fuzz_support.h"

namespace {

using sinkhole::fuzz::DataDir;

enum class Kind { Asset, Template, Scene, Project };

// Set once, before the first input.
Kind kind = Kind::Asset;

// The game's own kinds (areas, upgrade tracks, panels, pools) are read through
// the same loader, with seeds of their own.
bool KindNamed(std::string_view program, Kind& out) {
    constexpr std::pair<std::string_view, Kind> kNames[] = {
        {"fuzz_asset", Kind::Asset},       {"fuzz_track", Kind::Asset},   {"fuzz_panel", Kind::Asset},
        {"fuzz_template", Kind::Template}, {"fuzz_area", Kind::Template}, {"fuzz_pool", Kind::Template},
        {"fuzz_scene", Kind::Scene},       {"fuzz_project", Kind::Project},
    };
    for (const auto& [name, k] : kNames) {
        if (program == name) {
            out = k;
            return true;
        }
    }
    return false;
}

const engine::reflect::TypeInfo& Expected() {
    switch (kind) {
        case Kind::Template:
            return engine::reflect::TypeOf<engine::Template>();
        case Kind::Scene:
            return engine::reflect::TypeOf<engine::SceneData>();
        default:
            return engine::reflect::TypeOf<engine::Asset>();
    }
}

engine::EngineOptions Options(const DataDir& dir) {
    engine::EngineOptions options;
    options.dataDir = dir.Path();
    options.prefsPath = dir.Path() / "prefs.json";
    return options;
}

void LoadProject(const std::uint8_t* data, std::size_t size) {
    // The project file is read once per engine, with the sections the engine's
    // services add (physics): a fresh engine for each input.
    static const DataDir dir("project", DataDir::Links::Shipped, "project.json");
    sinkhole::fuzz::Quiet();
    dir.Write("project.json", data, size);
    engine::Engine engine(Options(dir));
    (void)engine.GetAssets().LoadProject(engine.GetWorld());
}

void LoadDataFile(const std::uint8_t* data, std::size_t size) {
    // One engine for the process, as in the game; each input is read by a
    // fresh Assets (the current one while it lives) so nothing is cached.
    static const DataDir dir("data");
    static engine::Engine* engine = [] {
        sinkhole::fuzz::Quiet();
        auto* made = new engine::Engine(Options(dir));
        (void)made->GetAssets().LoadProject(made->GetWorld());
        return made;
    }();
    dir.Write("Fuzz/Input.json", data, size);
    {
        engine::Assets assets(dir.Path());
        if (assets.LoadProject(engine->GetWorld())) {
            auto loaded = assets.TryLoad("Fuzz/Input", Expected());
            // A template that loads must also make a world's objects, as the game
            // makes them from it: the copy is made (its components created and
            // enabled) and destroyed again.
            const auto* made = loaded ? dynamic_cast<const engine::Template*>(*loaded) : nullptr;
            if (kind == Kind::Template && made) {
                engine::World& world = engine->GetWorld();
                world.DestroyImmediate(world.Instantiate(made->Root()));
            }
        }
    }
    engine->GetWorld().SetSceneSource(&engine->GetAssets());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string program = std::filesystem::path((*argv)[0]).filename().string();
    if (!KindNamed(program, kind)) {
        std::fprintf(stderr, "fuzz: %s is no data-file fuzz target (start it as fuzz_asset, ...)\n",
                     program.c_str());
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (kind == Kind::Project)
        LoadProject(data, size);
    else
        LoadDataFile(data, size);
    return 0;
}
