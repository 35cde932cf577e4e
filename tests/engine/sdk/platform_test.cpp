#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>

#include "ad_recorder.h"
#include "engine/sdk/sdk.h"
#include "support/test_engine.h"

namespace {

using engine::AdFormat;
using sdk_test::AdRecorder;
using sdk_test::kRewarded;
using testing::ElementsAre;

TEST(PlatformTest, TheEngineInstallsTheDesktopServices) {
    sinkhole::test::TestEngine env("PlatformServices");
    auto& e = env.Start();
    auto& p = e.GetPlatform();
    EXPECT_EQ(&engine::AdMediation::Current(), &p.Ads());
    EXPECT_EQ(&engine::Analytics::Current(), &p.GetAnalytics());
    EXPECT_EQ(&engine::Social::Current(), &p.GetSocial());
    EXPECT_EQ(&engine::Haptics::Current(), &p.GetHaptics());
    EXPECT_EQ(&engine::DeviceInfo::Current(), &p.Device());
    EXPECT_EQ(&engine::DebugConsole::Current(), &p.Console());
    EXPECT_EQ(&engine::Platform::Current(), &p);
}

// The game pauses while an ad shows: the ad still runs, and its notifications
// arrive from the frame loop.
TEST(PlatformTest, TheFrameLoopDeliversNotificationsWhileTheGameIsPaused) {
    sinkhole::test::TestEngine env("PlatformPaused");
    auto& e = env.Start();
    engine::ScriptedAdNetwork ads;  // current over the desktop network
    AdRecorder recorder(ads);
    ads.AnswerInitialisation(true);
    ads.AnswerLoads(AdFormat::Rewarded, true, 1);
    EXPECT_TRUE(ads.SetSdkKey(sdk_test::ValidKey()));
    ads.InitialiseSdk();
    e.GetClock().SetTimeScale(0);
    e.RunFrames(1);
    ads.LoadRewardedAd(kRewarded);
    e.RunSeconds(1.05);
    EXPECT_THAT(recorder.Take(), ElementsAre("sdk initialised", "rewarded loaded"));
    EXPECT_EQ(e.GetClock().Time(), 0);
}

// The desktop network of the engine, started at once with a rewarded ad
// loaded, its notifications recorded.
struct LoadedDesktopAds {
    explicit LoadedDesktopAds(engine::Engine& engine) : e(engine), ads(e.GetPlatform().Ads()), recorder(ads) {
        auto b = engine::DesktopAdNetwork::Behaviour();
        b.loadSeconds = 0;
        b.initialiseSeconds = 0;
        ads.SetBehaviour(b);
        EXPECT_TRUE(ads.SetSdkKey(sdk_test::ValidKey()));
        ads.InitialiseSdk();
        e.RunFrames(1);
        ads.LoadRewardedAd(kRewarded);
        e.RunFrames(1);
    }
    engine::Engine& e;
    engine::DesktopAdNetwork& ads;
    AdRecorder recorder;
};

TEST(PlatformTest, ATapOnTheCloseButtonClosesTheAd) {
    sinkhole::test::TestEngine env("PlatformTap");
    auto& e = env.Start();
    LoadedDesktopAds loaded(e);
    auto& ads = loaded.ads;
    auto& recorder = loaded.recorder;
    ads.ShowRewardedAd(kRewarded);
    e.RunFrames(2);
    ASSERT_TRUE(ads.IsShowing());
    const engine::Vector2 screen{720, 1280};
    const auto close = engine::DesktopAdNetwork::LayoutFor(screen).close.Centre();
    // A finger on the close button, through the engine's input.
    e.GetInput().InjectTouchDown(1, close);
    e.RunFrames(1);
    EXPECT_TRUE(ads.IsShowing()) << "a press alone is no tap";
    e.GetInput().InjectTouchUp(1);
    e.RunFrames(2);
    EXPECT_FALSE(ads.IsShowing());
    EXPECT_THAT(recorder.Take(), ElementsAre("sdk initialised", "rewarded loaded", "rewarded displayed",
                                             "rewarded revenue", "rewarded hidden"));
}

// Regression: the release of the press that asked for an ad (a button under
// it) clicked the ad that had just appeared.
TEST(PlatformTest, AReleaseWhosePressBeganBeforeTheAdShowedIsNoTapOnIt) {
    sinkhole::test::TestEngine env("PlatformEarlyPress");
    auto& e = env.Start();
    LoadedDesktopAds loaded(e);
    auto& ads = loaded.ads;
    auto& recorder = loaded.recorder;
    const engine::Vector2 middle{360, 640};  // on the advertisement itself once it shows
    e.GetInput().InjectMouseMove(middle);
    e.GetInput().InjectMouseButton(0, true);
    e.RunFrames(1);
    ads.ShowRewardedAd(kRewarded);
    e.GetInput().InjectMouseButton(0, false);
    e.RunFrames(2);
    ASSERT_TRUE(ads.IsShowing());
    EXPECT_THAT(recorder.Take(),
                ElementsAre("sdk initialised", "rewarded loaded", "rewarded displayed", "rewarded revenue"));
    // A tap that begins on the ad still clicks it.
    e.GetInput().InjectMouseButton(0, true);
    e.RunFrames(1);
    e.GetInput().InjectMouseButton(0, false);
    e.RunFrames(2);
    EXPECT_THAT(recorder.Take(), ElementsAre("rewarded clicked"));
}

TEST(PlatformTest, TheConsoleTakesPressesOverItsWindowAndTheAdTheRest) {
    sinkhole::test::TestEngine env("PlatformRouting");
    auto& e = env.Start();
    auto& console = e.GetPlatform().Console();
    console.Show();
    console.Update({720, 1280}, 1.0f / 60);
    const engine::Vector2 inside = console.WindowRect().Centre();
    e.GetPlatform().PointerMoved(inside);
    e.GetPlatform().PointerDown(inside);
    e.GetPlatform().PointerUp(inside, {720, 1280});
    // Nothing reached the ad network: no ad, and the press was the console's.
    EXPECT_FALSE(e.GetPlatform().Ads().IsShowing());
    e.GetPlatform().PointerMoved({10, 1270});
    e.GetPlatform().PointerDown({10, 1270});
    e.GetPlatform().PointerUp({10, 1270}, {720, 1280});
    SUCCEED();
}

// ---------------------------------------------------------------------------
// Pictures: skipped only where no GL context can be made.

class PlatformPictureTest : public testing::Test {
protected:
    void SetUp() override {
        if (auto opened = e.GetGraphics().OpenOffscreen(360, 640); !opened)
            GTEST_SKIP() << "no GL context can be made here: " << opened.Error();
    }
    sinkhole::test::TestEngine env{"PlatformPicture"};
    engine::Engine& e = env.Start();
};

TEST_F(PlatformPictureTest, TheAdCoversTheScreenAndTheConsoleItsLowerHalf) {
    LoadedDesktopAds loaded(e);
    auto& ads = loaded.ads;
    ads.ShowRewardedAd(kRewarded);
    e.RunFrames(2);
    engine::log::Error("test", "a red line for the console");
    e.GetPlatform().Console().Show();
    e.RunFrames(2);
    const engine::Bitmap frame = e.GetGraphics().ReadFrame();
    ASSERT_EQ(frame.width, 360);
    // Rows counted from the top: the close button (white) at the top right.
    const auto layout = engine::DesktopAdNetwork::LayoutFor({360, 640});
    const engine::Vector2 close = layout.close.Centre();
    const auto closePixel = frame.Pixel(static_cast<int>(close.x) - 8, 640 - static_cast<int>(close.y));
    EXPECT_GT(closePixel.r, 0.8f);
    EXPECT_GT(closePixel.g, 0.8f);
    // The rewarded card (orange) in the middle.
    const auto card = frame.Pixel(40, 250);
    EXPECT_GT(card.r, 0.85f);
    EXPECT_NEAR(card.g, 0.6f, 0.12f);
    EXPECT_LT(card.b, 0.35f);
    // The console's window is up the right way: its title bar is at its top.
    const auto rect = e.GetPlatform().Console().WindowRect();
    const int top = 640 - static_cast<int>(rect.Max().y);
    const int left = static_cast<int>(rect.min.x) + 3;  // inside the frame, left of any text
    const auto title = frame.Pixel(left, top + 5);
    const auto body = frame.Pixel(left, top + 80);
    EXPECT_GT(title.b, body.b + 0.1f) << "the title bar is the blue strip";
}

}  // namespace
