/*
 * Drives two audio setters through a loaded mixer and reads back the values they wrote. The
 * fixture writes a mixer asset with two exposed parameters, starts the engine and loads the mixer.
 * Its tests add setters to new objects, fill in their fields and step the engine, because the
 * mixer is updated during a frame and not by the assignment. The remaining tests evaluate curves
 * directly, without an engine, or load curve keys from template data.
 */
#include <gmock/gmock.h>

#include "core/ui/audio_setters.h"
#include "support/test_engine.h"

using VantorGame::UIElements::AnimationCurve;
using VantorGame::UIElements::AudioParameterSetter;
using VantorGame::UIElements::AudioVolumeSetter;
using VantorGame::VariablesReferences::FloatReference;
using VantorGame::VariablesReferences::FloatVariable;

namespace {

class AudioSettersTest : public testing::Test {
protected:
    AudioSettersTest() {
        // The asset is written before Start and loaded after it. The names given by exposeAs, not
        // the group names, are what the setters and Parameter use.
        env.Write("Mixer", R"({"type": "AudioMixer", "groups": [
            {"name": "Master", "exposeAs": "MasterVolume"}, {"name": "Sfx", "parent": "Master", "exposeAs": "Pitchy"}]})");
        engine = &env.Start();
        mixer = engine->GetAssets().Load<engine::AudioMixer>("Mixer").ValueOr(nullptr);
    }
    // For a missing parameter the expectation records the error and 12345 comes back, far from the
    // levels tested here, so the caller's comparison fails too instead of reading an empty result.
    float Parameter(const char* name) {
        const auto v = mixer->GetFloat(name);
        EXPECT_TRUE(v) << v.Error();
        return v.ValueOr(12345);
    }
    sinkhole::test::TestEngine env{"core"};
    engine::Engine* engine = nullptr;
    engine::AudioMixer* mixer = nullptr;
    FloatVariable input;
};

TEST_F(AudioSettersTest, VolumeInDecibels) {
    // Decibels are 20 * log10(volume): 0.5 gives 20 * -0.30103 = -6.0206, and 0.0001 gives -80.
    // Zero and negative volumes have no logarithm and take the same -80, while 2 gives +6.0206, so
    // there is no cap at 1.
    const std::pair<float, float> cases[] = {{1, 0},   {0.5f, -6.0206f}, {0.0001f, -80},
                                             {0, -80}, {-1, -80},        {2, 6.0206f}};
    for (const auto& [volume, decibels] : cases) {
        EXPECT_NEAR(AudioVolumeSetter::ToDecibels(volume), decibels, 1e-3f) << volume;
    }

    auto* setter = engine->GetWorld().CreateObject("Volume").AddComponent<AudioVolumeSetter>();
    setter->mixer = mixer;
    setter->parameterName = "MasterVolume";
    // With useConstant off, the reference reads the variable it points to, so changing input.value
    // below is enough to change the volume on the next step.
    setter->variable.useConstant = false;
    setter->variable.variable = &input;
    input.value = 0.5f;
    engine->Step(1.0f / 60);
    EXPECT_NEAR(Parameter("MasterVolume"), -6.0206f, 1e-3f);
    input.value = 0;
    engine->Step(1.0f / 60);
    EXPECT_EQ(Parameter("MasterVolume"), -80);
}

TEST_F(AudioSettersTest, ParameterThroughTheCurve) {
    auto* setter = engine->GetWorld().CreateObject("Param").AddComponent<AudioParameterSetter>();
    setter->mixer = mixer;
    setter->parameterName = "Pitchy";
    // The curve input is (15 - 10) / (20 - 10) = 0.5, and the line from -40 at 0 to 0 at 1 gives
    // -20 there.
    setter->min = FloatReference(10);
    setter->max = FloatReference(20);
    setter->variable = FloatReference(15);
    setter->curve = AnimationCurve::Linear(0, -40, 1, 0);
    engine->Step(1.0f / 60);
    EXPECT_NEAR(Parameter("Pitchy"), -20, 1e-4f);

    // The input is held within 0 to 1: 5 would give -0.5 and becomes 0, 25 would give 1.5 and
    // becomes 1, and 12.5 gives 0.25.
    const std::pair<float, float> inputs[] = {{5, 0}, {25, 1}, {12.5f, 0.25f}};
    for (const auto& [value, t] : inputs) {
        setter->variable = FloatReference(value);
        EXPECT_FLOAT_EQ(setter->CurveInput(), t) << value;
    }
    // min equal to max evaluates the curve at 0.
    setter->max = FloatReference(10);
    // The span is now zero, so 7 / 0 has to be avoided; input 0 puts the curve's first value, -40,
    // in the mixer.
    setter->variable = FloatReference(17);
    EXPECT_EQ(setter->CurveInput(), 0);
    engine->Step(1.0f / 60);
    EXPECT_NEAR(Parameter("Pitchy"), -40, 1e-4f);
}

TEST_F(AudioSettersTest, AMissingParameterIsReportedOnce) {
    engine::log::Capture log;
    auto* setter = engine->GetWorld().CreateObject("Bad").AddComponent<AudioVolumeSetter>();
    setter->mixer = mixer;
    setter->parameterName = "Nope";
    auto* orphan = engine->GetWorld().CreateObject("Orphan").AddComponent<AudioParameterSetter>();
    orphan->parameterName = "MasterVolume";
    // Two faulty setters over five frames must leave two messages, not ten.
    engine->RunFrames(5);
    EXPECT_EQ(log.Texts("ui").size(), 2u) << testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Contains("AudioVolumeSetter on 'Bad': mixer 'Mixer' exposes no parameter 'Nope'"));
    EXPECT_TRUE(log.Contains("AudioParameterSetter on 'Orphan' has no mixer"));
    EXPECT_TRUE(log.Texts("audio").empty()) << "no per-frame warnings from the mixer";
}

TEST(AnimationCurve, Evaluates) {
    AnimationCurve flat;
    EXPECT_EQ(flat.Evaluate(0.5f), 0);
    AnimationCurve curve;
    // A key holds time, value and two tangents. Times outside 0 to 2 take the value of the nearest
    // end key.
    curve.keys = {{0, 1, 0, 0}, {1, 3, 0, 0}, {2, 3, 0, 0}};
    EXPECT_EQ(curve.Evaluate(-1), 1);
    EXPECT_EQ(curve.Evaluate(5), 3);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2) << "flat tangents: the middle of the ease";
    // A straight line from 1 to 3 would give 1.5 at a quarter of the way; the flat start holds the
    // curve below that.
    EXPECT_LT(curve.Evaluate(0.25f), 1.5f);
    EXPECT_EQ(curve.Evaluate(1.5f), 3);
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 2, 10).Evaluate(0.5f), 2.5f);
}

}  // namespace

namespace {

TEST(AnimationCurveData, KeyTimesMustIncrease) {
    sinkhole::test::TestEngine env("core");
    // A float reference can be written as a bare number, like min, or as an object, like max.
    env.Write("Good", R"({"template": {"name": "S", "components": [{"type": "AudioParameterSetter",
        "parameterName": "P", "min": 0, "max": {"useConstant": true, "constantValue": 2},
        "curve": [{"time": 0, "value": -80}, {"time": 1, "value": 0, "inTangent": 80}]}]}})");
    // Equal times are refused as well as falling ones. The reported path /curve/1 names the second
    // key, counted from zero.
    env.Write("Bad", R"({"template": {"name": "S", "components": [{"type": "AudioParameterSetter",
        "curve": [{"time": 0, "value": -80}, {"time": 0, "value": 0}]}]}})");
    engine::Engine& e = env.Start();
    auto* good = e.GetAssets().Load<engine::Template>("Good").ValueOr(nullptr);
    ASSERT_TRUE(good);
    const auto* setter = good->Root().GetComponent<AudioParameterSetter>();
    ASSERT_EQ(setter->curve.keys.size(), 2u);
    EXPECT_EQ(setter->curve.keys[1].inTangent, 80);
    EXPECT_EQ(setter->max.Value(), 2);
    engine::log::Capture log;
    EXPECT_FALSE(e.GetAssets().Load<engine::Template>("Bad").Ok());
    EXPECT_TRUE(log.Contains("/curve/1")) << testing::PrintToString(log.Texts());
    EXPECT_TRUE(log.Contains("key times must increase: 0 follows 0"));
}

}  // namespace
