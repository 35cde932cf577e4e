/*
 * Cuts strings by length or by markers, and fills "{name:format}" placeholders from an object's
 * reflected members. For the placeholders, ToString finds the braces with NextPlaceholder, looks
 * the name up as a method and then as a field, and lets PropertyText or FieldText turn the value
 * into text. Both pass numbers to NumberFormat and share Vector and EnumText, so a value reads the
 * same from either source. A value without a text form throws and ends the whole call, while an
 * unknown name stays in the output as written. No state is kept between calls.
 */
#include "core/utilities/string_extensions.h"

#include <any>
#include <stdexcept>
#include <vector>

#include "core/utilities/type_name.h"
#include "engine/reflect/reflect.h"

namespace VantorGame::Utilities::Extensions {

namespace {

using engine::reflect::EnumInfo;
using engine::reflect::FieldInfo;
using engine::reflect::Json;

// Being noreturn, it can stand as the last statement of functions that return a string.
[[noreturn]] void NoTextForm(std::string_view member, std::string_view why) {
    throw std::invalid_argument("ToString: member '" + std::string(member) + "' " + std::string(why));
}

// Text after the colon is refused instead of dropped; "{name}" and "{name:}" both arrive here with
// an empty format and pass.
void RefuseFormat(std::string_view member, std::string_view format, std::string_view typeName) {
    if (!format.empty()) {
        NoTextForm(member, "is a " + std::string(typeName) + ", which takes no format ('" +
                               std::string(format) + "')");
    }
}

std::string Bool(bool value) {
    return value ? "True" : "False";
}

template <int N>
std::string Vector(const glm::vec<N, float, glm::defaultp>& v, std::string_view format,
                   const NumberFormatInfo& info) {
    // Components default to two decimals, not to the general format a lone float gets: (1, 2.5)
    // gives "(1.00, 2.50)".
    const std::string_view f = format.empty() ? std::string_view("F2") : format;
    std::string out = "(";
    for (int i = 0; i < N; ++i) {
        if (i) out += ", ";
        out += NumberFormat::Format(v[i], f, info);
    }
    return out + ")";
}

// The platform's enumeration formats: none, G or F the name (the number when no
// member has it), D the number, X the number in hexadecimal, two digits a byte of
// the underlying type. Enumerations here carry no flag sets, so F is G.
std::string EnumText(std::string_view member, const EnumInfo& e, int number, std::string_view format) {
    if (format.empty() || format == "G" || format == "g" || format == "F" || format == "f") {
        const auto* entry = e.Find(number);
        return entry ? entry->first : std::to_string(number);
    }
    if (format == "D" || format == "d") return std::to_string(number);
    if (format == "X" || format == "x") {
        // Keeps the low 8 * size bits, so a negative number shows at the width of its own type: -1
        // in a one-byte enumeration becomes 0xFF and prints "FF", not sixteen F's. Eight bytes
        // need their own case because shifting a 64-bit value by 64 is undefined.
        const std::uint64_t mask = e.size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * e.size)) - 1;
        const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(number)) & mask;
        // The padding follows the size, so 10 in a four-byte enumeration gives "0000000A"; the
        // digits are upper case for "x" too.
        return NumberFormat::Format(static_cast<std::int64_t>(bits), "X" + std::to_string(2 * e.size));
    }
    NoTextForm(member, "is an enumeration " + e.name + ", whose formats are G, F, D and X ('" +
                           std::string(format) + "')");
}

// The pointer form of any_cast gives null on a mismatch and never converts, so a type must match
// exactly: a method returning long is not taken as an int and ends at the error on the last line.
std::string PropertyText(std::string_view member, const std::any& value, std::string_view format,
                         const NumberFormatInfo& info) {
    if (!value.has_value()) NoTextForm(member, "gave no value");
    if (auto* i = std::any_cast<int>(&value)) return NumberFormat::Format(*i, format, info);
    if (auto* f = std::any_cast<float>(&value)) return NumberFormat::Format(*f, format, info);
    if (auto* d = std::any_cast<double>(&value)) return NumberFormat::Format(*d, format, info);
    if (auto* b = std::any_cast<bool>(&value)) {
        RefuseFormat(member, format, "bool");
        return Bool(*b);
    }
    if (auto* s = std::any_cast<std::string>(&value)) {
        RefuseFormat(member, format, "string");
        return *s;
    }
    if (auto* v2 = std::any_cast<engine::Vector2>(&value)) return Vector<2>(*v2, format, info);
    if (auto* v3 = std::any_cast<engine::Vector3>(&value)) return Vector<3>(*v3, format, info);
    if (auto* v4 = std::any_cast<engine::Vector4>(&value)) return Vector<4>(*v4, format, info);
    // numberOf is what reads the number out of the std::any, so an enumeration registered without
    // it is refused below.
    if (const EnumInfo* e = engine::reflect::FindEnum(value.type()); e && e->numberOf) {
        return EnumText(member, *e, e->numberOf(value), format);
    }
    NoTextForm(member, "is a " + FullTypeName(value.type()) + ", which has no text form");
}

// access yields an untyped pointer, so the type name alone decides the cast. A name paired with
// the wrong C++ type here would read the field's memory as something it is not.
std::string FieldText(std::string_view member, const FieldInfo& field, engine::Object& object,
                      std::string_view format, const NumberFormatInfo& info) {
    const std::string typeName = field.typeName();
    void* p = field.access(object);
    if (typeName == "int") return NumberFormat::Format(*static_cast<int*>(p), format, info);
    if (typeName == "float") return NumberFormat::Format(*static_cast<float*>(p), format, info);
    if (typeName == "double") return NumberFormat::Format(*static_cast<double*>(p), format, info);
    if (typeName == "bool") {
        RefuseFormat(member, format, "bool");
        return Bool(*static_cast<bool*>(p));
    }
    if (typeName == "string") {
        RefuseFormat(member, format, "string");
        return *static_cast<std::string*>(p);
    }
    if (typeName == "vector2") return Vector<2>(*static_cast<engine::Vector2*>(p), format, info);
    if (typeName == "vector3") return Vector<3>(*static_cast<engine::Vector3*>(p), format, info);
    if (typeName == "vector4") return Vector<4>(*static_cast<engine::Vector4*>(p), format, info);
    if (const EnumInfo* e = engine::reflect::FindEnum(field.type)) {
        // Stored by name, or by number when no member has the value.
        const Json stored = field.write(p);
        // EnumText works from the number, so a stored name is looked up again to get it; D and X
        // then work on fields as they do on properties.
        const auto* entry = stored.is_string() ? e->Find(stored.get<std::string>()) : nullptr;
        return EnumText(member, *e, entry ? entry->second : stored.get<int>(), format);
    }
    // This prefix test must come before the fallback, or a reference stored as a string would be
    // printed in its stored form.
    if (typeName.rfind("reference to ", 0) == 0)
        NoTextForm(member, "is a " + typeName + ", which has no text form");
    // Anything else is written as it is stored.
    const Json stored = field.write(p);
    // Only a stored string is printed; stored numbers, arrays and objects end at the error on the
    // last line.
    if (stored.is_string()) {
        RefuseFormat(member, format, typeName);
        return stored.get<std::string>();
    }
    if (stored.is_null()) NoTextForm(member, "has no value");
    NoTextForm(member, "is a " + typeName + ", which has no text form");
}

// The first '{' at or after `from` that is followed by at least one character
// other than '}' and then a '}': the placeholder pattern "({)([^}]+)(})".
bool NextPlaceholder(std::string_view text, size_t from, size_t& open, size_t& close) {
    // An empty "{}" is passed over and the search goes on. A second '{' before the '}' belongs to
    // the inner text, so "{{a}" yields "{a".
    for (size_t i = text.find('{', from); i != std::string_view::npos; i = text.find('{', i + 1)) {
        const size_t end = text.find('}', i + 1);
        // With no '}' after this '{', no later '{' can have one either.
        if (end == std::string_view::npos) return false;
        if (end > i + 1) {
            open = i;
            close = end;
            return true;
        }
    }
    return false;
}

// Folds ASCII letters only; bytes of multi-byte UTF-8 characters pass unchanged, so accented
// letters still differ by case.
char Fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of `needle` in `text` at or after `start`, or npos.
size_t Find(std::string_view text, std::string_view needle, size_t start, StringComparison comparison) {
    // Any comparison other than Ordinal takes the case-folding search below.
    if (comparison == StringComparison::Ordinal) return text.find(needle, start);
    if (needle.size() > text.size()) return std::string_view::npos;
    for (size_t i = start; i + needle.size() <= text.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < needle.size() && match; ++k) match = Fold(text[i + k]) == Fold(needle[k]);
        if (match) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string StringExtensions::Truncate(std::string_view value, int maxLength) {
    // Empty text returns before the length check, so a negative maxLength throws only when there
    // is text.
    if (value.empty()) return std::string(value);
    if (maxLength < 0) throw std::out_of_range("Length cannot be less than zero.");
    // Walk code points: a byte that is not a continuation byte starts one.
    int characters = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
        // The cut falls just before the first byte of the character that would be one too many, so
        // no UTF-8 sequence is split. For 'a', a two-byte letter and 'b' with maxLength 2, it
        // happens at i = 3 and keeps three bytes.
        if (characters == maxLength) return std::string(value.substr(0, i));
        ++characters;
    }
    return std::string(value);
}

std::string StringExtensions::ToString(const engine::Object& anObject, std::string_view aFormat,
                                       const NumberFormatInfo& formatProvider) {
    // FieldText takes a mutable object, so the const comes off here; a property method runs on the
    // caller's own object, not on a copy.
    auto& object = const_cast<engine::Object&>(anObject);
    const engine::reflect::TypeInfo* type = engine::reflect::Registry::Get().TypeOf(anObject);
    std::string out;
    size_t p = 0;
    size_t open = 0;
    size_t close = 0;
    // With a float field hp of 7.25, "HP {hp:0.0}!" gives open 3 and close 10; "HP " is copied,
    // "7.3" is added, p becomes 11 and the tail "!" follows the loop.
    while (NextPlaceholder(aFormat, p, open, close)) {
        out.append(aFormat.substr(p, open - p));
        const std::string_view inner = aFormat.substr(open + 1, close - open - 1);
        // Only the first colon splits, so a format may itself contain colons.
        const size_t colon = inner.find(':');
        const std::string_view name = inner.substr(0, colon);
        const std::string_view format =
            colon == std::string_view::npos ? std::string_view() : inner.substr(colon + 1);

        // A method wins over a field of the same name, but only if it takes no parameter and
        // returns something; otherwise the field is still tried. With a null type, placeholders
        // are copied unchanged.
        const engine::reflect::MethodInfo* property = type ? type->FindMethod(name) : nullptr;
        if (property &&
            (property->param != engine::reflect::ParamKind::None || property->result == typeid(void))) {
            property = nullptr;  // a method run for its effect is no property
        }
        if (property) {
            out += PropertyText(name, property->invoke(object, {}), format, formatProvider);
        } else if (const FieldInfo* field = type ? type->FindField(name) : nullptr) {
            out += FieldText(name, *field, object, format, formatProvider);
        } else {
            out.append(aFormat.substr(open, close - open + 1));
        }
        // The scan moves on in aFormat, not in the output, so braces inside an inserted value are
        // not expanded.
        p = close + 1;
    }
    out.append(aFormat.substr(p));
    return out;
}

std::string StringExtensions::Substring(std::string_view text, std::string_view from, std::string_view until,
                                        StringComparison comparison) {
    const auto length = static_cast<std::ptrdiff_t>(from.size());
    std::ptrdiff_t start = 0;
    if (!from.empty()) {
        const size_t at = Find(text, from, 0, comparison);
        // A miss counts as position -1 and gives length - 1, while a hit gives at least length, so
        // the check below catches exactly the misses. An empty anchor skips this and starts at 0.
        start = (at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at)) + length;
    }
    if (start < length) throw std::invalid_argument("from: Failed to find an instance of the first anchor");
    std::ptrdiff_t end = static_cast<std::ptrdiff_t>(text.size());
    if (!until.empty()) {
        // Searching from start keeps end at or after it, so the length below cannot be negative.
        // For "a[b]c" with "[" and "]", start is 2, end is 3 and the result is "b".
        const size_t at = Find(text, until, static_cast<size_t>(start), comparison);
        end = at == std::string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
    }
    if (end < 0) throw std::invalid_argument("until: Failed to find an instance of the last anchor");
    return std::string(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

// Empties the text between tags but keeps the tags: "a[b]c" with "[" and "]" becomes "a[]c".
// Matches are collected first and the output is built in a second pass.
std::string StringExtensions::RemoveBetween(std::string_view sourceString, std::string_view startTag,
                                            std::string_view endTag) {
    // With an empty tag every match is the other tag alone, replaced by itself.
    if (startTag.empty() || endTag.empty()) return std::string(sourceString);

    // Matches found from the right: [begin, end) of each whole match.
    std::vector<std::pair<size_t, size_t>> matches;
    const std::string_view s = sourceString;
    size_t limit = s.size();  // a match must end at or before this
    // Each match moves limit to its own start, so matches cannot overlap and the loop must end.
    while (limit >= startTag.size() + endTag.size()) {
        bool found = false;
        // Takes the rightmost end tag first and moves left when no start tag can be paired with
        // it.
        for (size_t end = limit; end >= startTag.size() + endTag.size() && !found; --end) {
            const size_t endTagAt = end - endTag.size();
            if (s.compare(endTagAt, endTag.size(), endTag) != 0) continue;
            // The shortest middle, growing leftwards, that does not cross a line break.
            for (size_t middle = 0; endTagAt >= startTag.size() + middle; ++middle) {
                // The nearest start tag wins because the middle grows from zero: "[a[b]" becomes
                // "[a[]", leaving the outer "[a" alone.
                const size_t startTagAt = endTagAt - middle - startTag.size();
                if (s.compare(startTagAt, startTag.size(), startTag) == 0) {
                    matches.emplace_back(startTagAt, end);
                    limit = startTagAt;
                    found = true;
                    break;
                }
                // This character would join the middle next. The start tag is compared first, so a
                // tag that itself ends in a line break can still match.
                if (endTagAt - middle - 1 < s.size() && s[endTagAt - middle - 1] == '\n') break;
            }
        }
        if (!found) break;
    }

    std::string out;
    size_t p = 0;
    // Matches were stored right to left, so walking them in reverse lets p move forward only:
    // "[a]x[b]" gives "[]x[]".
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        out.append(s.substr(p, it->first - p));
        out.append(startTag);
        out.append(endTag);
        p = it->second;
    }
    out.append(s.substr(p));
    return out;
}

}  // namespace VantorGame::Utilities::Extensions
