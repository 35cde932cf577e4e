/*
 * Converts floating-point numbers to and from text, with one of two implementations chosen at
 * compile time. Where __cpp_lib_to_chars is defined, the public functions forward to the std::
 * calls; otherwise they go through the two detail functions, which are compiled in both cases.
 * Those carry a float in a double and use isFloat to round and compare at the right width.
 */
#include "engine/base/charconv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace engine::text {

namespace detail {

namespace {

// Compares at the value's own width: "1e-01" reads back as the float 0.1f, but not as the double
// that 0.1f widens to.
bool ReadsBack(const char* text, double value, bool isFloat) {
    return isFloat ? std::strtof(text, nullptr) == static_cast<float>(value) : std::strtod(text, nullptr) == value;
}

}  // namespace

std::to_chars_result PrintfToChars(char* first, char* last, double value, bool isFloat, int precision) {
    // Enough for the longest expansion asked of it (1074 digits after the point).
    char buffer[1200];
    int length = 0;
    if (precision >= 0) {
        length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
    } else {
        // The first precision that reads back is the shortest; printf rounds it
        // correctly, which makes it the nearest of its length, as to_chars's is.
        const int most = isFloat ? 8 : 16;
        // For 125 the tries are "1e+02", "1.2e+02" and "1.25e+02", and the third reads back. The
        // last precision gives 9 significant digits for float or 17 for double, enough for any
        // finite value.
        for (int p = 0; p <= most; ++p) {
            length = std::snprintf(buffer, sizeof buffer, "%.*e", p, value);
            // Infinity and NaN stop at the first try; NaN would never compare equal to itself.
            if (!std::isfinite(value) || ReadsBack(buffer, value, isFloat)) break;
        }
    }
    if (length < 0 || length >= static_cast<int>(sizeof buffer)) return {last, std::errc::value_too_large};
    if (length > last - first) return {last, std::errc::value_too_large};
    // Copies no terminating zero, as with std::to_chars, so text of exactly last - first
    // characters fits.
    std::memcpy(first, buffer, static_cast<size_t>(length));
    return {first + length, std::errc()};
}

std::from_chars_result StrtodFromChars(const char* first, const char* last, double& value, bool isFloat) {
    // strtod would skip leading white space and accept a plus sign, so both are refused first.
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r')) {
        return {first, std::errc::invalid_argument};
    }
    // strtod needs a terminating zero, which the caller's range may lack.
    const std::string text(first, last);
    const char* s = text.c_str();
    // from_chars reads no hexadecimal: "0x1p3" is the number 0 followed by "x1p3".
    const size_t sign = s[0] == '-' ? 1 : 0;
    if (s[sign] == '0' && (s[sign + 1] == 'x' || s[sign + 1] == 'X')) {
        value = sign ? -0.0 : 0.0;
        return {first + sign + 1, std::errc()};
    }
    char* end = nullptr;
    // A successful strtod does not reset errno, so an old ERANGE would be taken for this call's.
    errno = 0;
    // strtof rounds once; reading a double and narrowing it could round twice.
    const double read = isFloat ? static_cast<double>(std::strtof(s, &end)) : std::strtod(s, &end);
    if (end == s) return {first, std::errc::invalid_argument};
    const std::from_chars_result result{first + (end - s), std::errc()};
    // Overflow, or underflow to zero: out of range, and the value stays. A
    // result that is merely subnormal is a value like any other.
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {result.ptr, std::errc::result_out_of_range};
    value = read;
    return result;
}

}  // namespace detail

#if defined(__cpp_lib_to_chars)

std::to_chars_result ToCharsScientific(char* first, char* last, float value) {
    return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value) {
    return std::to_chars(first, last, value, std::chars_format::scientific);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision) {
    return std::to_chars(first, last, value, std::chars_format::scientific, precision);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

#else

std::to_chars_result ToCharsScientific(char* first, char* last, float value) {
    return detail::PrintfToChars(first, last, value, true, -1);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value) {
    return detail::PrintfToChars(first, last, value, false, -1);
}
std::to_chars_result ToCharsScientific(char* first, char* last, double value, int precision) {
    return detail::PrintfToChars(first, last, value, false, precision);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    // Starts from the caller's value so that a failed read writes the same number back.
    double wide = value;
    const auto result = detail::StrtodFromChars(first, last, wide, true);
    value = static_cast<float>(wide);
    return result;
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return detail::StrtodFromChars(first, last, value, false);
}

#endif

}  // namespace engine::text
