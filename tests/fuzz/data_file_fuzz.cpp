// One data file, loaded as the game loads it: FUZZ_KIND picks what the file is
// asked for as (any asset, a template, a scene) or makes it the project file.
// The rest of the shipped data folder stands beside it, so that its references
// to other files resolve. Refusing the file is fine; crashing, hanging or
// leaking is not.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/app/app.h"
#include "fuzz/fuzz_support.h"

#define FUZZ_ASSET 0
#define FUZZ_TEMPLATE 1
#define FUZZ_SCENE 2
#define FUZZ_PROJECT 3

namespace {

using sinkhole::fuzz::DataDir;

#if FUZZ_KIND != FUZZ_PROJECT
const engine::reflect::TypeInfo& Expected() {
#if FUZZ_KIND == FUZZ_TEMPLATE
    return engine::reflect::TypeOf<engine::Template>();
#elif FUZZ_KIND == FUZZ_SCENE
    return engine::reflect::TypeOf<engine::SceneData>();
#else
    return engine::reflect::TypeOf<engine::Asset>();
#endif
}
#endif

engine::EngineOptions Options(const DataDir& dir) {
    engine::EngineOptions options;
    options.dataDir = dir.Path();
    options.prefsPath = dir.Path() / "prefs.json";
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if FUZZ_KIND == FUZZ_PROJECT
    // The project file is read once per engine, with the sections the engine's
    // services add (physics): a fresh engine for each input.
    static const DataDir dir("project", DataDir::Links::Shipped, "project.json");
    sinkhole::fuzz::Quiet();
    dir.Write("project.json", data, size);
    engine::Engine engine(Options(dir));
    (void)engine.GetAssets().LoadProject(engine.GetWorld());
#else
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
#if FUZZ_KIND == FUZZ_TEMPLATE
            // What loads must also make a world's objects, as the game makes them
            // from it: the copy is made (its components created and enabled) and
            // destroyed again.
            if (const auto* made = loaded ? dynamic_cast<const engine::Template*>(*loaded) : nullptr) {
                engine::World& world = engine->GetWorld();
                world.DestroyImmediate(world.Instantiate(made->Root()));
            }
#else
            (void)loaded;
#endif
        }
    }
    engine->GetWorld().SetSceneSource(&engine->GetAssets());
#endif
    return 0;
}
