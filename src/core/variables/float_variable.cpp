/*
 * Ties float variables and float references to the engine's reflection: FieldCodec hands the three
 * members of a FloatReference to the shared reference reader and writer, while FloatVariable is
 * registered by text name as an asset with one field.
 */
#include "core/variables/float_variable.h"

#include "core/variables/base_variable.h"

namespace engine::reflect {

using VantorGame::VariablesReferences::FloatReference;

void FieldCodec<FloatReference>::Read(const Json& j, FloatReference& v, ReadContext& ctx) {
    VantorGame::VariablesReferences::detail::ReadReference(j, v.useConstant, v.constantValue, v.variable,
                                                           ctx);
}

Json FieldCodec<FloatReference>::Write(const FloatReference& v) {
    return VantorGame::VariablesReferences::detail::WriteReference(v.useConstant, v.constantValue,
                                                                   v.variable);
}

}  // namespace engine::reflect

namespace VantorGame::VariablesReferences {
namespace {
// The variable exists for its initializer, which registers the type during static initialization.
const bool g_registered =
    engine::reflect::Register<FloatVariable>("VantorGame::VariablesReferences::FloatVariable")
        .Base<engine::Asset>()
        .Field("value", &FloatVariable::value);
}
}  // namespace VantorGame::VariablesReferences
