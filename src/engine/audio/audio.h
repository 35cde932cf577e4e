// audio: what the player hears.
//
// - AudioClip: an asset holding sound decoded from a WAV file under data/
//   ({"type": "AudioClip", "file": "sounds/click.wav"}); decoded once, at load,
//   to the mixing format (32-bit float, stereo, 48 kHz).
// - AudioMixer: an asset with a tree of groups, each with a volume in decibels,
//   and named exposed parameters that set a group's volume from code
//   (SetFloat("SfxVolume", -6)).
// - AudioSource: a component that plays its clip, or any number of overlapping
//   one-shots, through a mixer group.
// - Audio: the service that owns every playing voice and the sound device. It
//   mixes on the main thread, once a frame (Update), a little ahead of what the
//   device has left to play, and queues the result; nothing is shared with the
//   device's thread, so nothing is locked.
//
// Without a sound device the game goes on silently: the first attempt to open
// one logs a single warning and voices then advance by the frame time as if
// heard. CI runs with SDL's "dummy" driver (SDL_AUDIODRIVER=dummy), which
// opens and consumes samples in real time.
//
// Ownership: clips and mixers belong to Assets. A voice shares the samples of
// its clip, so it never outlives the sound it plays; it stops when its source
// is disabled or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"

namespace engine {

// The format everything is mixed in.
inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;
// Volumes at or below this many decibels are silence.
inline constexpr float kSilentDecibels = -80;

// 0 dB is 1; -6.02 dB about 0.5; kSilentDecibels and below 0.
float DecibelsToGain(float decibels);
// The inverse; gains at or below 0 give kSilentDecibels.
float GainToDecibels(float gain);

// Interleaved stereo samples at kSampleRate.
struct Samples {
    std::vector<float> data;
    size_t Frames() const { return data.size() / kChannels; }
};

// A WAV file decoded at load: the field type behind AudioClip::file. In data it
// is the file's path under data/; a file that is missing or not a WAV SDL can
// read fails the load with a message naming it.
struct WavFile {
    std::string path;
    std::shared_ptr<const Samples> samples;
};

class AudioClip : public Asset {
public:
    // WAV files larger than this (about six minutes of CD-quality stereo) are refused unread.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;
    // Sample rates a WAV file may have (Hz); others are refused.
    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 192000;
    // Decodes WAV bytes (any format SDL reads: PCM 8/16/32-bit, float, mono or
    // stereo, a rate within [kMinSampleRate, kMaxSampleRate]). Fails, saying why,
    // when they cannot be decoded or a chunk claims more bytes than follow it.
    static Result<std::shared_ptr<const Samples>> DecodeWav(std::span<const std::uint8_t> bytes);
    // A clip over samples made in code.
    static std::unique_ptr<AudioClip> FromSamples(Samples samples);

    float Length() const;  // seconds
    size_t Frames() const { return file.samples ? file.samples->Frames() : 0; }
    const std::shared_ptr<const Samples>& Data() const { return file.samples; }

    // Data field
    WavFile file;
};

// One group of a mixer. `parent` names an earlier group (empty: a top group).
struct MixerGroup {
    std::string name;
    std::string parent;
    float volume = 0;      // decibels, as authored
    std::string exposeAs;  // name of the exposed parameter driving `volume` (empty: none)
};

// The groups of a mixer, read as one list so that it is checked as a whole:
// names unique, parents declared before their children, exposed names unique.
struct MixerGroups {
    std::vector<MixerGroup> list;
};

// {"type": "AudioMixer", "groups": [
//     {"name": "Master"},
//     {"name": "Sfx", "parent": "Master", "volume": 0, "exposeAs": "SfxVolume"}]}
class AudioMixer : public Asset {
public:
    // Sets an exposed parameter, in decibels. Each of these three fails, naming
    // the mixer and the parameter, for a name the mixer does not expose.
    Result<void> SetFloat(std::string_view parameter, float decibels);
    // The parameter's value, in decibels.
    Result<float> GetFloat(std::string_view parameter) const;
    // Back to the authored volume.
    Result<void> ClearFloat(std::string_view parameter);
    // Index of the group named `name`, or -1.
    int FindGroup(std::string_view name) const;
    // Product of the group's gain and its ancestors' (linear).
    float GroupGain(int group) const;
    // Current volume of a group in decibels (its own, not its ancestors').
    float GroupVolume(int group) const;

    void OnLoaded() override;

    // Data field
    MixerGroups groups;

private:
    Failure NotExposed(std::string_view parameter) const;
    std::vector<float> volumes_;  // current decibels per group
};

// Where a source plays: a group of a mixer. In data:
//   "output": {"mixer": "sounds/Mixer", "group": "Sfx"}
// The mixer must exist and have that group, else the load fails.
struct MixerOutput {
    Ref<AudioMixer> mixer;
    int group = -1;
    std::string groupName;
    bool IsSet() const { return mixer && group >= 0; }
};

// Plays sounds from a scene object.
class AudioSource : public Component {
public:
    // Plays `clip` from the start, replacing this source's earlier Play (not its one-shots).
    void Play();
    // Stops every voice of this source, one-shots included.
    void Stop();
    // Plays `clip` once, overlapping whatever this source is playing. The voice's
    // volume is the source's volume times volumeScale.
    void PlayOneShot(const AudioClip& clip, float volumeScale = 1);
    // A voice started by Play is still sounding.
    bool IsPlaying() const;
    // Voices of this source still sounding, one-shots included.
    int VoiceCount() const;

    // Data fields
    Ref<AudioClip> clip;
    float volume = 1;  // 0..1, applied to every voice of this source while it plays
    bool loop = false;
    bool mute = false;
    bool playOnEnable = false;
    MixerOutput output;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

struct AudioOptions {
    // False: never open a device (silent, as without a sound card, but no warning).
    bool enabled = true;
    // How far ahead of the device the mix is kept, in seconds.
    float lead = 0.06f;
};

// The mixer of every voice, and the sound device. One lives in the engine.
class Audio : public Installed<Audio> {
public:
    explicit Audio(AudioOptions options = {});
    ~Audio();

    // Opens the default sound device (done by the first sound played, which logs
    // a failure once as a warning). Fails, saying why, when sound is switched off
    // or there is no device; after a failed attempt the service is silent for good.
    Result<void> Open();
    // Open, unless it was tried before or sound is switched off; a failure is
    // logged as a warning. Opening a device can take a tenth of a second, a
    // visible stall in play: a game calls this while it loads rather than
    // leaving it to its first sound.
    void OpenOnce();
    bool IsOpen() const { return device_ != 0; }
    // The SDL driver in use ("pulseaudio", "dummy", ...); empty when not open.
    std::string DriverName() const;

    // Mixes up to `lead` seconds ahead of the device and queues it. Without a
    // device, voices advance by `realSeconds`. Called once a frame by the loop.
    void Update(float realSeconds);
    // Adds every voice into `out` (interleaved stereo, kSampleRate) and advances
    // them by its length. Voices that end are dropped. For Update and tests.
    void Mix(std::span<float> out);

    // Gain applied to everything (linear, >= 0).
    void SetMasterVolume(float gain) { master_ = gain < 0 ? 0 : gain; }
    float MasterVolume() const { return master_; }
    size_t VoiceCount() const { return voices_.size(); }
    // Samples queued to the device and not yet played (0 when not open).
    size_t QueuedFrames() const;

private:
    friend class AudioSource;
    struct Voice {
        std::shared_ptr<const Samples> samples;
        size_t position = 0;  // frames
        Ref<AudioSource> source;
        float volumeScale = 1;
        bool loop = false;
        bool main = false;  // started by Play, not a one-shot
    };
    void Start(AudioSource& source, const AudioClip& clip, float volumeScale, bool main);
    void StopSource(const AudioSource& source, bool mainOnly);
    int CountVoices(const AudioSource& source, bool mainOnly) const;
    void Advance(size_t frames);

    AudioOptions options_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    std::uint32_t device_ = 0;
    bool triedOpen_ = false;
    bool sdlInit_ = false;
    float master_ = 1;
    double pendingFrames_ = 0;  // fractional frames owed to silent voices
};

}  // namespace engine

namespace engine::reflect {
template <>
struct FieldCodec<WavFile> {
    static std::string Name() { return "WAV file"; }
    static void Read(const Json& j, WavFile& v, ReadContext& ctx);
    static Json Write(const WavFile& v) { return v.path; }
    static void RemapValue(WavFile&, const Remap&) {}
};
template <>
struct FieldCodec<MixerGroups> {
    static std::string Name() { return "list of mixer groups"; }
    static void Read(const Json& j, MixerGroups& v, ReadContext& ctx);
    static Json Write(const MixerGroups& v);
    static void RemapValue(MixerGroups&, const Remap&) {}
};
template <>
struct FieldCodec<MixerOutput> {
    static std::string Name() { return "mixer output"; }
    static void Read(const Json& j, MixerOutput& v, ReadContext& ctx);
    static Json Write(const MixerOutput& v);
    static void RemapValue(MixerOutput&, const Remap&) {}
};
}  // namespace engine::reflect
