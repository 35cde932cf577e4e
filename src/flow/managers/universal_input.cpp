/*
 * Answers touch and button queries from the engine's current input, and without touch support
 * builds one touch from the left mouse button and the pointer. The touch queries then go through
 * FakeTouch, which refreshes the shared simulator before reading it. Because the refresh is
 * skipped when the clock has barely moved, a count followed by a get in the same frame sees the
 * same touch.
 */
#include "flow/managers/universal_input.h"

#include <cmath>

#include "engine/time/time.h"

namespace VantorGame::Utilities {

namespace {
engine::Input& In() { return engine::Input::Current(); }
std::unique_ptr<SimulateTouchWithMouse> g_instance;
}  // namespace

SimulateTouchWithMouse& SimulateTouchWithMouse::Instance() {
    if (!g_instance) g_instance = std::make_unique<SimulateTouchWithMouse>();
    return *g_instance;
}

// References taken from Instance() earlier dangle after this; the next call to it builds a new
// simulator.
void SimulateTouchWithMouse::Reset() { g_instance.reset(); }

void SimulateTouchWithMouse::Update() {
    const float now = static_cast<float>(engine::Clock::Current().Time());
    // The difference is taken as an absolute value, so a clock that jumps back by more than 0.01 s
    // also refreshes. A skipped call leaves the stored position and touch as they were.
    if (std::abs(now - _lastUpdateTime) <= 0.01f) return;
    _lastUpdateTime = now;
    const engine::Vector2 mouse = In().MousePosition();
    const engine::Vector3 position(mouse.x, mouse.y, 0);
    const engine::Vector3 delta = position - _prevMousePos;
    // Stored before the touch is made, since CreateTouch reads the current position from here;
    // delta has already been taken.
    _prevMousePos = position;
    const auto phase = GetPhase(delta);
    _fakeTouch = phase ? std::optional<engine::Touch>(CreateTouch(*phase, delta)) : std::nullopt;
}

std::optional<engine::TouchPhase> SimulateTouchWithMouse::GetPhase(const engine::Vector3& delta) const {
    // Checked ahead of the held state, because a button also counts as held in the frame it goes
    // down, which would hide Began.
    if (In().GetMouseButtonDown(0)) return engine::TouchPhase::Began;
    if (In().GetMouseButton(0)) {
        // Compares the squared distance: a move of (0.05, 0.05) gives 0.005 and is Stationary,
        // (0.1, 0.1) gives 0.02 and is Moved.
        return glm::dot(delta, delta) < 0.01f ? engine::TouchPhase::Stationary : engine::TouchPhase::Moved;
    }
    if (In().GetMouseButtonUp(0)) return engine::TouchPhase::Ended;
    return std::nullopt;
}

engine::Touch SimulateTouchWithMouse::CreateTouch(engine::TouchPhase phase, const engine::Vector3& delta) const {
    engine::Touch t;
    t.phase = phase;
    t.type = engine::TouchType::Indirect;
    t.position = t.rawPosition = engine::Vector2(_prevMousePos.x, _prevMousePos.y);
    t.fingerId = 0;
    t.tapCount = 1;
    t.deltaTime = engine::Clock::Current().DeltaTime();
    t.deltaPosition = engine::Vector2(delta.x, delta.y);
    return t;
}

bool UniversalInput::TouchSupported() { return In().TouchSupported(); }

std::optional<engine::Touch> UniversalInput::FakeTouch() {
    SimulateTouchWithMouse& s = SimulateTouchWithMouse::Instance();
    s.Update();
    return s.FakeTouch();
}

bool UniversalInput::GetButton(const std::string& buttonName) { return In().GetButton(buttonName); }
bool UniversalInput::GetButtonDown(const std::string& buttonName) { return In().GetButtonDown(buttonName); }
bool UniversalInput::GetButtonUp(const std::string& buttonName) { return In().GetButtonUp(buttonName); }
bool UniversalInput::GetMouseButton(int button) { return In().GetMouseButton(button); }
bool UniversalInput::GetMouseButtonDown(int button) { return In().GetMouseButtonDown(button); }
bool UniversalInput::GetMouseButtonUp(int button) { return In().GetMouseButtonUp(button); }

int UniversalInput::touchCount() {
    if (TouchSupported()) return In().TouchCount();
    return FakeTouch() ? 1 : 0;
}

engine::Touch UniversalInput::GetTouch(int index) {
    if (TouchSupported()) return In().GetTouch(index);
    return FakeTouch().value();
}

std::vector<engine::Touch> UniversalInput::Touches() {
    if (TouchSupported()) {
        auto touches = In().Touches();
        return {touches.begin(), touches.end()};
    }
    auto fake = FakeTouch();
    return fake ? std::vector<engine::Touch>{*fake} : std::vector<engine::Touch>{};
}

}  // namespace VantorGame::Utilities
