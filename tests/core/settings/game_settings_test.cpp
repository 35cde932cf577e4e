/*
 * Checks that the settings object is found by its type name, loaded once and shared by its
 * callers. Each test writes or leaves out the data file before starting the engine, then calls
 * Current more than once and compares the pointers, so a second load would show up as a different
 * object.
 */
#include <gmock/gmock.h>

#include "core/settings/game_settings.h"
#include "support/test_engine.h"

using Game::Settings::GameSettings;

namespace {

TEST(GameSettingsTest, CurrentLoadsByTypeNameOnceAndWritesAreShared) {
    sinkhole::test::TestEngine env("GameSettingsShared");
    env.Write("GameSettings",
              R"({"type": "GameSettings", "followerSpeed": 3, "playerTransformClampX": [-2, 2]})");
    env.Start();
    GameSettings* s = GameSettings::Current();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->followerSpeed, 3);
    EXPECT_FLOAT_EQ(s->thirdPersonForwardSpeed, 5);  // initializer kept when data is silent
    EXPECT_FLOAT_EQ(s->thirdPersonMaxDegreeDelta, 720);
    EXPECT_EQ(s->playerTransformClampX, engine::Vector2(-2, 2));
    s->thirdPersonForwardSpeed = 25;
    EXPECT_EQ(GameSettings::Current(), s);
    EXPECT_FLOAT_EQ(GameSettings::Current()->thirdPersonForwardSpeed, 25);
}

TEST(GameSettingsTest, MissingAssetIsADataErrorWithAStandIn) {
    sinkhole::test::TestEngine env("GameSettingsMissing");
    engine::Engine& e = env.Start();
    engine::log::Capture log;
    // The capture is opened before this call because the lookup is what logs the error.
    GameSettings* s = GameSettings::Current();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->thirdPersonForwardSpeed, 5);
    EXPECT_EQ(GameSettings::Current(), s);  // reported once, then the stand-in is shared
    ASSERT_EQ(log.Texts("assets").size(), 1u);
    EXPECT_THAT(log.Texts("assets")[0], testing::HasSubstr("GameSettings.json: no such data file"));
    // The data error also ends the run: after one frame the engine asks to quit with exit code 2.
    e.Step(1.0f / 60);
    EXPECT_TRUE(e.QuitRequested());
    EXPECT_EQ(e.ExitCode(), 2);
}

}  // namespace
