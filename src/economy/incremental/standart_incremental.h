// One upgrade track's values: the list of values the track takes step by step,
// and the event that announces each value applied.
#pragma once

#include <vector>

#include "core/events/events.h"
#include "engine/reflect/reflect.h"

namespace Game::Scripts::Play::Idle {

class StandartIncremental {
public:
    // Entry i is the value that applying step i sets.
    std::vector<float> valueList;
    // Raised each time a value is applied.
    engine::Ref<VantorGame::EventBroadcastSystem::Events::GameEvent> relatedGameEvent;

    // The track's current value; 0 until the first value is applied.
    float Value() const { return _value; }
    // Set once a step at or past the end of valueList was applied.
    bool IsEnd() const { return _isEnd; }

    // Applies step `step` (>= 0): within valueList, takes its entry as the value
    // and raises relatedGameEvent; past its end, keeps the value, marks the
    // track ended and raises nothing.
    void SetIncremenntalValue(int step);

    static void Describe(engine::reflect::RecordBuilder<StandartIncremental>& b);

private:
    float _value = 0;
    bool _isEnd = false;
};

}  // namespace Game::Scripts::Play::Idle
