// Keyed values built from a caller's identifier and a fixed suffix: integers
// under <id>"unit" (upgrade steps, the ground-area index), floats under <id>"price".
#pragma once

#include <limits>
#include <string>
#include <string_view>

#include "core/utilities/singleton.h"

namespace Game::Scripts::Play::Idle {

// The whole number stored under `key` (`fallback` when there is none). A value
// outside [lowest, highest] (a hand-edited or damaged store) is ignored: the
// nearest bound is used instead, with one warning naming the key, the value and
// the range, so that no count takes the game where play cannot go.
int StoredCount(std::string_view key, int fallback, int lowest, int highest = std::numeric_limits<int>::max());

class SaveSystem : public VantorGame::Utilities::Singleton<SaveSystem> {
public:
    int GetUnitDegree(const std::string& id) const;
    // The step under <id>"unit", within [lowest, highest] as StoredCount reads it.
    int GetUnitDegree(const std::string& id, int lowest, int highest) const;
    // Writes and saves at once.
    void SetUnitDegree(const std::string& id, int value);
    float GetFloatPrice(const std::string& id) const;
    void SetFloatPrice(const std::string& id, float value);
};

}  // namespace Game::Scripts::Play::Idle
