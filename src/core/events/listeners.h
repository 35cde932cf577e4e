// Listener components: registered with their event asset while enabled, they run
// their response list when it is raised.
#pragma once

#include "core/events/events.h"

namespace VantorGame::EventBroadcastSystem::Listeners {

template <class T, class E, class UER>
class BaseEventListener : public engine::Component, public IGameEventListener<T> {
public:
    // The event this listener follows; may be left empty.
    engine::Ref<E> gameEvent;
    // What runs when the event is raised; may be left empty.
    UER eventResponse;

    void OnEventRaised(T item) override { eventResponse.Invoke(item); }

protected:
    void OnEnable() override {
        if (gameEvent) gameEvent->RegisterListener(this);
    }
    void OnDisable() override {
        if (gameEvent) gameEvent->UnregisterListener(this);
    }

private:
    E* GameEvent() const { return gameEvent.Get(); }
    void GameEvent(E* e) { gameEvent = e; }
};

class GameEventListener : public BaseEventListener<Types::Void, Events::GameEvent, Types::VoidResponse> {};
class IntEventListener : public BaseEventListener<int, Events::IntEvent, Types::IntResponse> {};
class FloatEventListener : public BaseEventListener<float, Events::FloatEvent, Types::FloatResponse> {};

}  // namespace VantorGame::EventBroadcastSystem::Listeners
