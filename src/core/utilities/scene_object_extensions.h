// Scene-object helpers: invoking a response list that may be missing, and fetching
// a component with callbacks or with an error when it is missing. The component
// fetched is the first of type T on the object itself (not its children); a
// destroyed component counts as none. Nothing here throws; misses are logged under
// the "utilities" tag where the description of each function says so.
#pragma once

#include <string>
#include <type_traits>

#include "core/events/types.h"
#include "core/utilities/number_format.h"
#include "core/utilities/type_name.h"
#include "engine/scene/scene.h"

namespace VantorGame::Utilities::Extensions {

class SceneObjectExtensions {
public:
    template <class T>
    using Response = EventBroadcastSystem::Types::Response<T>;
    using Void = EventBroadcastSystem::Types::Void;

    // The opening sentence of both warnings.
    static constexpr const char* kNullResponseWarning = "Tried to invoke a null response list";

    // Invokes evt; when it is absent, warns instead.
    static void Trigger(const engine::SceneObject& self, const Response<Void>* evt);

    // Invokes evt with data; when it is absent, warns naming self, T and data.
    template <class T>
    static void Trigger(const engine::SceneObject& self, const Response<T>* evt, T data) {
        if (!evt) {
            WarnNull(std::string(kNullResponseWarning) + " on " + self.Name() + " with type '" +
                     FullTypeName<T>() + "' with the follwing payload: " + TextOf(data));
            return;
        }
        evt->Invoke(data);
    }

    // The T of self, or nullptr after logging "Could not find <T> on <name>".
    template <class T>
    static T* GetComponentRequired(const engine::SceneObject& self) {
        T* component = self.GetComponent<T>();
        if (!component) LogMissing("Could not find " + FullTypeName<T>() + " on " + self.Name());
        return component;
    }
    // As above, then callback(component) when one was found.
    template <class T, class Callback>
    static T* GetComponentRequired(const engine::SceneObject& self, Callback&& callback) {
        T* component = GetComponentRequired<T>(self);
        if (component) callback(*component);
        return component;
    }

    // The T of self or nullptr; callback(component) when found. Logs nothing.
    template <class T, class Callback>
    static T* GetComponent(const engine::SceneObject& self, Callback&& callback) {
        T* component = self.GetComponent<T>();
        if (component) callback(*component);
        return component;
    }
    // Found: success(component) and returns it; not found: failure() and nullptr.
    template <class T, class Success, class Failure>
    static T* GetComponent(const engine::SceneObject& self, Success&& success, Failure&& failure) {
        T* component = self.GetComponent<T>();
        if (component) {
            success(*component);
        } else {
            failure();
        }
        return component;
    }

    // The text form of a payload: numbers in the general format, True or False,
    // strings as they are, anything else its full type name.
    template <class T>
    static std::string TextOf(const T& value) {
        if constexpr (std::is_same_v<T, bool>) {
            return value ? "True" : "False";
        } else if constexpr (std::is_arithmetic_v<T>) {
            return NumberFormat::Format(value, "");
        } else if constexpr (std::is_convertible_v<const T&, std::string>) {
            return std::string(value);
        } else {
            return FullTypeName<T>();
        }
    }

private:
    static void WarnNull(const std::string& text);
    static void LogMissing(const std::string& text);
};

}  // namespace VantorGame::Utilities::Extensions
