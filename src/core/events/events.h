// Broadcast event assets. A sender raises an event asset; listener components
// registered with the same asset run their responses. Neither knows the other.
#pragma once

#include <vector>

#include "core/events/types.h"
#include "engine/assets/assets.h"

namespace VantorGame::EventBroadcastSystem::Listeners {
template <class T>
class IGameEventListener {
public:
    virtual ~IGameEventListener() = default;
    virtual void OnEventRaised(T item) = 0;
};
}  // namespace VantorGame::EventBroadcastSystem::Listeners

namespace VantorGame::EventBroadcastSystem::Events {

template <class T>
class BaseEvent : public engine::Asset {
public:
    using Listener = Listeners::IGameEventListener<T>;

    // Calls every registered listener once, the most recently registered first.
    // A listener registered during the raise (a re-registration included) waits
    // for the next one; a listener unregistered during it, by itself or by any
    // other response, is not called later in it. A response may raise again: the
    // nested raise runs over the list as it is then, to its end, first.
    void Raise(T item) {
        _eventListeners.ForEachReverse([&](Listener* listener) { listener->OnEventRaised(item); });
    }
    // Appends the listener unless it is registered already.
    void RegisterListener(Listener* listener) {
        if (!_eventListeners.Contains(listener)) _eventListeners.Add(listener);
    }
    void UnregisterListener(Listener* listener) { _eventListeners.RemoveValue(listener); }
    // The registered listeners in registration order (run-time state, never stored).
    std::vector<Listener*> Listeners() const { return _eventListeners.Handlers(); }

private:
    engine::HandlerList<Listener*> _eventListeners;
};

class GameEvent : public BaseEvent<Types::Void> {
public:
    void Raise() { BaseEvent<Types::Void>::Raise(Types::Void{}); }
};
class IntEvent : public BaseEvent<int> {};
class FloatEvent : public BaseEvent<float> {};

}  // namespace VantorGame::EventBroadcastSystem::Events
