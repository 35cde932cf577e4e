/*
 * Checks the listed device identifiers once the settings are loaded and logs the malformed ones;
 * the list itself is left as it was.
 */
#include "ui/settings/developer_settings.h"

#include <cctype>

namespace Game::Settings {

bool DeveloperSettings::IsDeviceIdentifier(const std::string& id) {
    // 8 digits, the dash and 16 digits make 25 characters. The size is tested first, so id[8]
    // exists when it is read.
    if (id.size() != 25 || id[8] != '-') return false;
    for (size_t i = 0; i < id.size(); ++i) {
        if (i == 8) continue;
        const char c = id[i];
        // The cast matters: isdigit is undefined for a negative char, which a non-ASCII byte can
        // be. "00AB12CD-0011223344556677" passes; the same with "ab" in lower case does not.
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F')) return false;
    }
    return true;
}

void DeveloperSettings::OnLoaded() {
    // Goes on after a bad entry, so one load reports them all, each with its zero-based index.
    for (size_t i = 0; i < deviceUniqueIds.size(); ++i) {
        if (!IsDeviceIdentifier(deviceUniqueIds[i])) {
            engine::log::Error("ui",
                               "{}: /deviceUniqueIds/{}: expected a device identifier (8 upper-case hexadecimal "
                               "digits, '-', 16 more), got \"{}\"; no device will match it",
                               Path(), i, deviceUniqueIds[i]);
        }
    }
}

namespace {
const bool g_registered = engine::reflect::Register<DeveloperSettings>("Game::Settings::DeveloperSettings")
                              .Base<engine::Asset>()
                              .Field("deviceUniqueIds", &DeveloperSettings::deviceUniqueIds);
}

}  // namespace Game::Settings
