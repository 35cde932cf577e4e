// Shared float values: FloatVariable is an asset that several components read and
// write; FloatReference is a field that holds either a constant or a reference to
// such an asset. The generic forms for any value type are in base_variable.h.
//
// In data a FloatReference is a number (a constant) or an object:
//   "speed": 3
//   "speed": {"useConstant": false, "variable": "Variables/PlayerSpeed"}
// With useConstant false the variable must be given; a reference without one is
// refused at load.
#pragma once

#include "engine/assets/assets.h"

namespace VantorGame::VariablesReferences {

class FloatVariable : public engine::Asset {
public:
    float value = 0;

    void SetValue(float val) { value = val; }
    void SetValue(const FloatVariable& val) { value = val.value; }
    void ApplyChange(float amount) { value += amount; }
    void ApplyChange(const FloatVariable& amount) { value += amount.value; }
};

class FloatReference {
public:
    bool useConstant = true;
    float constantValue = 0;
    engine::Ref<FloatVariable> variable;

    FloatReference() = default;
    explicit FloatReference(float value) : constantValue(value) {}

    // constantValue when useConstant, else the variable's value. Reading a
    // reference to no variable is a programmer error (it reads 0 where asserts are off).
    float Value() const {
        if (useConstant) return constantValue;
        ENGINE_ASSERT(variable, "a FloatReference that does not use its constant needs a variable");
        return variable ? variable->value : 0.0f;
    }
    operator float() const { return Value(); }
};

}  // namespace VantorGame::VariablesReferences

namespace engine::reflect {
template <>
struct FieldCodec<VantorGame::VariablesReferences::FloatReference> {
    static std::string Name() { return "float reference"; }
    static void Read(const Json& j, VantorGame::VariablesReferences::FloatReference& v, ReadContext& ctx);
    static Json Write(const VantorGame::VariablesReferences::FloatReference& v);
    static void RemapValue(VantorGame::VariablesReferences::FloatReference& v, const Remap& r) {
        FieldCodec<Ref<VantorGame::VariablesReferences::FloatVariable>>::RemapValue(v.variable, r);
    }
};
}  // namespace engine::reflect
