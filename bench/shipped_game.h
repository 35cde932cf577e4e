// The shipped game as a player who has reached `area` starts it: a preference
// file saved there, the shipped data (or the folder SINKHOLE_DATA names), a fixed
// seed, the project loaded. The benches that time play start from it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/prefs/prefs.h"

namespace bench {

// Writes `prefsPath` saved at `area` and makes the engine over it; null when a
// step failed. The caller removes the file when done.
inline std::unique_ptr<engine::Engine> MakeShippedGameAt(const std::filesystem::path& prefsPath, int area) {
    {
        auto prefs = engine::Prefs::Open(prefsPath);
        if (!prefs.SetInt("GroundControllerunit", area).Ok() || !prefs.Save().Ok()) return nullptr;
    }
    engine::EngineOptions options;
    const char* data = std::getenv("SINKHOLE_DATA");
    options.dataDir = data ? data : SINKHOLE_SOURCE_DATA_DIR;
    options.prefsPath = prefsPath;
    options.seed = 3;
    auto engine = std::make_unique<engine::Engine>(options);
    if (!engine->GetAssets().LoadProject(engine->GetWorld()).Ok()) return nullptr;
    return engine;
}

}  // namespace bench
