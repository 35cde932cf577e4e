/*
 * Runs, reads, writes and re-targets the bound calls of a response list, each pairing a target
 * object with a published method. ReadCalls turns the JSON form into ResponseCall entries and
 * settles target, method and argument kind up front, so InvokeWith only has to choose which value
 * to pass. WriteCalls produces the same JSON form again, and RemapCalls redirects targets after a
 * tree is copied. The readers rely on ctx.Fail and ctx.Expected not returning: the code after them
 * uses the value as if the check had passed.
 */
#include "engine/scene/scene.h"

namespace engine {

using reflect::Arg;
using reflect::Json;
using reflect::ParamKind;

void ResponseListBase::InvokeWith(const Arg& payload, ParamKind kind) const {
    // Calls may change this list (add or remove listeners, destroy targets): walk
    // the bound calls by index, over those present at the start, each copied before
    // use; the listeners by HandlerList's rule.
    const size_t boundCount = calls.size();
    // The size is tested again on each turn because a call may shrink the list: if the first of
    // three calls clears it, the loop stops at i = 1 instead of reading past the end.
    for (size_t i = 0; i < boundCount && i < calls.size(); ++i) {
        const ResponseCall call = calls[i];
        Object* target = call.target.Get();
        // A target destroyed since binding reads as none, so its call is skipped and the rest
        // still run.
        if (!target || !call.method) continue;
        if (call.argument) {
            call.method->invoke(*target, *call.argument);
        } else if (call.method->param == kind) {
            call.method->invoke(*target, payload);
        } else {
            // For calls that came through ReadCalls, this is the parameterless case, since a
            // differing parameter kind without a fixed argument is refused there.
            call.method->invoke(*target, {});
        }
    }
    listeners_.Call(payload);
}

namespace detail {

// Kinds are matched strictly, except that a Float parameter also accepts a whole number: 3 is read
// as 3.0f, while 3.0 is refused for an Int.
Arg ReadArgument(const Json& j, ParamKind wanted, reflect::ReadContext& ctx) {
    reflect::ContextKey k(ctx, "argument");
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
            break;
    }
    ctx.Fail("the method takes no argument");
}

void ReadCalls(const Json& j, std::vector<ResponseCall>& calls, ParamKind payload,
               reflect::ReadContext& ctx) {
    if (!j.is_array())
        ctx.Expected("a list of calls ({\"target\": path, \"method\": \"Component.Method\"})", j);
    // Entries are collected apart and moved into `calls` only after the last one has passed, so a
    // failed read leaves the previous list as it was.
    std::vector<ResponseCall> out;
    for (size_t i = 0; i < j.size(); ++i) {
        reflect::ContextKey ki(ctx, std::to_string(i));
        const Json& c = j[i];
        if (!c.is_object() || !c.contains("target") || !c.contains("method")) {
            ctx.Expected("a call with \"target\" and \"method\"", c);
        }
        // Without this check a misspelled "argument" would go unnoticed and the method would get
        // the payload instead.
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() != "target" && it.key() != "method" && it.key() != "argument") {
                reflect::ContextKey kk(ctx, it.key());
                ctx.Fail(fmt::format("unknown key '{}' (expected target, method, argument)", it.key()));
            }
        }
        SceneObject* object = nullptr;
        {
            reflect::ContextKey kt(ctx, "target");
            object = dynamic_cast<SceneObject*>(ctx.Resolve(c["target"], reflect::TypeOf<SceneObject>()));
            if (!object) ctx.Fail("expected the path of a scene object");
        }
        ResponseCall call;
        call.target = Ref<Object>(object);
        {
            reflect::ContextKey km(ctx, "method");
            if (!c["method"].is_string())
                ctx.Expected("\"Component.Method\" or a scene object's method", c["method"]);
            call.methodName = c["method"].get<std::string>();
            // Splits at the last dot, so "A.B.Run" gives type "A.B" and method "Run". With no dot,
            // as in "SetActive", the method is looked up on the scene object itself.
            const auto dot = call.methodName.rfind('.');
            const reflect::TypeInfo* type = &reflect::TypeOf<SceneObject>();
            std::string method = call.methodName;
            if (dot != std::string::npos) {
                const std::string typeName = call.methodName.substr(0, dot);
                method = call.methodName.substr(dot + 1);
                auto found = reflect::Registry::Get().FindByName(typeName, reflect::TypeKind::Component);
                if (!found) ctx.Fail(fmt::format("{} in method '{}'", found.Error(), call.methodName));
                type = *found;
                Component* component = object->GetComponent(*type);
                if (!component) {
                    ctx.Fail(fmt::format("object '{}' has no {} component for method '{}'", object->Name(),
                                         type->shortName, call.methodName));
                }
                call.target = Ref<Object>(component);
            }
            call.method = type->FindMethod(method);
            if (!call.method) ctx.Fail(fmt::format("{} publishes no method '{}'", type->shortName, method));
            // Kinds are not converted here: an int list bound to a method taking a float needs an
            // explicit argument.
            if (!c.contains("argument") && call.method->param != ParamKind::None &&
                call.method->param != payload) {
                ctx.Fail(fmt::format("method '{}' takes {} and this list gives {}; give an \"argument\"",
                                     call.methodName, reflect::ParamKindName(call.method->param),
                                     reflect::ParamKindName(payload)));
            }
        }
        if (c.contains("argument")) call.argument = ReadArgument(c["argument"], call.method->param, ctx);
        out.push_back(std::move(call));
    }
    calls = std::move(out);
}

Json WriteCalls(const std::vector<ResponseCall>& calls) {
    Json out = Json::array();
    for (const ResponseCall& c : calls) {
        Json j{{"method", c.methodName}};
        const Object* t = c.target.Get();
        const auto* component = dynamic_cast<const Component*>(t);
        // A component is written as its owner's reference, because the method name already carries
        // the component type and ReadCalls finds the component again from the two.
        j["target"] = reflect::NameRef(component ? &component->Owner() : t);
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

void RemapCalls(std::vector<ResponseCall>& calls, const reflect::Remap& remap) {
    for (ResponseCall& c : calls) {
        // A target with no counterpart in the remap is kept, so a copy still calls objects outside
        // the copied tree.
        if (Object* to = remap.Find(c.target.Get())) c.target = Ref<Object>(to);
    }
}

}  // namespace detail

}  // namespace engine
