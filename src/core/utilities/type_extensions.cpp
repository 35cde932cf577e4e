/*
 * Converts between the text and the numbers of registered enumerations. The parser and the listing
 * work on plain ints and an EnumInfo, so the header's templates only look up the enumeration and
 * cast the result. Parsing takes one of two paths, a number or a comma-separated list of names,
 * and anything it cannot read ends in an exception.
 */
#include "core/utilities/type_extensions.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace VantorGame::Utilities {

namespace Extensions {

namespace {

std::string_view TrimSpaces(std::string_view s) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

int TypeExtensions::Parse(const engine::reflect::EnumInfo& info, std::string_view text) {
    const std::string_view trimmed = TrimSpaces(text);
    if (trimmed.empty())
        throw std::invalid_argument("Must specify valid information for parsing in the string.");

    const char first = trimmed.front();
    // The first character picks the path: an identifier cannot begin with a digit or a sign, so
    // names are not mistaken for numbers.
    if ((first >= '0' && first <= '9') || first == '-' || first == '+') {
        std::string_view digits = trimmed;
        // from_chars accepts a leading minus but not a plus, so "+5" is read as "5".
        if (first == '+') digits.remove_prefix(1);
        long long wide = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), wide);
        // The whole text must be consumed. "12abc" stops after 12 and is reported as not found
        // instead of giving 12.
        if (ec == std::errc() && end == digits.data() + digits.size()) {
            if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
                throw std::invalid_argument("Value was either too large or too small for an Int32.");
            }
            return static_cast<int>(wide);
        }
        if (ec == std::errc::result_out_of_range) {
            throw std::invalid_argument("Value was either too large or too small for an Int32.");
        }
        throw std::invalid_argument("Requested value '" + std::string(text) + "' was not found.");
    }

    int combined = 0;
    std::string_view rest = trimmed;
    while (true) {
        const size_t comma = rest.find(',');
        // Without a comma, substr takes all that remains, so the last or only name needs no
        // separate case.
        const std::string_view name = TrimSpaces(rest.substr(0, comma));
        const auto* entry = info.Find(name);
        if (!entry) throw std::invalid_argument("Requested value '" + std::string(text) + "' was not found.");
        // With A = 1 and B = 4, "A, B" gives 5.
        combined |= entry->second;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return combined;
}

std::vector<int> TypeExtensions::SortedValues(const engine::reflect::EnumInfo& info) {
    std::vector<int> values;
    for (const auto& [name, value] : info.values) values.push_back(value);
    std::stable_sort(values.begin(), values.end());
    return values;
}

}  // namespace Extensions

std::string EnumValue::Name() const {
    if (const auto* info = engine::reflect::FindEnum(type_)) {
        if (const auto* entry = info->Find(value_)) return entry->first;
    }
    return std::to_string(value_);
}

}  // namespace VantorGame::Utilities
