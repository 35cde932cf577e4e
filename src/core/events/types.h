// Payloads and response lists of the broadcast events.
//
// A response list is what data binds to an event listener: calls of published
// methods of components (or of scene objects), run in their listed order.
// In data:
//   "eventResponse": [
//     { "target": "Level", "method": "Level.OnFirstTouch" },     // a component's method
//     { "target": "Panels/Tutorial", "method": "SetActive", "argument": false }  // the object's own
//   ]
// A call passes the payload to a method that takes one of its type, or its fixed
// "argument" when it has one; a parameterless method is called without it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/reflect.h"
#include "engine/scene/scene.h"

namespace VantorGame::EventBroadcastSystem::Types {

// The payload of events that carry no data.
struct Void {};

struct ResponseCall {
    engine::Ref<engine::Object> target;  // a component or a scene object
    const engine::reflect::MethodInfo* method = nullptr;
    std::string methodName;  // as written in data
    std::optional<engine::reflect::Arg> argument;
};

class ResponseBase {
public:
    std::vector<ResponseCall> calls;
    bool Empty() const { return calls.empty() && listeners_.empty(); }

protected:
    void InvokeWith(const engine::reflect::Arg& payload, engine::reflect::ParamKind payloadKind) const;
    // Shared, so a call may add listeners while the list is being walked.
    std::vector<std::shared_ptr<const std::function<void(const engine::reflect::Arg&)>>> listeners_;
};

template <class T>
class Response : public ResponseBase {
public:
    // Runs every bound call in order, then every listener added from code.
    void Invoke(T item) const {
        if constexpr (std::is_same_v<T, Void>) {
            InvokeWith({}, engine::reflect::ParamKind::None);
        } else if constexpr (std::is_same_v<T, int>) {
            InvokeWith(item, engine::reflect::ParamKind::Int);
        } else {
            InvokeWith(item, engine::reflect::ParamKind::Float);
        }
    }
    // A call added from code (not stored with the data).
    void AddListener(std::function<void(T)> fn) {
        listeners_.push_back(std::make_shared<const std::function<void(const engine::reflect::Arg&)>>(
            [fn = std::move(fn)](const engine::reflect::Arg& a) {
                if constexpr (std::is_same_v<T, Void>) {
                    fn(Void{});
                } else {
                    fn(std::get<T>(a));
                }
            }));
    }
};

class VoidResponse : public Response<Void> {};
class IntResponse : public Response<int> {};
class FloatResponse : public Response<float> {};

// What payload kind a response type carries, for load-time checks.
template <class R>
constexpr engine::reflect::ParamKind PayloadKindOf() {
    if constexpr (std::is_base_of_v<Response<int>, R>)
        return engine::reflect::ParamKind::Int;
    else if constexpr (std::is_base_of_v<Response<float>, R>)
        return engine::reflect::ParamKind::Float;
    else
        return engine::reflect::ParamKind::None;
}

namespace detail {
void ReadCalls(const engine::reflect::Json& j, std::vector<ResponseCall>& calls,
               engine::reflect::ParamKind payload, engine::reflect::ReadContext& ctx);
engine::reflect::Json WriteCalls(const std::vector<ResponseCall>& calls);
void RemapCalls(std::vector<ResponseCall>& calls, const engine::reflect::Remap& remap);
}  // namespace detail

}  // namespace VantorGame::EventBroadcastSystem::Types

namespace engine::reflect {
template <class R>
struct FieldCodec<
    R, std::enable_if_t<std::is_base_of_v<VantorGame::EventBroadcastSystem::Types::ResponseBase, R>>> {
    static std::string Name() { return "response list"; }
    static void Read(const Json& j, R& v, ReadContext& ctx) {
        namespace T = VantorGame::EventBroadcastSystem::Types;
        T::detail::ReadCalls(j, v.calls, T::PayloadKindOf<R>(), ctx);
    }
    static Json Write(const R& v) {
        return VantorGame::EventBroadcastSystem::Types::detail::WriteCalls(v.calls);
    }
    static void RemapValue(R& v, const Remap& r) {
        VantorGame::EventBroadcastSystem::Types::detail::RemapCalls(v.calls, r);
    }
};
}  // namespace engine::reflect
