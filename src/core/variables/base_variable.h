// The shared-variable pattern for any value type: BaseVariable<T> is an asset
// holding one T; BaseReference<T, V> is a field holding a constant T or a
// reference to a V (a BaseVariable<T>). A concrete variable type derives from
// BaseVariable<T> and registers itself with its "value" field:
//
//   class IntVariable : public BaseVariable<int> {};
//   Register<IntVariable>("Game::IntVariable").Base<engine::Asset>().Field("value", &IntVariable::value);
//
// In data a BaseReference is its constant's value, or an object
// {"useConstant": false, "variable": "<asset path>"}; with useConstant false the
// variable must be given.
#pragma once

#include <string>

#include "engine/assets/assets.h"

namespace VantorGame::VariablesReferences {

template <class T>
class BaseVariable : public engine::Asset {
public:
    T value{};

    const T& Value() const { return value; }
    void Value(const T& v) { value = v; }
    void SetValue(const T& val) { Value(val); }
    void SetValue(const BaseVariable<T>& val) { Value(val.Value()); }
    // A generic value cannot be added to; a concrete type may say how.
    virtual void ApplyChange(const T& amount) {}
    virtual void ApplyChange(const BaseVariable<T>& amount) {}
};

template <class T, class V>
class BaseReference {
public:
    bool useConstant = true;
    T constantValue{};
    engine::Ref<V> variable;

    BaseReference() = default;
    explicit BaseReference(T value) : constantValue(std::move(value)) {}

    // Reading a reference to no variable is a programmer error (it reads T{}
    // where asserts are off).
    T Value() const {
        if (useConstant) return constantValue;
        ENGINE_ASSERT(variable, "a reference that does not use its constant needs a variable");
        return variable ? variable->Value() : T{};
    }
    operator T() const { return Value(); }
};

namespace detail {
// Reads either form of a reference field (see the headers) into its three parts.
template <class T, class V>
void ReadReference(const engine::reflect::Json& j, bool& useConstant, T& constantValue,
                   engine::Ref<V>& variable, engine::reflect::ReadContext& ctx) {
    using engine::reflect::FieldCodec;
    if (!j.is_object()) {
        useConstant = true;
        FieldCodec<T>::Read(j, constantValue, ctx);
        variable = nullptr;
        return;
    }
    bool use = true;
    T constant{};
    engine::Ref<V> var;
    for (auto it = j.begin(); it != j.end(); ++it) {
        engine::reflect::ContextKey key(ctx, it.key());
        if (it.key() == "useConstant") {
            FieldCodec<bool>::Read(it.value(), use, ctx);
        } else if (it.key() == "constantValue") {
            FieldCodec<T>::Read(it.value(), constant, ctx);
        } else if (it.key() == "variable") {
            FieldCodec<engine::Ref<V>>::Read(it.value(), var, ctx);
        } else {
            ctx.Fail(
                fmt::format("no field '{}' here (fields: useConstant, constantValue, variable)", it.key()));
        }
    }
    if (!use && !var) ctx.Fail("\"useConstant\" is false, so \"variable\" must name the variable to read");
    useConstant = use;
    constantValue = std::move(constant);
    variable = var;
}

template <class T, class V>
engine::reflect::Json WriteReference(bool useConstant, const T& constantValue,
                                     const engine::Ref<V>& variable) {
    using engine::reflect::FieldCodec;
    return engine::reflect::Json{{"useConstant", useConstant},
                                 {"constantValue", FieldCodec<T>::Write(constantValue)},
                                 {"variable", FieldCodec<engine::Ref<V>>::Write(variable)}};
}
}  // namespace detail

}  // namespace VantorGame::VariablesReferences

namespace engine::reflect {
template <class T, class V>
struct FieldCodec<VantorGame::VariablesReferences::BaseReference<T, V>> {
    using R = VantorGame::VariablesReferences::BaseReference<T, V>;
    static std::string Name() { return "reference to a " + FieldCodec<T>::Name() + " or its variable"; }
    static void Read(const Json& j, R& v, ReadContext& ctx) {
        VantorGame::VariablesReferences::detail::ReadReference(j, v.useConstant, v.constantValue, v.variable,
                                                               ctx);
    }
    static Json Write(const R& v) {
        return VantorGame::VariablesReferences::detail::WriteReference(v.useConstant, v.constantValue,
                                                                       v.variable);
    }
    static void RemapValue(R& v, const Remap& r) {
        FieldCodec<T>::RemapValue(v.constantValue, r);
        FieldCodec<Ref<V>>::RemapValue(v.variable, r);
    }
};
}  // namespace engine::reflect
