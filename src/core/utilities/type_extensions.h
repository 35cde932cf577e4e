// Enumerations by name: parsing and listing, over the names registered with the
// type registry (engine::reflect::RegisterEnum). EnumValue is an enumeration value
// that remembers its type, so code can hold "a state" of whatever enumeration.
//
// ToEnum throws std::invalid_argument with the messages of the platform's parser:
//   "Must specify valid information for parsing in the string."  (empty text)
//   "Requested value '<text>' was not found."                     (no such name)
//   "Value was either too large or too small for an Int32."        (number too big)
// Values throws std::invalid_argument("Type provided must be an Enum.") for a type
// that is not an enumeration. Using an enumeration that was never registered is a
// programmer error (assert).
#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/reflect/reflect.h"

namespace VantorGame::Utilities::Extensions {

class TypeExtensions {
public:
    // The value named `enumString` (case-sensitive), or given as a decimal number
    // (any number, declared or not). Surrounding spaces are ignored, and
    // "A, B" combines the values of A and B bit by bit, as the platform's parser does.
    template <class T>
    static T ToEnum(std::string_view enumString) {
        static_assert(std::is_enum_v<T>, "ToEnum parses enumerations");
        return static_cast<T>(Parse(engine::reflect::EnumOf<T>(), enumString));
    }
    // ToEnum of the decimal text of enumInt: every integer gives a value.
    template <class T>
    static T ToEnum(int enumInt) {
        return ToEnum<T>(std::to_string(enumInt));
    }

    // Every declared value, ascending by number (the order the platform lists them);
    // a number that several names share comes once per name.
    template <class TEnum>
    static std::vector<TEnum> Values() {
        if constexpr (!std::is_enum_v<TEnum>) {
            throw std::invalid_argument("Type provided must be an Enum.");
        } else {
            std::vector<TEnum> out;
            for (int v : SortedValues(engine::reflect::EnumOf<TEnum>())) out.push_back(static_cast<TEnum>(v));
            return out;
        }
    }

    static int Parse(const engine::reflect::EnumInfo& info, std::string_view text);
    static std::vector<int> SortedValues(const engine::reflect::EnumInfo& info);
};

}  // namespace VantorGame::Utilities::Extensions

namespace VantorGame::Utilities {

// An enumeration value together with its enumeration type. Converts implicitly
// from any enumeration, so `value == BobStates::Walk` reads naturally; values of
// different enumerations are never equal.
class EnumValue {
public:
    EnumValue() = default;
    template <class E>
    requires std::is_enum_v<E> EnumValue(E value) : type_(typeid(E)), value_(static_cast<int>(value)) {}

    std::type_index Type() const { return type_; }
    int Value() const { return value_; }
    // The registered name of the value, or its decimal number when it has none.
    std::string Name() const;

    template <class E>
    E As() const {
        ENGINE_ASSERT(type_ == std::type_index(typeid(E)), "EnumValue read as another enumeration");
        return static_cast<E>(value_);
    }

    friend bool operator==(const EnumValue&, const EnumValue&) = default;
    friend std::strong_ordering operator<=>(const EnumValue&, const EnumValue&) = default;

private:
    std::type_index type_ = typeid(void);
    int value_ = 0;
};

}  // namespace VantorGame::Utilities
