// The number formatter over any format string and value: the first bytes pick
// the value's type and bits, the rest is the format (the short labels of
// AbbreviateNumber take a float and no format). Text or the documented
// std::invalid_argument comes back; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "core/utilities/number_extensions.h"
#include "core/utilities/number_format.h"

namespace {

template <class T>
T Take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using VantorGame::Utilities::NumberFormat::Format;
    if (size == 0) return 0;
    const std::uint8_t kind = Take<std::uint8_t>(data, size);
    std::int64_t i64 = 0;
    float f = 0;
    double d = 0;
    switch (kind % 5) {
        case 0: i64 = Take<std::int64_t>(data, size); break;
        case 1: i64 = Take<std::int32_t>(data, size); break;
        case 2: f = Take<float>(data, size); break;
        case 3: d = Take<double>(data, size); break;
        default:
            (void)VantorGame::Utilities::Extensions::NumberExtensions::AbbreviateNumber(Take<float>(data, size));
            return 0;
    }
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    try {
        switch (kind % 5) {
            case 0: (void)Format(i64, format); break;
            case 1: (void)Format(static_cast<int>(i64), format); break;
            case 2: (void)Format(f, format); break;
            default: (void)Format(d, format); break;
        }
    } catch (const std::invalid_argument&) {
        // A format the formatter does not know: its documented refusal.
    }
    return 0;
}
