// Broadcast event assets. A sender raises an event asset; listener components
// registered with the same asset run their responses. Neither knows the other.
#pragma once

#include <algorithm>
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

    // Calls every registered listener, the most recently registered first.
    // Listeners registered during the raise are not called by it; a listener may
    // unregister itself from inside its call. Should a call remove other
    // listeners, the raise still never reads past the end of the list.
    void Raise(T item) {
        const int n = static_cast<int>(_eventListeners.size());
        for (int i = n - 1; i >= 0; --i) {
            if (i >= static_cast<int>(_eventListeners.size())) continue;
            _eventListeners[static_cast<size_t>(i)]->OnEventRaised(item);
        }
    }
    // Appends the listener unless it is registered already.
    void RegisterListener(Listener* listener) {
        if (std::find(_eventListeners.begin(), _eventListeners.end(), listener) == _eventListeners.end()) {
            _eventListeners.push_back(listener);
        }
    }
    void UnregisterListener(Listener* listener) {
        auto it = std::find(_eventListeners.begin(), _eventListeners.end(), listener);
        if (it != _eventListeners.end()) _eventListeners.erase(it);
    }
    // The registered listeners in registration order (run-time state, never stored).
    const std::vector<Listener*>& Listeners() const { return _eventListeners; }

private:
    std::vector<Listener*> _eventListeners;
};

class GameEvent : public BaseEvent<Types::Void> {
public:
    void Raise() { BaseEvent<Types::Void>::Raise(Types::Void{}); }
};
class IntEvent : public BaseEvent<int> {};
class FloatEvent : public BaseEvent<float> {};

}  // namespace VantorGame::EventBroadcastSystem::Events
