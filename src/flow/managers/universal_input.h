// Touch and button queries that work alike on touch devices and on the desktop:
// where the device has no touch, one touch is simulated from the mouse.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace VantorGame::Utilities {

// The mouse as one touch: refreshed at most every 0.01 s of scaled time, so it
// keeps its last touch while the game is paused.
class SimulateTouchWithMouse {
public:
    static SimulateTouchWithMouse& Instance();
    // Forgets the last refresh (a new run starts its game time at 0 again).
    static void Reset();

    void Update();
    const std::optional<engine::Touch>& FakeTouch() const { return _fakeTouch; }

private:
    std::optional<engine::TouchPhase> GetPhase(const engine::Vector3& delta) const;
    engine::Touch CreateTouch(engine::TouchPhase phase, const engine::Vector3& delta) const;

    float _lastUpdateTime = 0;
    engine::Vector3 _prevMousePos{0, 0, 0};
    std::optional<engine::Touch> _fakeTouch;
};

class UniversalInput {
public:
    static bool TouchSupported();
    // Refreshes the mouse simulation, then returns its touch.
    static std::optional<engine::Touch> FakeTouch();

    static bool GetButton(const std::string& buttonName);
    static bool GetButtonDown(const std::string& buttonName);
    static bool GetButtonUp(const std::string& buttonName);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    static int touchCount();
    // Without touch support, the simulated touch whatever the index; throws
    // std::bad_optional_access when the simulation holds none (read touchCount first).
    static engine::Touch GetTouch(int index);
    static std::vector<engine::Touch> Touches();
};

}  // namespace VantorGame::Utilities
