// An Engine over a temporary data folder, for tests that need the whole runtime.
// Files written with Write() land in that folder; it is removed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/app/app.h"

namespace testing_support {

class TestEngine {
public:
    explicit TestEngine(const std::string& name) {
        // ctest runs cases in parallel processes: the pid keeps their folders apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("sinkhole-test-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
    }
    ~TestEngine() {
        engine_.reset();
        std::filesystem::remove_all(dir_);
    }

    void Write(const std::string& path, const std::string& text) {
        const auto file = dir_ / "data" / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // Creates the engine (after the data files it needs at start are written).
    engine::Engine& Start() {
        engine::EngineOptions options;
        options.dataDir = dir_ / "data";
        options.prefsPath = dir_ / "prefs.json";
        engine_ = std::make_unique<engine::Engine>(options);
        return *engine_;
    }
    engine::Engine& Get() { return *engine_; }
    void Stop() { engine_.reset(); }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support
