/*
 * Turns requests from sources into voices, and voices into samples for the sound device.
 * AudioSource's methods look up the current Audio, which keeps the voices of every source in one
 * list; with no current Audio they do nothing or report no voices. Start adds a voice and opens
 * the device on first use. Each Update then tops up the device's queue through Mix, or, with no
 * device, moves the voices on through Advance. Both drop voices that have ended or lost their
 * source.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio.h"

namespace engine {

Audio::Audio(AudioOptions options) : options_(options) {}

Audio::~Audio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Result<void> Audio::Open() {
    if (device_) return {};
    if (!options_.enabled) return Fail("sound is switched off");
    if (triedOpen_) return Fail("no sound device: the first attempt failed");
    // Set before the attempt, so that a failure is remembered and later calls don't try again. The
    // switched-off case returns earlier and doesn't count as an attempt.
    triedOpen_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return Fail(fmt::format("audio could not start ({})", SDL_GetError()));
    }
    sdlInit_ = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        // Copied before the subsystem is shut down, because later SDL calls may replace the
        // message.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlInit_ = false;
        return Fail(fmt::format("no audio device could be opened ({})", why));
    }
    // SDL opens a device paused. Left so, it would never drain its queue, and Update would stop
    // mixing once the lead was full.
    SDL_PauseAudioDevice(device_, 0);
    log::Info("audio", "sound on '{}'", DriverName());
    return {};
}

void Audio::OpenOnce() {
    // Only the first attempt can fail for a new reason; switched off is no fault.
    if (device_ || triedOpen_ || !options_.enabled) return;
    if (auto opened = Open(); !opened) log::Warning("audio", "no sound: {}; going on silently", opened.Error());
}

std::string Audio::DriverName() const {
    if (!device_) return {};
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

size_t Audio::QueuedFrames() const {
    if (!device_) return 0;
    return SDL_GetQueuedAudioSize(device_) / (sizeof(float) * kChannels);
}

void Audio::Update(float realSeconds) {
    if (voices_.empty() && !device_) return;
    if (!device_) {
        // Silent: keep time as if the sounds were heard, so they end when they would.
        pendingFrames_ += static_cast<double>(std::max(realSeconds, 0.0f)) * kSampleRate;
        // Only whole frames can be skipped, so the fraction is carried over: 0.0071 s is about
        // 340.8 frames, of which 340 pass now and 0.8 waits for the next call.
        const auto whole = static_cast<size_t>(pendingFrames_);
        pendingFrames_ -= static_cast<double>(whole);
        Advance(whole);
        return;
    }
    // With the default lead of 0.06 s this is 2880 frames. If 2080 are still queued, 800 are
    // mixed: 1600 floats, 6400 bytes.
    const auto lead = static_cast<size_t>(options_.lead * kSampleRate);
    const size_t queued = QueuedFrames();
    if (queued >= lead) return;
    // Nothing playing and plenty queued already: let the device run dry quietly.
    if (voices_.empty() && queued > 0) return;
    const size_t frames = lead - queued;
    scratch_.assign(frames * kChannels, 0.0f);
    Mix(scratch_);
    SDL_QueueAudio(device_, scratch_.data(), static_cast<Uint32>(scratch_.size() * sizeof(float)));
}

void Audio::Mix(std::span<float> out) {
    const size_t frames = out.size() / kChannels;
    for (Voice& v : voices_) {
        AudioSource* source = v.source.Get();
        if (!source || !v.samples) {
            // Null samples mark a voice as finished. Removal waits until after the loop, since
            // erasing here would upset the iteration.
            v.samples = nullptr;
            continue;
        }
        // Read afresh for each block, so changes to volume, mute or mixer group reach voices
        // already playing, but not samples already queued.
        float gain = v.volumeScale * std::max(source->volume, 0.0f) * master_;
        if (source->mute) gain = 0;
        if (source->output.IsSet()) gain *= source->output.mixer->GroupGain(source->output.group);
        const std::vector<float>& data = v.samples->data;
        const size_t length = v.samples->Frames();
        size_t written = 0;
        // Each pass copies up to the end of the block or of the clip. A looping voice at 900 of
        // 1000 frames, asked for 800, adds 100, wraps to 0, adds 700 and stops at 700.
        while (written < frames && length > 0) {
            if (v.position >= length) {
                if (!v.loop) break;
                v.position = 0;
            }
            const size_t n = std::min(frames - written, length - v.position);
            // A silent voice skips the adding but still moves on below, so unmuting resumes where
            // the sound would have been.
            if (gain > 0) {
                const float* src = data.data() + v.position * kChannels;
                float* dst = out.data() + written * kChannels;
                for (size_t i = 0; i < n * kChannels; ++i) dst[i] += src[i] * gain;
            }
            written += n;
            v.position += n;
        }
        if (!v.loop && v.position >= length) v.samples = nullptr;
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.samples; });
}

void Audio::Advance(size_t frames) {
    for (Voice& v : voices_) {
        if (!v.source || !v.samples) {
            v.samples = nullptr;
            continue;
        }
        const size_t length = v.samples->Frames();
        if (v.loop && length > 0) {
            // Lands where Mix would: 900 + 800 in a clip of 1000 frames gives 700.
            v.position = (v.position + frames) % length;
        } else {
            v.position += frames;
            if (v.position >= length) v.samples = nullptr;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.samples; });
}

void Audio::Start(AudioSource& source, const AudioClip& clip, float volumeScale, bool main) {
    // Returns before the device is opened or an earlier Play is stopped.
    if (!clip.Data() || clip.Frames() == 0) return;
    OpenOnce();
    if (main) StopSource(source, true);
    Voice v;
    v.samples = clip.Data();
    v.source = Ref<AudioSource>(&source);
    v.volumeScale = volumeScale;
    // Fixed when the voice starts: changing the source's loop later doesn't affect it. One-shots
    // never loop.
    v.loop = main && source.loop;
    v.main = main;
    voices_.push_back(std::move(v));
}

void Audio::StopSource(const AudioSource& source, bool mainOnly) {
    std::erase_if(voices_, [&](const Voice& v) { return v.source == &source && (!mainOnly || v.main); });
}

int Audio::CountVoices(const AudioSource& source, bool mainOnly) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) {
        return v.source == &source && (!mainOnly || v.main);
    }));
}

// ---------------------------------------------------------------------------

void AudioSource::Play() {
    if (!clip) {
        log::Warning("audio", "'{}': Play with no clip", Owner().Path());
        return;
    }
    if (!IsActiveAndEnabled()) return;
    if (Audio* a = Audio::TryCurrent()) a->Start(*this, *clip, 1, true);
}

void AudioSource::Stop() {
    if (Audio* a = Audio::TryCurrent()) a->StopSource(*this, false);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    if (!IsActiveAndEnabled()) return;
    // A negative scale becomes 0: the voice is silent but still runs its length and is counted.
    if (Audio* a = Audio::TryCurrent()) a->Start(*this, oneShot, std::max(volumeScale, 0.0f), false);
}

bool AudioSource::IsPlaying() const {
    const Audio* a = Audio::TryCurrent();
    return a && a->CountVoices(*this, true) > 0;
}

int AudioSource::VoiceCount() const {
    const Audio* a = Audio::TryCurrent();
    return a ? a->CountVoices(*this, false) : 0;
}

void AudioSource::OnEnable() {
    // The clip is checked here too, so that enabling a source without one doesn't log Play's
    // warning.
    if (playOnEnable && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

namespace {
// Runs during static initialization. The field strings are the keys used in data files, so
// renaming one breaks existing data.
const bool registered = [] {
    using reflect::Register;
    Register<AudioClip>("engine::AudioClip").Base<Asset>().Field("file", &AudioClip::file);
    Register<AudioMixer>("engine::AudioMixer").Base<Asset>().Field("groups", &AudioMixer::groups);
    Register<AudioSource>("engine::AudioSource")
        .Base<Component>()
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnEnable", &AudioSource::playOnEnable)
        .Field("output", &AudioSource::output)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop);
    return true;
}();
}  // namespace

}  // namespace engine
