// What a developer may type into a tuning control's text field: a number comes
// back finite and writes out as text that reads back as the same number, or
// nothing comes back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "devtools/components/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Game::Scripts::UI::Components;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = ParseNumber(text);
    if (!parsed) return 0;
    if (!std::isfinite(*parsed)) std::abort();
    const auto again = ParseNumber(NumberText(*parsed));
    if (!again || *again != *parsed) std::abort();
    return 0;
}
