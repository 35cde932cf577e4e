// The engine demo scene's components: a living example of hooks, a timed
// routine, a scheduled call, a tween, a settings asset and an event asset bound
// to a published response. Everything they do is logged under the tag "demo"
// with the game time, so a headless run shows the order of things.
#pragma once

#include "core/events/events.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace EngineDemo {

class Ticker : public engine::Component {
public:
    // Raised once when the routine has finished its waits.
    engine::Ref<VantorGame::EventBroadcastSystem::Events::GameEvent> finished;
    // Seconds before the scheduled call.
    float announceAfter = 2;

    void Announce();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    engine::time::Routine Waits();
    int frames_ = 0;
};

// Answers the "finished" event through the response bound in the scene data.
class Responder : public engine::Component {
public:
    void OnFinished();
    int answered = 0;
};

}  // namespace EngineDemo
