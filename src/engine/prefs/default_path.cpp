#include <cstdlib>
#include <system_error>

#include "engine/base/base.h"
#include "engine/base/platform.h"
#include "engine/prefs/prefs.h"

namespace engine {

namespace {

// An environment variable usable as a base folder. Relative values are ignored, as
// the XDG rules ask, since they would resolve against the working directory.
std::filesystem::path AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path path(value);
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

std::filesystem::path DefaultPrefsPath(std::string_view appName) {
    ENGINE_ASSERT(!appName.empty() && appName != "." && appName != ".." &&
                      appName.find('/') == std::string_view::npos &&
                      appName.find('\0') == std::string_view::npos,
                  "DefaultPrefsPath needs a plain folder name");
    const std::filesystem::path app{std::string(appName)};

    // A browser has no user folders: only the persistent folder outlives the page.
    if constexpr (platform::kWeb) return platform::PersistentFolder() / app / "prefs.json";

    if (auto data = AbsoluteFromEnv("XDG_DATA_HOME"); !data.empty()) return data / app / "prefs.json";
    if (auto home = AbsoluteFromEnv("HOME"); !home.empty())
        return home / ".local" / "share" / app / "prefs.json";

    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec || !temp.is_absolute()) temp = "/tmp";
    auto path = temp / app / "prefs.json";
    log::Warning("prefs",
                 "neither XDG_DATA_HOME nor HOME is set; keeping preferences in {}, which may not last",
                 path.string());
    return path;
}

}  // namespace engine
