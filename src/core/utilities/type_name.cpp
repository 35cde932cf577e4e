/*
 * Looks for a type's name in a fixed order: registered types, registered enumerations, a few
 * built-in names, then the C++ ABI's demangler.
 */
#include "core/utilities/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/reflect/reflect.h"

namespace VantorGame::Utilities {

std::string FullTypeName(std::type_index type) {
    if (const auto* info = engine::reflect::Registry::Get().Find(type)) return info->name;
    if (const auto* info = engine::reflect::FindEnum(type)) return info->name;
    if (type == typeid(int)) return "int";
    if (type == typeid(float)) return "float";
    if (type == typeid(double)) return "double";
    if (type == typeid(bool)) return "bool";
    if (type == typeid(std::string)) return "std::string";
    int status = 0;
    // The demangler returns a malloc buffer, which must be released with free, not delete. If it
    // fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

}  // namespace VantorGame::Utilities
