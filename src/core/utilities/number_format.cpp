/*
 * Writes integers and floating-point numbers as text under a format string, which is either a
 * letter with an optional precision or a custom pattern of placeholders. Each Format overload
 * wraps its number in a Value, and FormatValue settles NaN and the infinities before it chooses
 * between Standard and Custom. Except for hexadecimal, both turn the number into a Decimal, a
 * digit string with a scale, and round that string, so no binary rounding error enters after the
 * conversion. Rounding has to come before the sign, the exponent and the digits are read, because
 * it can carry into a new digit or leave zero.
 */
#include "core/utilities/number_format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "engine/base/number_text.h"

namespace VantorGame::Utilities {

const NumberFormatInfo& NumberFormatInfo::InvariantInfo() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid, and callers running during static initialisation can use it too.
    static const NumberFormatInfo info;
    return info;
}

namespace NumberFormat {

namespace {

constexpr const char* kInvalidFormat = "Format specifier was invalid.";

// A decimal number: value = 0.d1 d2 d3 ... x 10^scale. No leading or trailing
// zeros in `digits`; zero has no digits.
struct Decimal {
    // 123.45 is held as "12345" with scale 3, and 0.05 as "5" with scale -1. A positive scale is
    // therefore the number of digits before the point.
    std::string digits;
    int scale = 0;
    // May stay set on a zero, from -0.0 or from rounding; Sign checks for that.
    bool negative = false;

    bool IsZero() const { return digits.empty(); }
};

// Restores the Decimal invariant after digits were read or rounded. Trailing zeros go without
// touching the scale, as they lie at the far end of the fraction; each leading zero removed lowers
// it by one, so "005" with scale 1 becomes "5" with scale -1.
void Trim(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    if (lead) {
        d.digits.erase(0, lead);
        d.scale -= static_cast<int>(lead);
    }
    // A zero has one form only, with scale 0, so later position arithmetic does not depend on
    // where it came from.
    if (d.digits.empty()) d.scale = 0;
}

// Keeps the first `count` digits, rounding half away from zero on the digits
// dropped (which are exact, so a 5 means at least half).
void RoundToDigits(Decimal& d, int count) {
    if (count >= static_cast<int>(d.digits.size())) return;
    // The rounding place lies at least one position above the first digit, so the value is less
    // than a tenth of a unit there and becomes zero.
    if (count < 0) {
        d.digits.clear();
        d.scale = 0;
        return;
    }
    // With count 0 the first digit decides alone: 0.6 to no decimals drops "6", rounds up from an
    // empty string and ends as "1" with scale 1.
    const bool up = d.digits[static_cast<size_t>(count)] >= '5';
    d.digits.resize(static_cast<size_t>(count));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9') d.digits.pop_back();
        // The kept digits were all nines, or there were none, so the carry makes a new leading
        // digit: 9.96 to two digits goes from "99" to "1", and scale 2 makes it 10.
        if (d.digits.empty()) {
            d.digits = "1";
            d.scale += 1;
        } else {
            d.digits.back() = static_cast<char>(d.digits.back() + 1);
        }
    }
    Trim(d);
}

void RoundToDecimals(Decimal& d, int decimals) {
    // The digits to keep are those before the point plus the decimals. For 0.004 and two decimals
    // that is -2 + 2 = 0, and the 4 rounds down to zero.
    RoundToDigits(d, d.scale + decimals);
}

// Parses an unsigned decimal number, "ddd.ddd" with an optional "e+XX", as
// engine::ShortestText and engine::ScientificText write them.
Decimal FromText(std::string_view text, bool negative) {
    // Digits are collected without the point, and the count of those before it plus the exponent
    // gives the scale: "1.25e+03" yields "125" with scale 1 + 3 = 4, which is 1250.
    Decimal d;
    d.negative = negative;
    int before_point = 0;
    bool point = false;
    size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            point = true;
        } else if (text[i] >= '0' && text[i] <= '9') {
            d.digits.push_back(text[i]);
            if (!point) ++before_point;
        }
    }
    int exponent = 0;
    if (i < text.size()) {
        const char* p = text.data() + i + 1;
        // std::from_chars accepts a minus sign but not a plus, so the plus has to be skipped here.
        if (*p == '+') ++p;
        std::from_chars(p, text.data() + text.size(), exponent);
    }
    d.scale = before_point + exponent;
    Trim(d);
    return d;
}

// The exact decimal value of a double (every double has a finite expansion).
Decimal Exact(double value) {
    // The smallest positive double, 2^-1074, ends at the 1074th decimal, so this many places lose
    // nothing. The sign is taken with signbit because the text is made from the absolute value.
    return FromText(engine::ScientificText(std::fabs(value), 1074), std::signbit(value));
}

// The shortest digits that read back as the same value.
template <class F>
Decimal Shortest(F value) {
    // The cast keeps a float a float, so 0.1f gives the digit "1" and not the longer digits of its
    // double value.
    return FromText(engine::ShortestText(static_cast<F>(std::fabs(value))), std::signbit(value));
}

Decimal FromInteger(std::int64_t value) {
    Decimal d;
    d.negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude has no
    // signed counterpart.
    std::uint64_t magnitude =
        d.negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    d.digits = std::to_string(magnitude);
    // Taken before Trim, so 1200 becomes "12" and keeps scale 4.
    d.scale = static_cast<int>(d.digits.size());
    Trim(d);
    return d;
}

enum class Kind { Integer, Float, Double };

// The number on its way to a formatter. The kind tells which of integer and real holds it; a float
// is widened into real, which is exact and can be undone.
struct Value {
    Kind kind;
    std::int64_t integer = 0;
    double real = 0;
    int bits = 64;  // width of the integer type, for X
};

// Integer digits of d, without leading zeros ("" for zero).
std::string IntegerDigits(const Decimal& d) {
    // Without a positive scale the value is below 1. Callers that need a digit there put in the
    // "0" themselves.
    if (d.scale <= 0) return {};
    std::string out = d.digits.substr(0, std::min(d.digits.size(), static_cast<size_t>(d.scale)));
    // Puts back the zeros Trim removed: "12" with scale 4 becomes "1200".
    out.append(static_cast<size_t>(d.scale) - out.size(), '0');
    return out;
}

// Exactly `count` decimals of d (already rounded to at most that many).
std::string FractionDigits(const Decimal& d, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // A negative index is a zero between the point and the first digit, and one past the end
        // is padding. For 0.05 with scale -1, the first decimal is '0' and the second takes digit
        // 0, the '5'.
        const int index = d.scale + i;
        out.push_back(index >= 0 && index < static_cast<int>(d.digits.size())
                          ? d.digits[static_cast<size_t>(index)]
                          : '0');
    }
    return out;
}

std::string Group(const std::string& digits, const NumberFormatInfo& info) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        out.push_back(digits[i]);
        // Counting the digits still to come groups from the right: 1234567 gets a separator after
        // the 1 and after the 4. The test for more than zero keeps one from ending the number.
        const size_t left = digits.size() - 1 - i;
        if (left > 0 && left % 3 == 0) out += info.groupSeparator;
    }
    return out;
}

std::string Sign(const Decimal& d, const NumberFormatInfo& info) {
    // Must see the rounded number, so that -0.001 with two decimals gives "0.00" without a sign.
    return d.negative && !d.IsZero() ? info.negativeSign : std::string();
}

std::string Fixed(Decimal d, int decimals, bool grouped, const NumberFormatInfo& info) {
    // Works on its own copy and rounds first, since a carry can lengthen the integer part: 9.996
    // with two decimals becomes "1" with scale 2 and is written as 10.00.
    RoundToDecimals(d, decimals);
    std::string integer = IntegerDigits(d);
    if (integer.empty()) integer = "0";
    std::string out = Sign(d, info) + (grouped ? Group(integer, info) : integer);
    if (decimals > 0) out += info.decimalSeparator + FractionDigits(d, decimals);
    return out;
}

std::string Exponent(int exponent, int minDigits, char letter, bool alwaysSign) {
    // The padding counts digits only, not the sign: -5 with three digits and the letter E gives
    // "E-005".
    std::string digits = std::to_string(std::abs(exponent));
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<size_t>(minDigits) - digits.size(), '0');
    std::string out(1, letter);
    if (exponent < 0) {
        out.push_back('-');
    } else if (alwaysSign) {
        out.push_back('+');
    }
    return out + digits;
}

// d.ddd with `decimals` places after the point, then the exponent.
std::string Scientific(Decimal d, int decimals, bool padDecimals, char letter, int expDigits,
                       const NumberFormatInfo& info) {
    // One digit stands before the point, hence decimals + 1. For 1234.5 and two decimals, "12345"
    // is cut to "123", and scale 4 gives exponent 3: 1.23E+003.
    RoundToDigits(d, decimals + 1);
    const int exponent = d.IsZero() ? 0 : d.scale - 1;
    std::string mantissa = d.IsZero() ? std::string("0") : d.digits;
    std::string out = Sign(d, info) + mantissa.substr(0, 1);
    std::string rest = mantissa.substr(1);
    if (padDecimals)
        rest.append(static_cast<size_t>(decimals) - std::min(rest.size(), static_cast<size_t>(decimals)),
                    '0');
    if (!rest.empty()) out += info.decimalSeparator + rest;
    return out + Exponent(exponent, expDigits, letter, true);
}

// The general format: fixed when the exponent lies in (-5, precision), else scientific.
std::string General(Decimal d, int precision, char letter, const NumberFormatInfo& info) {
    if (d.IsZero()) return "0";
    const int exponent = d.scale - 1;
    // The digits are written as they come, without rounding to the precision; callers round
    // beforehand if they want that. With precision 7, 1234567 has exponent 6 and stays fixed,
    // while 12345678 has exponent 7 and turns into 1.2345678E+07.
    if (exponent > -5 && exponent < precision) {
        std::string integer = IntegerDigits(d);
        if (integer.empty()) integer = "0";
        std::string out = Sign(d, info) + integer;
        // The digits that lie behind the point; 0.05 has 1 - (-1) = 2.
        const int decimals = static_cast<int>(d.digits.size()) - d.scale;
        if (decimals > 0) out += info.decimalSeparator + FractionDigits(d, decimals);
        return out;
    }
    // Asking for one decimal fewer than there are digits makes the rounding in Scientific do
    // nothing.
    return Scientific(d, static_cast<int>(d.digits.size()) - 1, false, letter == 'g' ? 'e' : 'E', 2, info);
}

std::string Hex(const Value& v, int minDigits, bool upper) {
    std::uint64_t bits = static_cast<std::uint64_t>(v.integer);
    // Widening to 64 bits copied the sign into the upper half, so an int is cut back to its own
    // width: -1 gives eight f digits, not sixteen. A shift by 64 would be undefined, hence the
    // test.
    if (v.bits < 64) bits &= (std::uint64_t{1} << v.bits) - 1;
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
    std::string out(buffer, r.ptr);
    if (upper) {
        for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
    }
    if (static_cast<int>(out.size()) < minDigits)
        out.insert(0, static_cast<size_t>(minDigits) - out.size(), '0');
    return out;
}

// Used where digits are rounded to a requested place, so the true binary value decides: the double
// 2.675 lies just below that number and gives 2.67 with F2.
Decimal ExactOf(const Value& v) {
    if (v.kind == Kind::Integer) return FromInteger(v.integer);
    return Exact(v.real);
}

// Used where no precision limits the digits, so that 0.1f reads as 0.1 and its binary tail stays
// hidden.
Decimal ShortestOf(const Value& v) {
    if (v.kind == Kind::Integer) return FromInteger(v.integer);
    if (v.kind == Kind::Float) return Shortest(static_cast<float>(v.real));
    return Shortest(v.real);
}

std::string Standard(const Value& v, char letter, int precision, const NumberFormatInfo& info) {
    const char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
    const bool integer = v.kind == Kind::Integer;
    switch (upper) {
        case 'G': {
            // A missing precision arrives as -1, so G and G0 take the same path.
            if (precision <= 0) {
                // Integers never switch to scientific without a precision.
                const int p = integer ? std::numeric_limits<int>::max() : (v.kind == Kind::Float ? 7 : 15);
                return General(ShortestOf(v), p, letter, info);
            }
            // The precision serves twice, as the digits kept and as the limit for fixed notation:
            // 1234 with G2 keeps "12", and exponent 3 is not below 2, so it gives 1.2E+03.
            Decimal d = ExactOf(v);
            RoundToDigits(d, precision);
            return General(d, precision, letter, info);
        }
        case 'R':
            // Any precision after R is ignored; the digits are the shortest that read back as the
            // same value.
            if (integer) throw std::invalid_argument(kInvalidFormat);
            return General(ShortestOf(v), v.kind == Kind::Float ? 7 : 15, letter == 'r' ? 'g' : 'G', info);
        case 'D': {
            if (!integer) throw std::invalid_argument(kInvalidFormat);
            const Decimal d = FromInteger(v.integer);
            std::string digits = d.IsZero() ? std::string("0") : IntegerDigits(d);
            // The precision is a minimum length that does not count the sign: -42 with D5 has
            // 00042 after its sign.
            if (static_cast<int>(digits.size()) < precision)
                digits.insert(0, static_cast<size_t>(precision) - digits.size(), '0');
            return Sign(d, info) + digits;
        }
        case 'F':
            return Fixed(ExactOf(v), precision < 0 ? 2 : precision, false, info);
        case 'N':
            return Fixed(ExactOf(v), precision < 0 ? 2 : precision, true, info);
        case 'E':
            return Scientific(ExactOf(v), precision < 0 ? 6 : precision, true, letter, 3, info);
        case 'P': {
            Decimal d = ExactOf(v);
            // Moving the scale by two multiplies by 100 without touching a digit, and before
            // rounding: 0.125 becomes 12.5, and P0 writes 13. Zero is left out to keep its scale
            // at 0.
            if (!d.IsZero()) d.scale += 2;
            return Fixed(d, precision < 0 ? 2 : precision, false, info) + " " + info.percentSymbol;
        }
        case 'X':
            if (!integer) throw std::invalid_argument(kInvalidFormat);
            return Hex(v, precision, letter == 'X');
        default:
            throw std::invalid_argument(kInvalidFormat);
    }
}

// ---------------------------------------------------------------------------
// Custom patterns

std::vector<std::string_view> Sections(std::string_view format) {
    // Splits at semicolons that are neither quoted nor escaped. The views point into the format
    // text and must not outlive it; there is at least one, possibly empty.
    std::vector<std::string_view> out;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(format.substr(start));
    return out;
}

// What one scan of a section finds out before any digit is written. Analyse fills it, Prepare
// scales and rounds by it, and Emit places the digits by it.
struct Layout {
    int intPlaceholders = 0;
    int firstIntZero = -1;  // index among the integer placeholders
    int decPlaceholders = 0;
    int lastDecZero = 0;  // decimals always shown
    bool hasPoint = false;
    bool grouping = false;
    int scalingCommas = 0;
    int percents = 0;
};

// Has to read quotes, escapes and placeholders just as Emit does, because Emit relies on these
// counts to match each placeholder to a digit.
Layout Analyse(std::string_view section) {
    Layout l;
    char quote = 0;
    int commaRun = 0;
    bool seenPlaceholder = false;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
            case '\\':
                ++i;
                break;
            case '\'':
            case '"':
                quote = c;
                break;
            case '0':
            case '#':
                if (l.hasPoint) {
                    ++l.decPlaceholders;
                    if (c == '0') l.lastDecZero = l.decPlaceholders;
                } else {
                    // Commas are held in commaRun until what follows gives them a meaning: another
                    // integer placeholder makes them grouping, as in "#,##0", while the point or
                    // the end of the section makes them scaling, as in "0,,".
                    if (commaRun > 0 && seenPlaceholder) l.grouping = true;
                    commaRun = 0;
                    if (c == '0' && l.firstIntZero < 0) l.firstIntZero = l.intPlaceholders;
                    ++l.intPlaceholders;
                    seenPlaceholder = true;
                }
                break;
            case ',':
                if (!l.hasPoint && seenPlaceholder) ++commaRun;
                break;
            case '.':
                if (!l.hasPoint) {
                    l.hasPoint = true;
                    l.scalingCommas = commaRun;
                    commaRun = 0;
                }
                break;
            case '%':
                ++l.percents;
                break;
            case 'E':
            case 'e': {
                size_t j = i + 1;
                if (j < section.size() && (section[j] == '+' || section[j] == '-')) ++j;
                // Only an E followed by a zero, with or without a sign between, counts as an
                // exponent; in "0 EUR" it is plain text.
                if (j < section.size() && section[j] == '0') {
                    throw std::invalid_argument(
                        "Scientific notation inside a custom number pattern is not supported; use the E "
                        "format.");
                }
                break;
            }
            default:
                break;
        }
    }
    if (!l.hasPoint) l.scalingCommas = commaRun;
    return l;
}

Decimal Prepare(Decimal d, const Layout& l) {
    // Each percent sign multiplies by 100 and each scaling comma divides by 1000, ahead of
    // rounding: 1234567 with "0,.0" moves from scale 7 to 4 and becomes 1234.6.
    if (!d.IsZero()) d.scale += 2 * l.percents - 3 * l.scalingCommas;
    RoundToDecimals(d, l.decPlaceholders);
    return d;
}

std::string Emit(std::string_view section, const Layout& l, const Decimal& d, const NumberFormatInfo& info) {
    std::string integer = IntegerDigits(d);
    // Every placeholder from the first 0 onward demands a digit, a later # included, so "#00" and
    // "0#" both write 5 as 05.
    const int minInt = l.firstIntZero < 0 ? 0 : l.intPlaceholders - l.firstIntZero;
    if (static_cast<int>(integer.size()) < minInt)
        integer.insert(0, static_cast<size_t>(minInt) - integer.size(), '0');
    const int count = static_cast<int>(integer.size());

    const std::string fraction = FractionDigits(d, l.decPlaceholders);
    // Trailing zeros are dropped back to the last 0 placeholder: 1.5 with "0.0##" has the decimals
    // 500 and shows one of them.
    int shown = l.decPlaceholders;
    while (shown > l.lastDecZero && fraction[static_cast<size_t>(shown - 1)] == '0') --shown;

    std::string out;
    auto digitAt = [&](int position) {  // position 0 = units
        // Positions count from the units upward, so a separator follows positions 3, 6 and so on,
        // whatever literals stand between the digits.
        out.push_back(integer[static_cast<size_t>(count - 1 - position)]);
        if (l.grouping && position > 0 && position % 3 == 0) out += info.groupSeparator;
    };

    int intIndex = 0;
    int decIndex = 0;
    bool inFraction = false;
    char quote = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else {
                out.push_back(c);
            }
            continue;
        }
        switch (c) {
            case '\\':
                if (i + 1 < section.size()) out.push_back(section[++i]);
                break;
            case '\'':
            case '"':
                quote = c;
                break;
            case '0':
            case '#':
                if (inFraction) {
                    if (decIndex < shown) out.push_back(fraction[static_cast<size_t>(decIndex)]);
                    ++decIndex;
                } else {
                    // The number of integer placeholders still to the right, which is the position
                    // this one stands for. With "00-00", 12345 writes 1 and 2 at the first
                    // placeholder and ends as 123-45.
                    const int position = l.intPlaceholders - 1 - intIndex;
                    if (intIndex == 0) {
                        // Digits beyond the placeholders all go where the first one is.
                        for (int p = count - 1; p > position; --p) digitAt(p);
                    }
                    // A # with no digit for its position writes nothing.
                    if (position < count) digitAt(position);
                    ++intIndex;
                }
                break;
            case ',':
                // Commas before the point have already acted as grouping or scaling and are not
                // written; after it they are literals.
                if (inFraction) out.push_back(c);
                break;
            case '.':
                if (!inFraction) {
                    inFraction = true;
                    // With no integer placeholder to hold them, the integer digits go before the
                    // point: ".00" writes 12.5 as 12.50, and 0.5 as .50.
                    if (l.intPlaceholders == 0) {
                        for (int p = count - 1; p >= 0; --p) digitAt(p);
                    }
                    // The point disappears along with its decimals, so "0.##" writes 3 without
                    // one.
                    if (shown > 0) out += info.decimalSeparator;
                } else {
                    out.push_back(c);
                }
                break;
            case '%':
                out += info.percentSymbol;
                break;
            default:
                out.push_back(c);
                break;
        }
    }
    return out;
}

std::string Custom(const Value& v, std::string_view format, const NumberFormatInfo& info) {
    Decimal d = ExactOf(v);
    // Cuts off the binary tail that the exact digits carry; otherwise 0.1f under ten decimals
    // would end in 15. Integers keep all their digits.
    if (v.kind == Kind::Float) RoundToDigits(d, 7);
    if (v.kind == Kind::Double) RoundToDigits(d, 15);

    const std::vector<std::string_view> sections = Sections(format);
    // An empty section counts as absent, so its numbers fall back to the first section.
    auto pick = [&](size_t index) { return index < sections.size() && !sections[index].empty(); };
    size_t index = 0;
    if (d.IsZero() && pick(2)) {
        index = 2;
    } else if (d.negative && !d.IsZero() && pick(1)) {
        index = 1;
    }
    Layout layout = Analyse(sections[index]);
    Decimal rounded = Prepare(d, layout);
    // A value that its section rounds to zero is written as that zero: by the zero
    // section when there is one, else by the first, and without a sign.
    if (rounded.IsZero() && index != 2) {
        // With "0;(0)", -0.4 first picks the bracketed section, rounds to zero there and is
        // written as "0". With "0;(0);none" it becomes "none".
        const size_t zeroIndex = pick(2) ? 2 : 0;
        if (zeroIndex != index) {
            index = zeroIndex;
            layout = Analyse(sections[index]);
            rounded = Prepare(rounded, layout);
        }
    }
    // Emit leaves the sign out. It is added afterwards in front of the whole text, literals
    // included, so -5 with "$0" has its sign before the dollar.
    std::string text = Emit(sections[index], layout, rounded, info);
    // A section of its own for negatives writes its own sign.
    if (index == 0 && rounded.negative && !rounded.IsZero()) text.insert(0, info.negativeSign);
    return text;
}

// Sets letter and precision only when it returns true. One letter followed by nothing but digits
// counts as standard even if the letter is unknown, and Standard then throws; "0.00" goes to
// Custom.
bool IsStandard(std::string_view format, char& letter, int& precision) {
    if (format.empty()) {
        letter = 'G';
        precision = -1;
        return true;
    }
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    for (size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9') return false;
    }
    letter = c;
    precision = -1;
    if (format.size() > 1) {
        // At most two digits are accepted, which limits the precision to 99 and keeps std::stoi in
        // range; "F100" throws.
        if (format.size() > 3) throw std::invalid_argument(kInvalidFormat);
        precision = std::stoi(std::string(format.substr(1)));
    }
    return true;
}

std::string FormatValue(const Value& v, std::string_view format, const NumberFormatInfo& info) {
    if (v.kind != Kind::Integer) {
        // These have no decimal digits to work on. They return before the format is looked at, so
        // even an invalid one does not throw for them.
        if (std::isnan(v.real)) return info.nanSymbol;
        if (std::isinf(v.real)) return v.real > 0 ? info.positiveInfinitySymbol : info.negativeInfinitySymbol;
    }
    char letter;
    int precision;
    if (IsStandard(format, letter, precision)) return Standard(v, letter, precision, info);
    return Custom(v, format, info);
}

}  // namespace

std::string Format(std::int64_t value, std::string_view format, const NumberFormatInfo& info) {
    return FormatValue({Kind::Integer, value, 0, 64}, format, info);
}
std::string Format(int value, std::string_view format, const NumberFormatInfo& info) {
    // The width of 32 matters for X alone, where it keeps a negative int to eight hexadecimal
    // digits.
    return FormatValue({Kind::Integer, value, 0, 32}, format, info);
}
std::string Format(float value, std::string_view format, const NumberFormatInfo& info) {
    return FormatValue({Kind::Float, 0, static_cast<double>(value), 32}, format, info);
}
std::string Format(double value, std::string_view format, const NumberFormatInfo& info) {
    return FormatValue({Kind::Double, 0, value, 64}, format, info);
}

}  // namespace NumberFormat

}  // namespace VantorGame::Utilities
