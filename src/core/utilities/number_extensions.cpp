/*
 * Rescales a number linearly from one range to another and shortens large numbers to a label with
 * a suffix. The float and int forms of Remap go through Map in 32-bit float and clamp afterwards,
 * while the double form narrows its arguments and calls the float form. AbbreviateNumber searches
 * the threshold table from its upper end.
 */
#include "core/utilities/number_extensions.h"

#include <cmath>
#include <limits>

#include "core/utilities/number_format.h"

namespace VantorGame::Utilities::Extensions {

const std::map<int, std::string> NumberExtensions::Abbreviations = {
    {1000, "K"},
    {1000000, "M"},
    {1000000000, "B"},
};

float NumberExtensions::Map(float number, float xMin, float xMax, float yMin, float yMax) {
    const float d = xMax - xMin;
    if (d < std::numeric_limits<float>::denorm_min()) return number;
    return (number - xMin) * (yMax - yMin) / d + yMin;
}

namespace {
template <class T>
T Clamp(T value, T yMin, T yMax) {
    if (value < yMin) return yMin;
    if (value > yMax) return yMax;
    return value;
}
}  // namespace

float NumberExtensions::Remap(float number, float xMin, float xMax, float yMin, float yMax,
                              bool shouldClamp) {
    // Clamping also applies to a number that Map hands back unmapped: 50 with source 5 to 5 and
    // target 0 to 10 gives 10.
    const float value = Map(number, xMin, xMax, yMin, yMax);
    return shouldClamp ? Clamp(value, yMin, yMax) : value;
}

double NumberExtensions::Remap(double number, double xMin, double xMax, double yMin, double yMax,
                               bool shouldClamp) {
    // The casts select the float overload; with double arguments this would call itself without
    // end.
    return Remap(static_cast<float>(number), static_cast<float>(xMin), static_cast<float>(xMax),
                 static_cast<float>(yMin), static_cast<float>(yMax), shouldClamp);
}

int NumberExtensions::Remap(int number, int xMin, int xMax, int yMin, int yMax, bool shouldClamp) {
    const float mapped = Map(static_cast<float>(number), static_cast<float>(xMin), static_cast<float>(xMax),
                             static_cast<float>(yMin), static_cast<float>(yMax));
    // 2^31 is exact in float; anything at or beyond it (or NaN) does not fit.
    const bool fits = mapped > -2147483904.0f && mapped < 2147483648.0f;
    // Converting a float that int cannot hold is undefined behaviour, so the range is tested
    // first.
    const int value = fits ? static_cast<int>(mapped) : std::numeric_limits<int>::min();
    return shouldClamp ? Clamp(value, yMin, yMax) : value;
}

std::string NumberExtensions::AbbreviateNumber(float number) {
    // Walking the ordered map backwards lets the largest threshold win: 1500 fails the upper two
    // and becomes "1.5K".
    for (auto it = Abbreviations.rbegin(); it != Abbreviations.rend(); ++it) {
        const float key = static_cast<float>(it->first);
        if (number >= key) return NumberFormat::Format(number / key, "0.0") + it->second;
    }
    return NumberFormat::Format(number, "0");
}

}  // namespace VantorGame::Utilities::Extensions
