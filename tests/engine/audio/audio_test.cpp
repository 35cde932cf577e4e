/*
 * Tests the engine's audio code from WAV decoding up to mixed samples, without needing sound
 * hardware. The decoding tests build WAV bytes in memory and check the decoded frames or the error
 * text. The mixing tests share a fixture with a scratch data folder, a world and an asset loader;
 * they start voices on sources in that world, then call Mix by hand and compare samples with sums
 * worked out from constant clips. No source is handed the Audio it plays through, so each test
 * that plays something constructs its Audio first. The last tests change SDL's driver through the
 * environment to cover a missing device and a dummy one.
 */
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>

#include "engine/audio/audio.h"
#include "support/scratch.h"

using namespace engine;

namespace {

// A 16-bit PCM WAV file in memory.
std::vector<std::uint8_t> MakeWav(const std::vector<std::int16_t>& samples, int rate, int channels) {
    // The header is always 44 bytes: 12 for RIFF/WAVE, 24 for the 'fmt ' chunk and 8 for the
    // 'data' chunk header. Other tests patch lengths at fixed offsets in it, so a change of layout
    // here breaks them.
    std::vector<std::uint8_t> out;
    out.reserve(44 + samples.size() * 2);
    // WAV integers are little-endian, so the low byte goes first whatever the host's byte order:
    // 24000 (0x5DC0) is written as C0 5D 00 00.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF length leaves out its own tag and length field, 8 bytes in all, hence 44 - 8 = 36
    // plus the samples. 100 mono samples give 236 in a file of 244 bytes.
    put32(36 + bytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    // Format 1 is uncompressed integer PCM.
    put16(1);
    put16(static_cast<std::uint16_t>(channels));
    put32(static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame below: mono at 24000 Hz gives 48000 and 2.
    put32(static_cast<std::uint32_t>(rate * channels * 2));
    put16(static_cast<std::uint16_t>(channels * 2));
    put16(16);
    tag("data");
    put32(bytes);
    for (auto s : samples) put16(static_cast<std::uint16_t>(s));
    return out;
}

// A clip of `frames` frames, every sample `value`.
std::unique_ptr<AudioClip> Constant(size_t frames, float value) {
    Samples s;
    // Samples are interleaved, so a stereo frame takes kChannels entries. With all of them equal,
    // an expected mix is plain arithmetic and doesn't depend on the position in the clip.
    s.data.assign(frames * kChannels, value);
    return AudioClip::FromSamples(std::move(s));
}

// A scratch data folder with a world and assets over it.
class AudioTest : public testing::Test {
protected:
    AudioTest() {
        std::filesystem::create_directories(dir / "sounds");
        assets = std::make_unique<Assets>(dir);
    }
    // Drops the assets while the world and the scratch folder still exist, since members are
    // destroyed only after this body has run.
    ~AudioTest() override { assets.reset(); }
    void Write(const std::string& path, const std::string& text) { sinkhole::test::WriteDataFile(dir, path, text); }
    // Each call adds a new object, so two calls give two independent sources. The world owns them;
    // the reference is good only until the object is destroyed.
    AudioSource& Source() { return *world.CreateObject("Speaker").AddComponent<AudioSource>(); }
    // Mixes `frames` frames and returns the left channel of the first one.
    float MixFirst(Audio& audio, size_t frames = 64) {
        // Starts from zeros so that the returned sample comes from this call alone. Mixing also
        // moves playing voices on by `frames`, so repeated calls use up a clip: one of 1000 frames
        // covers 15 full blocks of 64.
        std::vector<float> out(frames * kChannels, 0.0f);
        audio.Mix(out);
        return out[0];
    }

    sinkhole::test::ScratchDir scratch{"audio"};
    // Refers into `scratch`, so it must stay declared after it.
    const std::filesystem::path& dir = scratch.Path();
    World world;
    std::unique_ptr<Assets> assets;
    // Keeps the tests off any real device; voices are still tracked and Mix still works.
    AudioOptions silent{.enabled = false};
};

TEST(Decibels, ConvertBothWays) {
    struct Case {
        float db, gain;
    };
    // Gain is 10^(dB/20): -20 dB gives 0.1, and ±6.0206 dB halves or doubles. The last two cases
    // sit at and far below the silent end.
    for (const Case c :
         {Case{0, 1}, Case{-6.0206f, 0.5f}, Case{-20, 0.1f}, Case{6.0206f, 2}, Case{-80, 0}, Case{-200, 0}}) {
        EXPECT_NEAR(DecibelsToGain(c.db), c.gain, 1e-4f) << c.db << " dB";
    }
    EXPECT_NEAR(GainToDecibels(0.5f), -6.0206f, 1e-3f);
    // Zero and negative gains have no logarithm, so both must give exactly the silent value rather
    // than -infinity or NaN.
    EXPECT_EQ(GainToDecibels(0), kSilentDecibels);
    EXPECT_EQ(GainToDecibels(-1), kSilentDecibels);
}

TEST(DecodeWav, ConvertsToStereoAtTheMixingRate) {
    // 0.1 s of mono at 24 kHz: 2400 frames become 4800 stereo frames at 48 kHz.
    std::vector<std::int16_t> mono(2400, 16384);
    auto decoded = AudioClip::DecodeWav(MakeWav(mono, 24000, 1));
    ASSERT_TRUE(decoded) << decoded.Error();
    const auto& samples = *decoded;
    // The resampler may gain or lose a few frames at the ends, so the count is only checked to
    // within 16.
    EXPECT_NEAR(static_cast<double>(samples->Frames()), 4800, 16);
    // Both channels carry the mono signal, away from the resampler's edges.
    const size_t mid = samples->Frames() / 2;
    // 16384 / 32768 is 0.5 at full scale; left and right of one frame lie next to each other.
    EXPECT_NEAR(samples->data[mid * 2], 0.5f, 0.01f);
    EXPECT_NEAR(samples->data[mid * 2 + 1], 0.5f, 0.01f);
}

TEST(DecodeWav, RefusesWhatIsNotAWav) {
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'};
    const auto decoded = AudioClip::DecodeWav(junk);
    EXPECT_FALSE(decoded);
    EXPECT_THAT(decoded.Error(), testing::HasSubstr("not a WAV"));
}

// A chunk whose header claims more than the file holds is refused before the
// decoder sees it: a 3 KB file claiming 4 GiB of samples once made it ask for 4 GiB.
TEST(DecodeWav, RefusesAChunkLargerThanTheFile) {
    struct Case {
        const char* name;
        std::size_t lengthAt;  // where the claimed chunk length is written
        std::uint32_t claimed;
        const char* problem;
    };
    // Offsets follow MakeWav's header: the 'fmt ' chunk starts at 12 with its length at 16, the
    // 'data' chunk at 36 with its length at 40. 100 samples are 200 bytes, so a claim of 201 is
    // the smallest that must fail.
    for (const Case& c : {Case{"data", 40, 0xFFFFFFF0u, "its 'data' chunk at byte 36 claims 4294967280 bytes"},
                          Case{"fmt", 16, 100000u, "its 'fmt ' chunk at byte 12 claims 100000 bytes"},
                          Case{"data one byte over", 40, 201u, "claims 201 bytes, but only 200 follow"}}) {
        std::vector<std::uint8_t> wav = MakeWav(std::vector<std::int16_t>(100, 1000), 24000, 1);
        for (int i = 0; i < 4; ++i) wav[c.lengthAt + i] = static_cast<std::uint8_t>(c.claimed >> (8 * i));
        const auto decoded = AudioClip::DecodeWav(wav);
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_THAT(decoded.Error(), testing::HasSubstr(c.problem)) << c.name;
    }
}

// Found by the WAV fuzz target (seven frames at 372804 Hz): a clip so short that
// it resamples to no frames at the mixing rate was copied through a null pointer
// (undefined, though no byte moved).
TEST(DecodeWav, AClipThatResamplesToNothingIsEmpty) {
    // One frame at 192000 Hz is a quarter of a frame at 48000 Hz. The result may round to none or
    // to one, but decoding must still succeed.
    auto decoded = AudioClip::DecodeWav(MakeWav(std::vector<std::int16_t>(1, 1000), 192000, 1));
    ASSERT_TRUE(decoded) << decoded.Error();
    EXPECT_LE((*decoded)->Frames(), 1u);
}

// Found by the WAV fuzz target: 3 KB at 1 Hz resampled to the mixing rate took
// more than 2 GB. Rates recordings do not use are refused.
TEST(DecodeWav, RefusesSampleRatesOutsideTheRange) {
    // 7999 and 192001 lie one step outside the limits; the loop below shows that the limits
    // themselves are accepted.
    for (int rate : {1, 7999, 192001}) {
        auto decoded = AudioClip::DecodeWav(MakeWav(std::vector<std::int16_t>(1500, 1000), rate, 1));
        ASSERT_FALSE(decoded) << rate;
        EXPECT_THAT(decoded.Error(),
                    testing::HasSubstr(fmt::format("sample rate of {} Hz is outside [8000, 192000] Hz", rate)));
    }
    for (int rate : {8000, 192000}) {
        auto decoded = AudioClip::DecodeWav(MakeWav(std::vector<std::int16_t>(1500, 1000), rate, 1));
        EXPECT_TRUE(decoded) << rate << ": " << decoded.Error();
    }
}

TEST_F(AudioTest, ShippedClickLoadsAsAShortClip) {
    // Loads the real data folder instead of the fixture's scratch one. Without SINKHOLE_DATA the
    // path is relative to the working directory.
    Assets shipped(
        std::filesystem::path(std::getenv("SINKHOLE_DATA") ? std::getenv("SINKHOLE_DATA") : "data"));
    auto* click = shipped.Load<AudioClip>("sounds/Click").ValueOr(nullptr);
    ASSERT_NE(click, nullptr);
    EXPECT_GT(click->Length(), 0.01f);
    EXPECT_LT(click->Length(), 0.2f);
    auto* mixer = shipped.Load<AudioMixer>("sounds/Mixer").ValueOr(nullptr);
    ASSERT_NE(mixer, nullptr);
    // FindGroup gives an index, so the first group is 0 and still counts as found.
    EXPECT_GE(mixer->FindGroup("Sfx"), 0);
    EXPECT_EQ(shipped.ErrorCount(), 0);
}

TEST_F(AudioTest, BadDataNamesWhatIsWrong) {
    // The file exists and begins with the right tag, so the load gets past the lookup and fails in
    // decoding.
    std::ofstream(dir / "sounds" / "junk.wav") << "RIFF but not really";
    Write("Missing", R"({"type": "AudioClip", "file": "sounds/none.wav"})");
    Write("Junk", R"({"type": "AudioClip", "file": "sounds/junk.wav"})");
    Write("Escape", R"({"type": "AudioClip", "file": "../secret.wav"})");
    Write("Orphan", R"({"type": "AudioMixer", "groups": [{"name": "Sfx", "parent": "Master"}]})");
    Write("Twice", R"({"type": "AudioMixer", "groups": [{"name": "A"}, {"name": "A"}]})");
    Write(
        "Exposed",
        R"({"type": "AudioMixer", "groups": [{"name": "A", "exposeAs": "V"}, {"name": "B", "exposeAs": "V"}]})");
    // This mixer is valid; it exists so that BadOutput can name a real mixer with a missing group.
    Write("Mixer",
          R"({"type": "AudioMixer", "groups": [{"name": "Master"}, {"name": "Sfx", "parent": "Master"}]})");
    Write("BadOutput", R"({"scene": [{"name": "S", "components": [
        {"type": "AudioSource", "output": {"mixer": "Mixer", "group": "Music"}}]}]})");
    struct Case {
        const char* path;
        const engine::reflect::TypeInfo& type;
        const char* message;
    };
    const Case cases[] = {
        {"Missing", engine::reflect::TypeOf<AudioClip>(), "/file: no such sound file"},
        {"Junk", engine::reflect::TypeOf<AudioClip>(), "junk.wav: not a WAV file"},
        {"Escape", engine::reflect::TypeOf<AudioClip>(), "is not a data path"},
        {"Orphan", engine::reflect::TypeOf<AudioMixer>(),
         "/groups/0/parent: no group 'Master' before this one"},
        {"Twice", engine::reflect::TypeOf<AudioMixer>(), "/groups/1: a second group named 'A'"},
        {"Exposed", engine::reflect::TypeOf<AudioMixer>(), "parameter 'V' is already exposed by group 'A'"},
        {"BadOutput", engine::reflect::TypeOf<SceneData>(),
         "/scene/0/components/0/output/group (object 'S'): mixer 'Mixer' has no group 'Music' (groups: "
         "Master, Sfx)"},
    };
    for (const Case& c : cases) {
        // Passing the type as a value lets one loop cover clips, mixers and scenes.
        auto loaded = assets->TryLoad(c.path, c.type);
        EXPECT_FALSE(loaded.Ok()) << c.path;
        EXPECT_THAT(loaded.Error(), testing::HasSubstr(c.message)) << c.path;
    }
}

TEST_F(AudioTest, OneShotsOverlapAndAdd) {
    Audio audio(silent);
    auto clip = Constant(1000, 0.25f);
    AudioSource& source = Source();
    source.PlayOneShot(*clip);
    source.PlayOneShot(*clip);
    // The second argument scales this one voice: 0.25 * 2 = 0.5, which makes the sum below 1.0.
    source.PlayOneShot(*clip, 2);
    EXPECT_EQ(source.VoiceCount(), 3);
    EXPECT_FALSE(source.IsPlaying()) << "one-shots are not the source's own clip";
    EXPECT_NEAR(MixFirst(audio), 0.25f + 0.25f + 0.5f, 1e-6f);
}

TEST_F(AudioTest, VoicesEndWithTheirClipAndLoopsGoOn) {
    Audio audio(silent);
    auto shortClip = Constant(100, 0.1f);
    auto looped = Constant(30, 0.2f);
    AudioSource& a = Source();
    AudioSource& b = Source();
    b.clip = looped.get();
    b.loop = true;
    a.PlayOneShot(*shortClip);
    b.Play();
    // In blocks of 80 frames the 100-frame clip has 20 left for the second block, while the
    // 30-frame loop has to wrap within the first.
    std::vector<float> out(80 * kChannels, 0.0f);
    audio.Mix(out);
    EXPECT_EQ(audio.VoiceCount(), 2u);
    std::fill(out.begin(), out.end(), 0.0f);
    audio.Mix(out);
    // The one-shot ran out 20 frames into this block; the loop wrapped around.
    EXPECT_NEAR(out[19 * kChannels], 0.3f, 1e-6f);
    EXPECT_NEAR(out[20 * kChannels], 0.2f, 1e-6f);
    EXPECT_EQ(audio.VoiceCount(), 1u);
    EXPECT_TRUE(b.IsPlaying());
    b.Stop();
    EXPECT_FALSE(b.IsPlaying());
}

TEST_F(AudioTest, PlayRestartsTheClipButLeavesOneShots) {
    Audio audio(silent);
    auto clip = Constant(1000, 0.1f);
    AudioSource& source = Source();
    source.clip = clip.get();
    source.PlayOneShot(*clip);
    source.Play();
    source.Play();
    // One one-shot plus one voice for the clip: the second Play replaces the first, otherwise this
    // would be 3.
    EXPECT_EQ(source.VoiceCount(), 2);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(AudioTest, SourceVolumeMuteAndMixerGroupsScaleTheMix) {
    Write("Mixer", R"({"type": "AudioMixer", "groups": [
        {"name": "Master", "exposeAs": "MasterVolume"},
        {"name": "Sfx", "parent": "Master", "volume": -6.0206, "exposeAs": "SfxVolume"}]})");
    auto* mixer = assets->Load<AudioMixer>("Mixer").ValueOr(nullptr);
    ASSERT_NE(mixer, nullptr);
    Audio audio(silent);
    auto clip = Constant(1000, 0.8f);
    AudioSource& source = Source();
    source.output = {mixer, mixer->FindGroup("Sfx"), "Sfx"};
    source.PlayOneShot(*clip);
    // 0.8 * 0.5 = 0.4. The six mixes in this test use at most 384 of the clip's 1000 frames, so a
    // zero further down comes from the volume and not from the clip's end.
    EXPECT_NEAR(MixFirst(audio), 0.4f, 1e-4f) << "authored -6 dB on the group";

    EXPECT_TRUE(mixer->SetFloat("MasterVolume", -6.0206f));
    // Group gains multiply along the parent chain: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(MixFirst(audio), 0.2f, 1e-4f) << "the parent's volume applies to its children";
    const auto db = mixer->GetFloat("MasterVolume");
    ASSERT_TRUE(db);
    EXPECT_NEAR(*db, -6.0206f, 1e-4f);

    EXPECT_TRUE(mixer->SetFloat("SfxVolume", -80));
    EXPECT_EQ(MixFirst(audio), 0.0f) << "-80 dB is silence";
    // Clearing brings back the authored volumes, -6.0206 dB on Sfx and full on Master, so the next
    // 0.2 is 0.8 * 0.5 from the group * 0.5 from the source.
    EXPECT_TRUE(mixer->ClearFloat("SfxVolume"));
    EXPECT_TRUE(mixer->ClearFloat("MasterVolume"));
    source.volume = 0.5f;
    EXPECT_NEAR(MixFirst(audio), 0.2f, 1e-4f) << "the source's volume applies to a playing voice";
    source.mute = true;
    EXPECT_EQ(MixFirst(audio), 0.0f);

    // An unexposed name is refused by each call, naming the mixer and the name.
    for (const std::string& error : {mixer->SetFloat("Loudness", 0).Error(), mixer->GetFloat("Loudness").Error(),
                                     mixer->ClearFloat("Loudness").Error()}) {
        EXPECT_EQ(error, "mixer 'Mixer' exposes no parameter 'Loudness'");
    }
    source.mute = false;
    EXPECT_NEAR(MixFirst(audio), 0.2f, 1e-4f) << "a refused call changes nothing";
}

TEST_F(AudioTest, DisablingOrDestroyingTheSourceStopsItsVoices) {
    Audio audio(silent);
    auto clip = Constant(1000, 0.1f);
    AudioSource& a = Source();
    AudioSource& b = Source();
    a.PlayOneShot(*clip);
    b.PlayOneShot(*clip);
    a.SetEnabled(false);
    // Checked without mixing in between: disabling removes the voice at once.
    EXPECT_EQ(audio.VoiceCount(), 1u);
    a.PlayOneShot(*clip);
    EXPECT_EQ(audio.VoiceCount(), 1u) << "a disabled source plays nothing";
    // `b` dangles after this line and must not be used again.
    world.DestroyImmediate(b.Owner());
    EXPECT_NEAR(MixFirst(audio), 0.0f, 1e-6f);
    EXPECT_EQ(audio.VoiceCount(), 0u);
}

TEST_F(AudioTest, PlayOnEnableStartsTheClip) {
    Audio audio(silent);
    auto clip = Constant(1000, 0.1f);
    SceneObject& o = world.CreateObject("Jingle");
    // The object is inactive before the component is added, so the source is enabled only once its
    // clip and flag are set.
    o.SetActive(false);
    auto* source = o.AddComponent<AudioSource>();
    source->clip = clip.get();
    source->playOnEnable = true;
    EXPECT_FALSE(source->IsPlaying());
    o.SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
}

// With no device the sounds still end on time, so game code sees the same states.
TEST_F(AudioTest, WithoutADeviceVoicesAdvanceByTheFrameTime) {
    // Must be set before the device is opened. It applies to the whole process, so it is removed
    // again at the end.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    log::Capture capture;
    Audio audio;
    auto clip = Constant(kSampleRate / 10, 0.1f);  // 0.1 s
    AudioSource& source = Source();
    source.PlayOneShot(*clip);
    source.PlayOneShot(*clip);
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(capture.Texts("audio").size(), 1u) << "one warning, then silence";
    EXPECT_TRUE(capture.Contains("going on silently"));
    // 0.05 s is half the clip; the next 0.06 s brings the total to 0.11 s, past its 0.1 s end.
    audio.Update(0.05f);
    EXPECT_EQ(audio.VoiceCount(), 2u);
    audio.Update(0.06f);
    EXPECT_EQ(audio.VoiceCount(), 0u);
    source.PlayOneShot(*clip);
    EXPECT_EQ(capture.Texts("audio").size(), 1u) << "no second attempt, no second warning";
    EXPECT_THAT(audio.Open().Error(), testing::HasSubstr("the first attempt failed"));
    audio.OpenOnce();
    EXPECT_EQ(capture.Texts("audio").size(), 1u) << "opening once more after a failure tries nothing";
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, SwitchedOffSoundRefusesToOpenWithoutAWarning) {
    log::Capture capture;
    Audio audio(silent);
    Source().PlayOneShot(*Constant(100, 0.1f));
    // The voice is counted even though sound is off, so game code can still ask what is playing.
    EXPECT_EQ(audio.VoiceCount(), 1u);
    // Open reports the refusal to its caller, while OpenOnce below stays quiet and logs nothing.
    EXPECT_EQ(audio.Open().Error(), "sound is switched off");
    audio.OpenOnce();
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_TRUE(capture.Texts("audio").empty());
}

TEST_F(AudioTest, DummyDriverTakesTheMix) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio audio;
    audio.OpenOnce();  // as a game does while it loads: the first sound finds it open
    ASSERT_TRUE(audio.IsOpen());
    EXPECT_EQ(audio.DriverName(), "dummy");
    // A full second of sound, so one update of 1/60 s leaves the voice playing.
    auto clip = Constant(kSampleRate, 0.1f);
    Source().PlayOneShot(*clip);
    audio.Update(1.0f / 60);
    EXPECT_GT(audio.QueuedFrames(), 0u);
    EXPECT_EQ(audio.VoiceCount(), 1u);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
