// Linear range remapping and short number labels ("1.5K").
//
// Remap maps `number` from [xMin, xMax] to [yMin, yMax]. A source range whose
// width xMax - xMin is below the smallest positive float (an empty or a reversed
// range) is not mapped: the result is `number` itself. With shouldClamp, a result
// below yMin becomes yMin, otherwise one above yMax becomes yMax.
// Nothing here throws.
#pragma once

#include <map>
#include <string>

namespace VantorGame::Utilities::Extensions {

class NumberExtensions {
public:
    static float Remap(float number, float xMin, float xMax, float yMin, float yMax, bool shouldClamp);
    // Computed in 32-bit float and widened back, like the float form.
    static double Remap(double number, double xMin, double xMax, double yMin, double yMax, bool shouldClamp);
    // Computed in 32-bit float, truncated toward zero, then clamped against the
    // integer bounds. A float result outside the int range (only reachable with
    // huge inputs) reads as the smallest int, as the platform's unchecked cast does.
    static int Remap(int number, int xMin, int xMax, int yMin, int yMax, bool shouldClamp);

    // number / k with the pattern "0.0" and the suffix of the largest key k that
    // number reaches (999999 gives "1000.0K": the rounding does not move up a
    // suffix); below 1000, and for every negative number, number with "0".
    static std::string AbbreviateNumber(float number);

    // Suffixes by threshold: 1000 "K", 1000000 "M", 1000000000 "B".
    static const std::map<int, std::string> Abbreviations;

private:
    static float Map(float number, float xMin, float xMax, float yMin, float yMax);
};

}  // namespace VantorGame::Utilities::Extensions
