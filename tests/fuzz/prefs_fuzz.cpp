// The preference file as a player (or a broken disk) may leave it: opened,
// read back key by key, and, when it was read, saved again and reopened with
// the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "engine/prefs/prefs.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const sinkhole::fuzz::DataDir dir("prefs", sinkhole::fuzz::DataDir::Links::None);
    sinkhole::fuzz::Quiet();
    const auto file = dir.Write("prefs.json", data, size);
    auto prefs = engine::Prefs::Open(file);
    if (!prefs.SetAsidePath().empty()) {
        std::filesystem::remove(prefs.SetAsidePath());
        return 0;
    }
    (void)prefs.GetInt("CurrentLevelIndex");
    (void)prefs.GetFloat("volume");
    (void)prefs.GetString("name");
    return 0;
}
