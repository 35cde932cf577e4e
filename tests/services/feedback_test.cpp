/*
 * Tests haptics and sounds by what comes out: the pulses kept by RecordingHaptics and the voices
 * of an AudioSource. Haptic requests pass through FeedbackManager, which drops those that come too
 * soon in game time or while PersistManager has haptics off. Sound requests reach the source
 * through SoundManager, by name, or through FeedbackManager. Both fixtures put the managers they
 * need in a scene and run one frame before a test makes requests.
 */
#include <fstream>

#include "flow/managers/persist_manager.h"
#include "services/feedback/feedback_manager.h"
#include "services/feedback/haptic_feedback_extensions.h"
#include "services/feedback/sound_manager.h"
#include "support/game_test.h"

using Game::Scripts::Services::FeedbackManager;
using Game::Scripts::Services::HapticFeedbackExtensions;
using Game::Scripts::Services::HapticType;
using Game::Scripts::Services::SoundManager;
using VantorGame::Managers::PersistManager;
using namespace sinkhole::test;

namespace {

class FeedbackTest : public GameTest {
protected:
    FeedbackTest() : GameTest("services") {}
    void SetUp() override {
        Start(R"([{"name": "Feedback", "components": [{"type": "FeedbackManager"}]},
                  {"name": "PersistManager", "components": [{"type": "PersistManager"}]}])");
        Frames(1);
        feedback = FeedbackManager::Instance();
    }
    // Runs frames until game time reaches `t` (frames of 1/60 s), then asks for a pulse.
    void PulseAt(double t, HapticType type = HapticType::MediumImpact) {
        while (Time() + 1e-9 < t) Frames(1);
        // The 1e-9 slack absorbs rounding in the summed frame times: 18 frames make 0.3 s, and
        // rounding must not cost a nineteenth. If the target has already passed, the request goes
        // out at once.
        feedback->GenerateHaptic(type);
    }
    // Launch makes a new recorder, so this is the total since the scene started.
    size_t Sent() const { return haptics->Recorded().size(); }

    FeedbackManager* feedback = nullptr;
};

// Request times, and how many pulses have been sent after each.
struct RateCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits or
    // underscores.
    const char* name;
    // In ascending order, since PulseAt cannot go back in time.
    std::vector<double> times;
    // Running totals, read by the same index as times, so it needs an entry for each request.
    std::vector<size_t> sent;
};

class RateLimitTest : public FeedbackTest, public testing::WithParamInterface<RateCase> {};

TEST_P(RateLimitTest, SendsAtMostOnePulsePerTenthOfASecond) {
    const RateCase& c = GetParam();
    for (size_t i = 0; i < c.times.size(); ++i) {
        PulseAt(c.times[i]);
        EXPECT_EQ(Sent(), c.sent[i]) << "request at " << c.times[i];
    }
}

// The first row behaves as if a pulse had gone out at time 0, so 0.05 is too soon and 0.1 is not.
// In the last row 0.3 passes because it is measured from the pulse at 0.2; measured from the
// dropped request at 0.25 it would be only 0.05 s later.
INSTANTIATE_TEST_SUITE_P(
    Requests, RateLimitTest,
    testing::Values(RateCase{"TheFirstTenthIsDropped", {0.0, 0.05, 0.1}, {0, 0, 1}},
                    RateCase{"FiftyMillisecondsApartOnlyTheFirst", {0.2, 0.25}, {1, 1}},
                    RateCase{"ExactlyATenthAfterIsSent", {0.2, 0.3, 0.4}, {1, 2, 3}},
                    RateCase{"DroppedRequestsDoNotMoveTheTimer", {0.2, 0.25, 0.3, 0.35}, {1, 1, 2, 2}}),
    [](const testing::TestParamInfo<RateCase>& p) { return std::string(p.param.name); });

TEST_F(FeedbackTest, NoPulseWhileTimeStandsStill) {
    PulseAt(0.5);
    // Game time now holds near 0.5 while 30 frames, half a second of frame time, still run. A
    // limit timed by frames would let pulses through here.
    E().GetClock().SetTimeScale(0);
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        feedback->GenerateHaptic(HapticType::LightImpact);
    }
    EXPECT_EQ(Sent(), 1u);
    E().GetClock().SetTimeScale(1);
    PulseAt(Time() + 0.1);
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(FeedbackTest, SwitchedOffRequestsLeaveTheTimerAlone) {
    PulseAt(0.5);
    PersistManager::Instance()->HapticsEnabled(false);
    // The last pulse is 0.2 s old by now, so only the switch can stop this request.
    PulseAt(0.7);
    EXPECT_EQ(Sent(), 1u);
    // Had the request at 0.7 moved this time, the one at 0.72 would come only 0.02 s later and be
    // dropped.
    EXPECT_FLOAT_EQ(feedback->LastHapticTime(), 0.5f);
    PersistManager::Instance()->HapticsEnabled(true);
    PulseAt(0.72);  // 0.22 s after the last pulse sent
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(FeedbackTest, APulseCarriesTheKindAndTheFallBackOption) {
    feedback->isRegularVibrateDefault = false;
    PulseAt(0.5, HapticType::RigidImpact);
    // Stops the test here if nothing was sent, since the next line refers to the first pulse.
    ASSERT_EQ(Sent(), 1u);
    const engine::HapticPulse& p = haptics->Recorded()[0];
    EXPECT_EQ(p.kind, engine::HapticKind::RigidImpact);
    EXPECT_FALSE(p.regularVibrateFallback);
    EXPECT_FALSE(p.controllerRumble);
    EXPECT_EQ(p.controllerId, -1);
}

TEST_F(FeedbackTest, TheResponsesSendTheirKinds) {
    struct Case {
        const char* response;
        engine::HapticKind kind;
    };
    const Case cases[] = {{"OnLevelSuccess", engine::HapticKind::Success},
                          {"OnLevelFail", engine::HapticKind::Failure},
                          {"OnEnemyTakeDamage", engine::HapticKind::LightImpact},
                          {"OnEnemyKill", engine::HapticKind::MediumImpact},
                          {"OnPlayerTakeDamage", engine::HapticKind::MediumImpact}};
    const auto& type = engine::reflect::TypeOf<FeedbackManager>();
    // Steps of 0.2 s keep the five responses clear of the rate limit, at 0.2, 0.4, 0.6, 0.8 and
    // 1.0.
    double t = 0.2;
    for (const Case& c : cases) {
        while (Time() + 1e-9 < t) Frames(1);
        // Through the published name, as event wiring calls it.
        const auto* method = type.FindMethod(c.response);
        ASSERT_NE(method, nullptr) << c.response;
        method->invoke(*feedback, {});
        ASSERT_FALSE(haptics->Recorded().empty());
        EXPECT_EQ(haptics->Recorded().back().kind, c.kind) << c.response;
        t += 0.2;
    }
    // Two neighbouring cases share MediumImpact, so the last pulse alone would not show that the
    // second had been dropped; the total does.
    EXPECT_EQ(Sent(), std::size(cases));
}

TEST_F(FeedbackTest, AFeedbackListFollowsTheHapticsSwitch) {
    engine::SceneObject& o = E().GetWorld().CreateObject("Feedbacks");
    auto* haptic = o.AddComponent<engine::HapticFeedback>();
    auto* player = o.AddComponent<engine::FeedbackPlayer>();
    player->feedbacks = {engine::Ref<engine::Feedback>(haptic)};
    PersistManager::Instance()->HapticsEnabled(false);
    // The call must set the haptic's active flag from the switch each time, both ways: off leaves
    // 0 plays, on gives 1.
    HapticFeedbackExtensions::PlayFeedbacksHapticEnabled(*player);
    EXPECT_FALSE(haptic->active);
    EXPECT_EQ(haptic->PlayCount(), 0);
    PersistManager::Instance()->HapticsEnabled(true);
    HapticFeedbackExtensions::PlayFeedbacksHapticEnabled(*player);
    EXPECT_TRUE(haptic->active);
    EXPECT_EQ(haptic->PlayCount(), 1);
}

// ---------------------------------------------------------------------------
// Sounds

// A mono 16-bit WAV of `seconds` of silence.
void WriteWav(const std::filesystem::path& file, double seconds) {
    // At this rate 0.05 s is 400 frames and 2 s is 16000.
    const std::uint32_t rate = 8000;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    // Copies bytes as they lie in memory, which relies on a little-endian host because WAV fields
    // are little-endian.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 bytes of WAVE, 24 of format chunk, 8 of data
    // header, then 2 per frame, so 836 for 400 frames.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) u16(0);
}

class SoundTest : public GameTest {
protected:
    SoundTest() : GameTest("services") {
        std::filesystem::create_directories(env.Dir() / "data/sounds");
        // The clips must exist before StartWith launches a scene that names them. Their lengths
        // lie on either side of the 0.3 s wait in VoicesAfterAWhile, so a voice left after it
        // belongs to the long clip.
        WriteWav(env.Dir() / "data/sounds/short.wav", 0.05);
        WriteWav(env.Dir() / "data/sounds/long.wav", 2);
        env.Write("sounds/Short", R"({"type": "AudioClip", "file": "sounds/short.wav"})");
        env.Write("sounds/Long", R"({"type": "AudioClip", "file": "sounds/long.wav"})");
    }
    // The text goes into the scene unchanged, so it must be a complete JSON array.
    void StartWith(const std::string& sounds) {
        Start(R"([{"name": "Sounds", "components": [{"type": "AudioSource"},
                    {"type": "SoundManager", "sounds": )" + sounds + R"(}]},
                  {"name": "PersistManager", "components": [{"type": "PersistManager"}]}])");
        Frames(1);
        source = Get<engine::AudioSource>("Sounds");
    }
    // Voices still sounding after a little more than the short clip's length.
    int VoicesAfterAWhile() {
        Seconds(0.3);
        return source->VoiceCount();
    }
    engine::AudioSource* source = nullptr;
};

TEST_F(SoundTest, TheFirstEntryOfTheNameIsPlayedOnce) {
    StartWith(R"([{"name": "click", "source": "sounds/Long"}, {"name": "click", "source": "sounds/Short"}])");
    SoundManager::Instance()->PlaySound("click");
    EXPECT_EQ(source->VoiceCount(), 1);
    EXPECT_EQ(VoicesAfterAWhile(), 1);  // the long one
}

TEST_F(SoundTest, OneShotsOverlap) {
    StartWith(R"([{"name": "click", "source": "sounds/Long"}])");
    // This call passes no name, yet it plays the click entry. The second call must add a voice
    // rather than restart the first.
    FeedbackManager::Instance()->PlaySound();
    FeedbackManager::Instance()->PlaySound();
    EXPECT_EQ(source->VoiceCount(), 2);
}

TEST_F(SoundTest, NamesAreComparedExactly) {
    StartWith(R"([{"name": "Click", "source": "sounds/Long"}])");
    FeedbackManager::Instance()->PlaySound();
    // Differs from the entry in case and by a trailing space; a name without a match starts no
    // voice.
    SoundManager::Instance()->PlaySound("click ");
    EXPECT_EQ(source->VoiceCount(), 0);
}

TEST_F(SoundTest, NothingPlaysWithSoundsOff) {
    StartWith(R"([{"name": "click", "source": "sounds/Long"}])");
    PersistManager::Instance()->SoundsEnabled(false);
    FeedbackManager::Instance()->PlaySound();
    SoundManager::Instance()->PlaySound("click");
    EXPECT_EQ(source->VoiceCount(), 0);
}

}  // namespace
