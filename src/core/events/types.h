// Payloads and response lists of the broadcast events.
//
// A response list is what data binds to an event listener: calls of published
// methods, run in their listed order with the event's payload. It is the engine's
// response list (see engine/scene/scene.h for the data form):
//   "eventResponse": [
//     { "target": "Level", "method": "Level.OnFirstTouch" },
//     { "target": "Panels/Tutorial", "method": "SetActive", "argument": false } ]
#pragma once

#include <functional>

#include "engine/scene/scene.h"

namespace VantorGame::EventBroadcastSystem::Types {

// The payload of events that carry no data.
struct Void {};

namespace detail {
template <class T>
struct ListOf {
    using type = engine::ResponseList<T>;
};
template <>
struct ListOf<Void> {
    using type = engine::ResponseList<void>;
};
}  // namespace detail

// A response list whose invocation carries a payload of type T (none for Void).
template <class T>
class Response : public detail::ListOf<T>::type {
public:
    using Base = typename detail::ListOf<T>::type;

    // Runs every bound call in order, then every listener added from code.
    void Invoke(T item) const {
        if constexpr (std::is_same_v<T, Void>) {
            Base::Invoke();
        } else {
            Base::Invoke(item);
        }
    }
    // A call added from code (not stored with the data). Returns an id for RemoveListener.
    engine::HandlerId AddListener(std::function<void(T)> fn) {
        // Straight onto the engine's list: one wrapper between a raise and `fn`.
        if constexpr (std::is_same_v<T, Void>) {
            return this->Add([fn = std::move(fn)](const engine::reflect::Arg&) { fn(Void{}); });
        } else {
            return this->Add([fn = std::move(fn)](const engine::reflect::Arg& a) { fn(std::get<T>(a)); });
        }
    }
    bool Empty() const { return this->Count() == 0; }
};

class VoidResponse : public Response<Void> {};
class IntResponse : public Response<int> {};
class FloatResponse : public Response<float> {};

}  // namespace VantorGame::EventBroadcastSystem::Types
