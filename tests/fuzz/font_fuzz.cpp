// Bytes of a font file, checked as the font loader checks a file, and a line
// measured and broken with a font that passed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/render.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (sinkhole::fuzz::Quiet(), true);
    (void)quiet;
    auto font = engine::Font::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.ttf");
    if (!font) return 0;
    const engine::Font& f = **font;
    (void)f.Measure("Sinkhole 1,234 \xC3\xA9?", 32);
    (void)f.BreakLines("two words\nand more", 32, 40);
    return 0;
}
