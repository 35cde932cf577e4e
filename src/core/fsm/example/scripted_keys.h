// A key script for running the example without a keyboard (headless runs, demos):
// each entry presses its key at a game time (scaled seconds) and releases it in
// the next frame. Entries at the same time go down in the same frame. In data:
//   {"type": "ScriptedKeys", "keys": [{"at": 0.5, "key": "W"}, {"at": 2, "key": "D"}]}
// Key names are SDL's ("W", "Space", "Left").
#pragma once

#include <vector>

#include "engine/input/input.h"
#include "engine/scene/scene.h"

namespace VantorGame::FiniteStateMachineSystem::Example {

struct ScriptedKey {
    float at = 0;
    engine::Key key = SDL_SCANCODE_UNKNOWN;

    static void Describe(engine::reflect::RecordBuilder<ScriptedKey>& b) {
        b.Field("at", &ScriptedKey::at).Field("key", &ScriptedKey::key);
    }
};

class ScriptedKeys : public engine::Component {
public:
    // By time; pressed in this order.
    std::vector<ScriptedKey> keys;

protected:
    void OnFrame() override;

private:
    size_t _next = 0;
    std::vector<engine::Key> _held;
};

}  // namespace VantorGame::FiniteStateMachineSystem::Example
