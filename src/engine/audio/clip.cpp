#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/audio/audio.h"

namespace engine {

float DecibelsToGain(float decibels) {
    if (decibels <= kSilentDecibels) return 0;
    return std::pow(10.0f, decibels / 20.0f);
}

float GainToDecibels(float gain) {
    if (gain <= 0) return kSilentDecibels;
    return std::max(kSilentDecibels, 20.0f * std::log10(gain));
}

namespace {

std::uint32_t ReadLittle32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// What is wrong with the RIFF chunks of a WAV file, or nothing. SDL allocates
// what a chunk's header claims before it reads: a few bytes claiming 4 GiB of
// samples would ask for 4 GiB. Every chunk must lie inside the file.
std::string CheckChunks(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return "not a WAV file (no RIFF/WAVE header)";
    }
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        const std::uint8_t* header = bytes.data() + at;
        const std::uint64_t length = ReadLittle32(header + 4);
        const std::size_t left = bytes.size() - at - 8;
        if (length > left) {
            std::string id;
            for (int i = 0; i < 4; ++i) id += (header[i] >= ' ' && header[i] < 127) ? static_cast<char>(header[i]) : '?';
            return fmt::format("its '{}' chunk at byte {} claims {} bytes, but only {} follow", id, at, length, left);
        }
        // Chunks start on even offsets: an odd-sized one is followed by a pad byte.
        at += 8 + static_cast<std::size_t>(length) + (length & 1);
        if (at > bytes.size()) break;
    }
    return {};
}

}  // namespace

Result<std::shared_ptr<const Samples>> AudioClip::DecodeWav(std::span<const std::uint8_t> bytes) {
    if (std::string wrong = CheckChunks(bytes); !wrong.empty()) return Fail(std::move(wrong));
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return Fail(SDL_GetError());
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length)) {
        return Fail(fmt::format("not a WAV file SDL can read ({})", SDL_GetError()));
    }
    // Resampling multiplies: a few kilobytes at 1 Hz would become gigabytes at the
    // mixing rate. Rates outside what recordings use are refused.
    if (format.freq < AudioClip::kMinSampleRate || format.freq > AudioClip::kMaxSampleRate) {
        SDL_FreeWAV(buffer);
        return Fail(fmt::format("its sample rate of {} Hz is outside [{}, {}] Hz", format.freq,
                                AudioClip::kMinSampleRate, AudioClip::kMaxSampleRate));
    }
    // SDL_AudioCVT rather than SDL_AudioStream: the stream drops the resampler's
    // last few hundred frames on flush, which would clip the end of every sound.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, kChannels, kSampleRate) <
        0) {
        SDL_FreeWAV(buffer);
        return Fail(fmt::format("cannot convert its samples ({})", SDL_GetError()));
    }
    std::vector<std::uint8_t> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    std::copy(buffer, buffer + length, work.begin());
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        return Fail(fmt::format("cannot convert its samples ({})", SDL_GetError()));
    }
    const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : static_cast<size_t>(length);
    auto samples = std::make_shared<Samples>();
    samples->data.resize(converted / sizeof(float));
    // A file without a single sample gives an empty clip (and no copy from or to nothing).
    if (!samples->data.empty()) std::memcpy(samples->data.data(), work.data(), samples->data.size() * sizeof(float));
    return std::shared_ptr<const Samples>(std::move(samples));
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(Samples samples) {
    auto clip = std::make_unique<AudioClip>();
    clip->file.samples = std::make_shared<const Samples>(std::move(samples));
    return clip;
}

float AudioClip::Length() const {
    return static_cast<float>(Frames()) / static_cast<float>(kSampleRate);
}

}  // namespace engine

namespace engine::reflect {

void FieldCodec<WavFile>::Read(const Json& j, WavFile& v, ReadContext& ctx) {
    if (!j.is_string()) ctx.Expected("the path of a WAV file under the data folder", j);
    const std::string path = j.get<std::string>();
    if (auto checked = Assets::CheckDataPath(path); !checked) ctx.Fail(checked.Error());
    const Assets* assets = Assets::TryCurrent();
    const std::filesystem::path file = (assets ? assets->DataDir() : std::filesystem::path("data")) / path;
    auto read = ReadRegularFile(file, AudioClip::kMaxFileBytes);
    if (!read) ctx.Fail(fmt::format("{}: cannot be read: {}", file.string(), read.Error()));
    if (!*read) ctx.Fail(fmt::format("no such sound file: {}", file.string()));
    const std::vector<std::uint8_t> bytes((*read)->begin(), (*read)->end());
    auto samples = AudioClip::DecodeWav(bytes);
    if (!samples) ctx.Fail(fmt::format("{}: {}", file.string(), samples.Error()));
    v.path = path;
    v.samples = std::move(*samples);
}

}  // namespace engine::reflect
