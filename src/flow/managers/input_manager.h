// Detects the first touch of each level and broadcasts it, and owns the
// on-screen joystick that moves the player. Where the device has no touch, the
// first click or the first key pressed (an arrow, WASD, Space) is the first touch.
#pragma once

#include "core/events/events.h"
#include "core/utilities/singleton.h"
#include "engine/ui/ui.h"

namespace VantorGame::Managers {

class InputManager : public VantorGame::Utilities::Singleton<InputManager> {
public:
    // Raised at the first accepted touch of a level.
    engine::Ref<VantorGame::EventBroadcastSystem::Events::GameEvent> onFirstTouch;
    // The movement joystick; looked up by the name "Movement" when not set (at
    // creation, and again at the first frame, wherever it stands in the scene).
    engine::Ref<engine::Joystick> joystick;
    // A touch has been accepted since the last level load.
    bool didFirstTouch = false;

    // Response to the level's load.
    void OnLevelLoad() { didFirstTouch = false; }
    // Accepts the touch unless it lands on the selected user-interface element.
    void TouchCheck();
    // true: enables the joystick; false: disables it if it is active and enabled.
    void SetJoystickActive(bool state);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void FindJoystick();
};

}  // namespace VantorGame::Managers
