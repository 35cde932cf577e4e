// Keyed values built from a caller's identifier and a fixed suffix: integers
// under <id>"unit" (upgrade steps, the ground-area index), floats under <id>"price".
#pragma once

#include <string>

#include "core/utilities/singleton.h"

namespace Game::Scripts::Play::Idle {

class SaveSystem : public VantorGame::Utilities::Singleton<SaveSystem> {
public:
    int GetUnitDegree(const std::string& id) const;
    // Writes and saves at once.
    void SetUnitDegree(const std::string& id, int value);
    float GetFloatPrice(const std::string& id) const;
    void SetFloatPrice(const std::string& id, float value);
};

}  // namespace Game::Scripts::Play::Idle
