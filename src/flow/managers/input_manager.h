// Detects the first touch of each level and broadcasts it, and owns the
// on-screen joystick that moves the player.
#pragma once

#include "core/events/events.h"
#include "core/utilities/singleton.h"

namespace VantorGame::Managers {

class InputManager : public VantorGame::Utilities::Singleton<InputManager> {
public:
    // Raised at the first accepted touch of a level.
    engine::Ref<VantorGame::EventBroadcastSystem::Events::GameEvent> onFirstTouch;
    // A touch has been accepted since the last level load.
    bool didFirstTouch = false;

    // Response to the level's load.
    void OnLevelLoad() { didFirstTouch = false; }
    // Accepts the touch unless it lands on the selected user-interface element.
    void TouchCheck();

protected:
    void OnCreate() override;
    void OnFrame() override;
};

}  // namespace VantorGame::Managers
