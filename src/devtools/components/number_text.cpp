/*
 * Turns floats into display text and typed text back into floats, keeping no state between calls.
 * Formatting is left to the shared formatter; parsing trims and takes the sign itself before the
 * engine's parser sees the rest.
 */
#include "devtools/components/number_text.h"

#include <cmath>

#include "core/utilities/number_format.h"
#include "engine/base/number_text.h"

namespace Game::Scripts::UI::Components {

std::string NumberText(float value) {
    return VantorGame::Utilities::NumberFormat::Format(value, "");
}

// For " -2.5e1 " the trim leaves "-2.5e1", the sign is noted and removed, "2.5e1" parses as 25 and
// the result is -25. "+-3" gives nothing, since a '-' is still in front after one sign is taken.
std::optional<float> ParseNumber(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", and a second sign.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '.')) {
        return std::nullopt;
    }
    const std::optional<float> value = engine::ParseFloat(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return negative ? -*value : *value;
}

}  // namespace Game::Scripts::UI::Components
