// The full name of a C++ type as messages show it: the registry's name for
// registered types ("Game::Scripts::Level"), the registered name of an
// enumeration, "int", "float", "double", "bool" and "std::string" for those, and
// the compiler's readable name for anything else.
#pragma once

#include <string>
#include <typeindex>

namespace VantorGame::Utilities {

std::string FullTypeName(std::type_index type);

template <class T>
std::string FullTypeName() {
    return FullTypeName(std::type_index(typeid(T)));
}

}  // namespace VantorGame::Utilities
