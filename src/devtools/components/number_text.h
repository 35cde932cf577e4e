// Numbers as the value controls show and read them: the invariant culture is
// the only one this game ships, so the device's number format is that one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Game::Scripts::UI::Components {

// The shortest text that reads back as `value` ("2.5", "-10").
std::string NumberText(float value);
// A finite number written with an optional sign, digits, one decimal point
// and an exponent, spaces around allowed ("  -2.5e1 "); nothing otherwise.
std::optional<float> ParseNumber(std::string_view text);

}  // namespace Game::Scripts::UI::Components
