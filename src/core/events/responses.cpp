/*
 * Turns the JSON form of a response list into resolved calls, runs them and writes them back.
 * ReadCalls looks up each target and method while loading and rejects mismatched parameters there,
 * so InvokeWith only has to choose which value to pass. WriteCalls produces the form ReadCalls
 * accepts, and RemapCalls points existing calls at other objects.
 */
#include "core/events/types.h"

namespace VantorGame::EventBroadcastSystem::Types {

using engine::reflect::Arg;
using engine::reflect::Json;
using engine::reflect::ParamKind;

namespace {

// The method's parameter kind decides which JSON type is accepted, without conversion between
// kinds: for Int 2 passes and 2.0 fails, while Float takes both.
Arg ReadArgument(const Json& j, ParamKind wanted, engine::reflect::ReadContext& ctx) {
    engine::reflect::ContextKey k(ctx, "argument");
    switch (wanted) {
        case ParamKind::Int:
            if (!j.is_number_integer()) ctx.Expected("a whole number", j);
            return j.get<int>();
        case ParamKind::Float:
            if (!j.is_number()) ctx.Expected("a number", j);
            return j.get<float>();
        case ParamKind::Bool:
            if (!j.is_boolean()) ctx.Expected("true or false", j);
            return j.get<bool>();
        case ParamKind::String:
            if (!j.is_string()) ctx.Expected("a string", j);
            return j.get<std::string>();
        case ParamKind::None:
            ctx.Fail("the method takes no argument");
    }
    // Nothing is returned after this, so the code counts on Fail not coming back.
    ctx.Fail("unreadable argument");
}

}  // namespace

// A stored argument wins over the payload. With an Int payload of 5, a call storing false passes
// false, a method taking an Int gets 5, and one without a parameter gets an empty value.
void ResponseBase::InvokeWith(const Arg& payload, ParamKind payloadKind) const {
    for (const ResponseCall& call : calls) {
        engine::Object* target = call.target.Get();
        // The target may have gone since loading; such a call is skipped and the rest still run.
        if (!target || !call.method) continue;
        if (call.argument) {
            call.method->invoke(*target, *call.argument);
        } else if (call.method->param == payloadKind) {
            call.method->invoke(*target, payload);
        } else {
            call.method->invoke(*target, {});
        }
    }
    // The count is taken before the loop, so a listener added by a running one waits for the next
    // invocation. The second test keeps the index in range if the list shrinks meanwhile.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
        auto fn = listeners_[i];
        (*fn)(payload);
    }
}

namespace detail {

void ReadCalls(const Json& j, std::vector<ResponseCall>& calls, ParamKind payload,
               engine::reflect::ReadContext& ctx) {
    if (!j.is_array())
        ctx.Expected("a list of calls ({\"target\": path, \"method\": \"Component.Method\"})", j);
    // Entries collect here and replace the caller's list only at the end, so a failing entry does
    // not leave it half filled.
    std::vector<ResponseCall> out;
    for (size_t i = 0; i < j.size(); ++i) {
        engine::reflect::ContextKey ki(ctx, std::to_string(i));
        const Json& c = j[i];
        if (!c.is_object() || !c.contains("target") || !c.contains("method")) {
            ctx.Expected("a call with \"target\" and \"method\"", c);
        }
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() != "target" && it.key() != "method" && it.key() != "argument") {
                engine::reflect::ContextKey kk(ctx, it.key());
                ctx.Fail(fmt::format("unknown key '{}' (expected target, method, argument)", it.key()));
            }
        }
        // The inner scope drops the "target" key before "method" is pushed, so each error names
        // the right one.
        engine::Object* resolved = nullptr;
        {
            engine::reflect::ContextKey kt(ctx, "target");
            resolved = ctx.Resolve(c["target"], engine::reflect::TypeOf<engine::SceneObject>());
        }
        auto* object = dynamic_cast<engine::SceneObject*>(resolved);
        engine::reflect::ContextKey km(ctx, "method");
        if (!c["method"].is_string())
            ctx.Expected("\"Component.Method\" or a scene object's method", c["method"]);
        const std::string name = c["method"].get<std::string>();
        ResponseCall call;
        call.methodName = name;
        // Splits at the last dot: "Level.OnFirstTouch" gives type "Level" and method
        // "OnFirstTouch". A name without a dot, such as "SetActive", is looked up on the scene
        // object itself.
        const auto dot = name.rfind('.');
        const engine::reflect::TypeInfo* type = nullptr;
        std::string methodName = name;
        if (dot == std::string::npos) {
            type = &engine::reflect::TypeOf<engine::SceneObject>();
            call.target = engine::Ref<engine::Object>(object);
        } else {
            bool ambiguous = false;
            const std::string typeName = name.substr(0, dot);
            methodName = name.substr(dot + 1);
            type = engine::reflect::Registry::Get().FindByName(typeName, &ambiguous);
            if (!type || type->kind != engine::reflect::TypeKind::Component) {
                ctx.Fail(fmt::format("unknown component type '{}' in method '{}'", typeName, name));
            }
            engine::Component* component = object->GetComponent(*type);
            if (!component) {
                ctx.Fail(fmt::format("object '{}' has no {} component for method '{}'", object->Name(),
                                     type->shortName, name));
            }
            // The call holds the component rather than its object, so running it needs no lookup.
            call.target = engine::Ref<engine::Object>(component);
        }
        call.method = type->FindMethod(methodName);
        if (!call.method) {
            ctx.Fail(fmt::format("{} publishes no method '{}'", type->shortName, methodName));
        }
        // Without an argument the method must take nothing or exactly the event's payload kind: on
        // an Int event a Bool method fails here.
        if (c.contains("argument")) {
            call.argument = ReadArgument(c["argument"], call.method->param, ctx);
        } else if (call.method->param != ParamKind::None && call.method->param != payload) {
            ctx.Fail(fmt::format("method '{}' takes a {} and this event gives {}; give an \"argument\"", name,
                                 engine::reflect::ParamKindName(call.method->param),
                                 engine::reflect::ParamKindName(payload)));
        }
        out.push_back(std::move(call));
    }
    calls = std::move(out);
}

Json WriteCalls(const std::vector<ResponseCall>& calls) {
    Json out = Json::array();
    for (const auto& c : calls) {
        Json j{{"method", c.methodName}};
        engine::Object* t = c.target.Get();
        // The owner is written instead of the component, because ReadCalls finds the component
        // again from the type in the method name.
        if (auto* comp = dynamic_cast<engine::Component*>(t)) {
            j["target"] = engine::reflect::NameRef(&comp->Owner());
        } else {
            j["target"] = engine::reflect::NameRef(t);
        }
        if (c.argument) {
            std::visit(
                [&](const auto& v) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                        j["argument"] = v;
                },
                *c.argument);
        }
        out.push_back(std::move(j));
    }
    return out;
}

void RemapCalls(std::vector<ResponseCall>& calls, const engine::reflect::Remap& remap) {
    for (auto& c : calls) {
        // Targets the remap does not know stay as they are.
        if (engine::Object* to = remap.Find(c.target.Get())) c.target = engine::Ref<engine::Object>(to);
    }
}

}  // namespace detail

}  // namespace VantorGame::EventBroadcastSystem::Types
