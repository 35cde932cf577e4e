// One live level: the root component of a level template. It holds the level's
// state and raises the level's broadcast events as the state changes.
#pragma once

#include <cstdint>

#include "core/events/events.h"
#include "engine/scene/scene.h"

namespace Game::Scripts::LevelManagement {

using VantorGame::EventBroadcastSystem::Events::GameEvent;

// The level's events, shared assets bound in the template.
struct LevelEvents {
    engine::Ref<GameEvent> onLevelLoad;
    engine::Ref<GameEvent> onLevelUnload;  // nothing raises it
    engine::Ref<GameEvent> onLevelStart;
    engine::Ref<GameEvent> onLevelSuccess;
    engine::Ref<GameEvent> onLevelBeforeSuccess;
    engine::Ref<GameEvent> onLevelFail;
    engine::Ref<GameEvent> onLevelBeforeFail;

    static void Describe(engine::reflect::RecordBuilder<LevelEvents>& b);
};

class Level : public engine::Component {
public:
    enum class State : std::int32_t {
        NotLoaded = 0,
        Loaded = 1,
        Started = 2,
        BeforeSuccess = 3,
        Succeed = 4,
        BeforeFail = 5,
        Failed = 6,
    };

    LevelEvents levelEvents;
    bool hasLevelBeforeSuccess = true;
    bool hasLevelBeforeFail = true;
    State state = State::NotLoaded;

    // BeforeSuccess, Succeed, BeforeFail or Failed.
    bool IsFinished() const;
    // The level's player character: the first active component of the game's
    // player type under the level, found at the first frame; none until then, or
    // while the game has no player type.
    engine::Component* player() const { return _player.Get(); }

    // Responses bound in data.
    void OnFirstTouch();
    void OnLevelBeforeSuccess();
    void OnLevelBeforeFail();

    // Raises one of the level's events. An event left empty in the data is
    // reported (naming the level and the event) instead of crashing the game.
    void Raise(const engine::Ref<GameEvent>& event, const char* name) const;

protected:
    void OnFirstFrame() override;

private:
    engine::Ref<engine::Component> _player;
};

}  // namespace Game::Scripts::LevelManagement
