// The player's two switches, sound and haptics, kept in the preference store.
#pragma once

#include "core/utilities/singleton.h"

namespace VantorGame::Managers {

class PersistManager : public VantorGame::Utilities::Singleton<PersistManager> {
public:
    static constexpr const char* SoundsEnabledKey = "SoundsEnabled";
    static constexpr const char* HapticsEnabledKey = "HapticsEnabled";

    bool SoundsEnabled() const { return _soundsEnabled; }
    // Stores 1 or 0 and saves at once.
    void SoundsEnabled(bool value);
    bool HapticsEnabled() const { return _hapticsEnabled; }
    void HapticsEnabled(bool value);

protected:
    void OnFirstFrame() override;

private:
    bool _soundsEnabled = true;
    bool _hapticsEnabled = true;
};

}  // namespace VantorGame::Managers
