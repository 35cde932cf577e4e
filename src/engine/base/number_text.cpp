#include "engine/base/number_text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

namespace engine {

// fmt's shortest form and its long scientific form give the digits of
// std::to_chars (shortest round trip, and exact rounding to nearest), on
// libraries that have the floating-point to_chars and on those that lack it.
std::string ShortestText(double value) { return fmt::format("{}", value); }
std::string ShortestText(float value) { return fmt::format("{}", value); }

std::string ScientificText(double value, int decimals) { return fmt::format("{:.{}e}", value, decimals); }

std::optional<float> ParseFloat(std::string_view text) {
#if defined(__cpp_lib_to_chars)
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
#else
    return detail::ParseFloatWithoutCharconv(text);
#endif
}

namespace detail {

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    }
    return true;
}

// What from_chars's general format takes after an optional '-': digits with at
// most one point (one digit at least) and an optional exponent, or "inf",
// "infinity", "nan", "nan(chars)".
bool IsGeneralFormat(std::string_view t) {
    if (EqualsIgnoringCase(t, "inf") || EqualsIgnoringCase(t, "infinity") || EqualsIgnoringCase(t, "nan"))
        return true;
    if (t.size() > 5 && EqualsIgnoringCase(t.substr(0, 4), "nan(") && t.back() == ')') {
        for (char c : t.substr(4, t.size() - 5)) {
            if (!IsDigit(c) && !std::isalpha(static_cast<unsigned char>(c)) && c != '_') return false;
        }
        return true;
    }
    size_t i = 0;
    size_t digits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const size_t first = i;
        while (i < t.size() && IsDigit(t[i])) ++i;
        if (i == first) return false;
    }
    return i == t.size();
}

}  // namespace

std::optional<float> ParseFloatWithoutCharconv(std::string_view text) {
    const std::string_view unsigned_part = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (!IsGeneralFormat(unsigned_part)) return std::nullopt;
    // The text is a plain decimal number now, which strtof reads alike in the
    // "C" locale that a program starts in.
    const std::string copy(text);
    errno = 0;
    const float value = std::strtof(copy.c_str(), nullptr);
    // ERANGE: overflow to infinity or underflow to zero, both refused by from_chars.
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::nullopt;
    return value;
}

}  // namespace detail

}  // namespace engine
