/*
 * Turns a step number into the track's current value and announces it, or marks the track as ended
 * when the list has no such entry.
 */
#include "economy/incremental/standart_incremental.h"

namespace Game::Scripts::Play::Idle {

void StandartIncremental::Describe(engine::reflect::RecordBuilder<StandartIncremental>& b) {
    b.Field("valueList", &StandartIncremental::valueList).Field("relatedGameEvent", &StandartIncremental::relatedGameEvent);
}

void StandartIncremental::SetIncremenntalValue(int step) {
    ENGINE_ASSERT(step >= 0, "an upgrade track's step is never negative");
    if (static_cast<size_t>(step) >= valueList.size()) {
        _isEnd = true;
        return;
    }
    // Stored before the event is raised, so a listener that reads Value() gets the new entry.
    _value = valueList[static_cast<size_t>(step)];
    if (relatedGameEvent) {
        relatedGameEvent->Raise();
    } else {
        engine::log::Error("economy", "an upgrade track has no relatedGameEvent: step {} (value {}) was not announced",
                           step, _value);
    }
}

}  // namespace Game::Scripts::Play::Idle
