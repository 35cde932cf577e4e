/*
 * Replays a list of timed key presses through the input service. Each frame first releases what
 * the previous frame pressed, then presses the entries now due.
 */
#include "core/fsm/example/scripted_keys.h"

#include <SDL_keyboard.h>

#include "engine/time/time.h"

namespace VantorGame::FiniteStateMachineSystem::Example {

namespace {
const bool g_registered =
    engine::reflect::Register<ScriptedKeys>("VantorGame::FiniteStateMachineSystem::Example::ScriptedKeys")
        .Base<engine::Component>()
        .Field("keys", &ScriptedKeys::keys);
}  // namespace

void ScriptedKeys::OnFrame() {
    engine::Input* input = engine::Input::TryCurrent();
    if (!input) return;
    // What went down last frame is down in this one; let it go for the next.
    for (engine::Key key : _held) input->InjectKey(key, false);
    _held.clear();
    const double now = engine::Clock::Current().Time();
    // Since _next only moves forward, each entry fires once; the tolerance makes an entry at 0.5
    // due when the clock reads 0.4999995.
    while (_next < keys.size() && keys[_next].at <= now + 1e-6) {
        engine::log::Info("fsm", "scripted key {} at {:.3f}", SDL_GetScancodeName(keys[_next].key), now);
        input->InjectKey(keys[_next].key, true);
        _held.push_back(keys[_next].key);
        ++_next;
    }
}

}  // namespace VantorGame::FiniteStateMachineSystem::Example
