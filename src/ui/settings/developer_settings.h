// Build settings of the developer tools, at the data path "DeveloperSettings".
#pragma once

#include <string>
#include <vector>

#include "core/settings/base_settings.h"

namespace Game::Settings {

class DeveloperSettings : public VantorGame::Settings::BaseSettings<DeveloperSettings> {
public:
    // Unique identifiers of the devices that show the game panel's developer
    // control (DeviceInfo's form: 8 upper-case hexadecimal digits, '-', 16 more).
    // Empty: no device shows it.
    std::vector<std::string> deviceUniqueIds;

    // An entry not of that form can never match a device: it is reported.
    void OnLoaded() override;

    // Whether `id` has DeviceInfo's identifier form.
    static bool IsDeviceIdentifier(const std::string& id);
};

}  // namespace Game::Settings
