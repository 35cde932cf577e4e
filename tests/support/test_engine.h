// An Engine over a scratch data folder, for tests that need the whole runtime.
// Files written with Write() land in that folder (data/ under the scratch
// folder, which links the shipped fonts; the preference file beside it); all of
// it is removed afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/app.h"
#include "support/scratch.h"

namespace sinkhole::test {

class TestEngine {
public:
    // `prefix` names the scratch folder, for whoever finds one left behind.
    explicit TestEngine(std::string_view prefix = "engine") : scratch_(prefix) { LinkShippedFonts(DataDir()); }
    ~TestEngine() { engine_.reset(); }

    // A data file: `text` to data/<path>.json.
    void Write(const std::string& path, const std::string& text) { WriteDataFile(DataDir(), path, text); }
    // Creates the engine (after the data files it needs at start are written).
    engine::Engine& Start() {
        engine::EngineOptions options;
        options.dataDir = DataDir();
        options.prefsPath = scratch_ / "prefs.json";
        engine_ = std::make_unique<engine::Engine>(options);
        return *engine_;
    }
    engine::Engine& Get() { return *engine_; }
    void Stop() { engine_.reset(); }
    const std::filesystem::path& Dir() const { return scratch_.Path(); }
    std::filesystem::path DataDir() const { return scratch_ / "data"; }

private:
    ScratchDir scratch_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace sinkhole::test
