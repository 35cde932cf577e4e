// The UI demo scene: its tour plays the whole menu flow through the player's
// input path, and a picture taken at a real time shows the paused buff offer.
#include <filesystem>

#include <gmock/gmock.h>

#include "app/game_process.h"
#include "engine/render/render.h"
#include "support/scratch.h"

namespace {

class UiDemoTest : public testing::Test {
protected:
    int Run(std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless", "--scene", "UiDemo", "--seed", "7", "--no-taps",
                                      "--prefs",    (dir / "prefs.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return sinkhole::test::RunInProcessQuietly(args, &out);
    }

    sinkhole::test::ScratchDir scratch{"uidemo"};
    const std::filesystem::path& dir = scratch.Path();
    std::string out;
};

// Each step begins with these words, in this order.
const char* kTour[] = {"level loaded", "first touch", "the buff offer opened", "took ", "the decline button",
                       "declined", "the advertisement closed", "the settings panel opened", "sound switched off",
                       "the settings panel closed", "the level succeeded", "next level", "the level failed",
                       "try again"};

TEST_F(UiDemoTest, TheTourPlaysEveryPanelInTurnAndQuits) {
    engine::log::Capture log;
    EXPECT_EQ(Run({"--seconds", "300"}), 0);
    const auto demo = log.Texts("demo");
    ASSERT_EQ(demo.size(), std::size(kTour));
    for (size_t i = 0; i < demo.size(); ++i) {
        EXPECT_THAT(demo[i], testing::HasSubstr(std::string(": ") + kTour[i])) << i;
    }
    for (const auto& line : log.Lines()) {
        EXPECT_NE(line.level, engine::log::Level::Error) << "[" << line.tag << "] " << line.text;
    }
    EXPECT_FALSE(log.Contains("clicked")) << "no tap reached the advertisement";
}

TEST_F(UiDemoTest, APictureAtARealTimeShowsThePausedOffer) {
    {
        engine::log::Capture quiet;
        engine::Graphics probe;
        if (!probe.OpenOffscreen(8, 8).Ok()) GTEST_SKIP() << "no GL context can be made here";
    }
    const auto png = dir / "offer.png";
    ASSERT_EQ(Run({"--screenshot", png.string(), "--at-real", "47"}), 0);
    // Game time stood still at the offer while real time ran on to the picture.
    EXPECT_THAT(out, testing::HasSubstr("45.0"));
    auto read = engine::Bitmap::ReadPng(png);
    ASSERT_TRUE(read.Ok()) << read.Error();
    const engine::Bitmap& picture = *read;
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 1280);
    // The middle card's white face, rows counted from the top.
    const auto card = picture.Pixel(360, 640);
    EXPECT_GT(card.r, 0.9f);
    EXPECT_GT(card.g, 0.9f);
    EXPECT_GT(card.b, 0.9f);
}

TEST_F(UiDemoTest, APictureTimeTheRunNeverReachesIsAnError) {
    engine::log::Capture log;
    EXPECT_EQ(Run({"--frames", "10", "--screenshot", (dir / "late.png").string(), "--at-real", "60"}), 1);
    EXPECT_TRUE(log.Contains("before --at-real 60 s"));
    EXPECT_FALSE(std::filesystem::exists(dir / "late.png"));
}

}  // namespace
