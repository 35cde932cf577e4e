/*
 * Checks the start-up of the social and analytics services and the settings that steer them and
 * the ads. The scripted services are driven by hand: a test requests start-up, chooses the answer,
 * then calls Update to have it delivered to the handlers. The desktop ones run inside an engine,
 * which delivers their answers as its frames pass. Settings come from a data file or from
 * environment variables, so each variable is set before the engine that should see it is started.
 */
#include <cstdlib>

#include <gmock/gmock.h>

#include "engine/sdk/sdk.h"
#include "support/test_engine.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Sets an environment variable for one test.
class ScopedEnv {
public:
    // The 1 makes setenv replace a value that is already there. setenv copies the value, but name
    // is kept as a pointer for the destructor, so it must outlive this object; the callers pass
    // literals.
    ScopedEnv(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// Records what the social SDK tells the game.
struct SocialProbe {
    // Both handlers write here through a captured this, so the probe must stay alive and in place
    // for as long as an Update may call them.
    std::vector<std::string> calls;
    engine::Social::InitHandler Init() {
        return [this] { calls.push_back("init complete"); };
    }
    engine::Social::HideHandler Hide() {
        return [this](bool shown) { calls.push_back(shown ? "show game" : "hide game"); };
    }
};

TEST(SocialTest, StartUpAnswersThroughTheInitHandler) {
    engine::ScriptedSocial social;
    SocialProbe probe;
    EXPECT_FALSE(social.IsInitialised());
    social.Initialise(probe.Init(), probe.Hide());
    // A second request while the first is waiting is not a new start-up: one request is counted
    // and the handler runs once.
    social.Initialise(probe.Init(), probe.Hide());
    EXPECT_EQ(social.StartupRequests(), 1);
    // The answer is due after 1 second of Update time, so the first 0.5 brings nothing and the
    // second 0.5 delivers it.
    social.CompleteStartup(true, 1);
    social.Update(0.5f);
    EXPECT_TRUE(probe.calls.empty());
    social.Update(0.5f);
    EXPECT_THAT(probe.calls, ElementsAre("init complete"));
    EXPECT_TRUE(social.IsInitialised());
    EXPECT_TRUE(social.ActivateApp());
    EXPECT_EQ(social.Activations(), 1);
}

TEST(SocialTest, AFailedStartUpStillCallsTheHandlerAndRefusesActivation) {
    engine::ScriptedSocial social;
    SocialProbe probe;
    social.Initialise(probe.Init(), probe.Hide());
    social.CompleteStartup(false);
    social.Update(0);
    // "init complete" means only that start-up has ended. Success has to be read from
    // IsInitialised.
    EXPECT_THAT(probe.calls, ElementsAre("init complete"));
    EXPECT_FALSE(social.IsInitialised());
    engine::log::Capture capture;
    const engine::Result<void> activated = social.ActivateApp();
    EXPECT_FALSE(activated);
    EXPECT_THAT(activated.Error(), HasSubstr("activate app before start-up finished"));
    EXPECT_EQ(social.Activations(), 0);
    EXPECT_TRUE(capture.Contains("activate app before start-up finished"));
}

TEST(SocialTest, TheSdkAsksTheGameToHideAndShowItself) {
    engine::ScriptedSocial social;
    SocialProbe probe;
    // The request is dropped, not queued: the list at the end holds just the two made after
    // Initialise.
    social.RequestHideGame();  // no handler yet: nobody to ask
    social.Update(0);
    EXPECT_TRUE(probe.calls.empty());
    social.Initialise(probe.Init(), probe.Hide());
    social.RequestHideGame();
    social.RequestShowGame();
    EXPECT_TRUE(probe.calls.empty()) << "delivered by Update, not inside the call";
    // A step of 0 is enough, since waiting requests need an Update but no passing time.
    social.Update(0);
    EXPECT_THAT(probe.calls, ElementsAre("hide game", "show game"));
}

TEST(SocialTest, TheDesktopStandInsStartOrFailAsTheSettingsSay) {
    struct Case {
        const char* name;
        const char* settings;  // nullptr: no settings file
        const char* failEnv;   // SINKHOLE_SOCIAL_FAIL, or nullptr
        bool socialStarts;
        bool analyticsStarts;
    };
    const Case cases[] = {
        {"no settings", nullptr, nullptr, true, true},
        {"social told to fail", R"({"type": "PlatformSettings", "socialStartupFails": true})", nullptr, false,
         true},
        {"analytics told to fail", R"({"type": "PlatformSettings", "analyticsStartupFails": true})", nullptr,
         true, false},
        {"environment says fail", nullptr, "1", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the engine, so the variable is set before the engine starts and is
        // removed only after the engine is gone. The next case then begins without it.
        std::optional<ScopedEnv> env;
        if (c.failEnv) env.emplace("SINKHOLE_SOCIAL_FAIL", c.failEnv);
        sinkhole::test::TestEngine test("SocialSettings");
        if (c.settings) test.Write("PlatformSettings", c.settings);
        auto& e = test.Start();
        auto& social = e.GetPlatform().GetSocial();
        EXPECT_EQ(&engine::Social::Current(), &social);
        SocialProbe probe;
        social.Initialise(probe.Init(), probe.Hide());
        // 0.4 s and then 0.6 s in total lie on either side of the half second the desktop takes to
        // answer.
        e.RunSeconds(0.4);
        EXPECT_TRUE(probe.calls.empty()) << "answers after half a second";
        e.RunSeconds(0.2);
        EXPECT_THAT(probe.calls, ElementsAre("init complete"));
        EXPECT_EQ(social.IsInitialised(), c.socialStarts);
        auto& analytics = e.GetPlatform().GetAnalytics();
        analytics.Initialise();
        // Checked with no frames in between: analytics settles its start-up within the Initialise
        // call, unlike the social service.
        EXPECT_EQ(analytics.IsInitialised(), c.analyticsStarts);
        EXPECT_EQ(e.GetAssets().ErrorCount(), 0);
    }
}

TEST(SocialTest, TheDesktopSocialAnswersInRealTimeWhileTheGameIsPaused) {
    sinkhole::test::TestEngine test("SocialPaused");
    auto& e = test.Start();
    e.GetClock().SetTimeScale(0);
    SocialProbe probe;
    e.GetPlatform().GetSocial().Initialise(probe.Init(), probe.Hide());
    e.RunSeconds(1);
    EXPECT_THAT(probe.calls, ElementsAre("init complete"));
}

TEST(AnalyticsTest, TheScriptedAnalyticsStartsUnlessToldToFail) {
    engine::ScriptedAnalytics analytics;
    analytics.failStartup = true;
    // failStartup is looked at on each call, so a failed start can be tried again, and both
    // attempts are counted.
    analytics.Initialise();
    EXPECT_FALSE(analytics.IsInitialised());
    analytics.failStartup = false;
    analytics.Initialise();
    EXPECT_TRUE(analytics.IsInitialised());
    EXPECT_EQ(analytics.InitialiseCalls(), 2);
}

TEST(SettingsTest, TheEnvironmentOverridesTheAdSettingsAndTheKeyIsNeverLogged) {
    const std::string key = std::string(84, 'q') + "-_";
    ScopedEnv sdkKey("SINKHOLE_AD_SDK_KEY", key.c_str());
    ScopedEnv unit("SINKHOLE_AD_REWARDED_UNIT", "00000000000000aa");
    ScopedEnv fill("SINKHOLE_AD_FILL_RATE", "0.25");
    sinkhole::test::TestEngine test("AdSettingsEnv");
    test.Write("AdSettings", R"({"type": "AdSettings", "sdkKey": "from-data", "rewardedAdUnitId": "x",
                                 "interstitialAdUnitId": "1111111111111111", "fillRate": 0.9})");
    test.Start();
    // The engine has already started, yet the message is still caught: it is logged by the
    // Current() call below, so the capture has to be in place before that.
    engine::log::Capture capture;
    const auto& s = engine::AdSettings::Current();
    EXPECT_EQ(s.sdkKey, key);
    EXPECT_EQ(s.rewardedAdUnitId, "00000000000000aa");
    // No variable is set for this one, so the file's value stands; overriding works field by
    // field.
    EXPECT_EQ(s.interstitialAdUnitId, "1111111111111111");
    EXPECT_FLOAT_EQ(s.fillRate, 0.25f);
    EXPECT_TRUE(capture.Contains("SINKHOLE_AD_SDK_KEY comes from the environment"));
    EXPECT_FALSE(capture.Contains(key));
}

TEST(SettingsTest, BadSettingsAreReportedWithWhatWasWrong) {
    struct Case {
        const char* name;
        const char* file;
        const char* env;
        const char* message;
        bool dataError;
    };
    // dataError separates the two ways of reporting. A value of the wrong type counts as an asset
    // error, while a rate out of range or a bad variable is only logged.
    const Case cases[] = {
        {"rate out of range", R"({"type": "AdSettings", "fillRate": 1.5})", nullptr,
         "AdSettings: fillRate is 1.5, outside 0..1; using 1", false},
        {"wrong type", R"({"type": "AdSettings", "loadSeconds": "soon"})", nullptr, "loadSeconds", true},
        {"not a number in the environment", nullptr, "lots",
         "SINKHOLE_AD_FILL_RATE: expected a number, got \"lots\"; ignored", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedEnv> env;
        if (c.env) env.emplace("SINKHOLE_AD_FILL_RATE", c.env);
        sinkhole::test::TestEngine test("AdSettingsBad");
        if (c.file) test.Write("AdSettings", c.file);
        auto& e = test.Start();
        engine::log::Capture capture;
        // Called for the messages it logs; the result is not needed here.
        engine::AdSettings::Current();
        EXPECT_TRUE(capture.Contains(c.message)) << testing::PrintToString(capture.Texts());
        EXPECT_EQ(e.GetAssets().ErrorCount() > 0, c.dataError);
        // Holds in each case: 1.5 is brought down to 1, and ignored input leaves a rate within the
        // limit.
        EXPECT_LE(engine::AdSettings::Current().fillRate, 1.0f);
    }
}

}  // namespace
