// Bytes of a sound file, decoded as the clip loader decodes them: samples or a
// reason come back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto samples = engine::AudioClip::DecodeWav(std::span<const std::uint8_t>(data, size));
    if (!samples && samples.Error().empty()) std::abort();
    return 0;
}
