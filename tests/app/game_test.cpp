#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gmock/gmock.h>

#include "app/game.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

namespace {

class GameRunTest : public testing::Test {
protected:
    GameRunTest() {
        dir = std::filesystem::temp_directory_path() /
              ("sinkhole-game-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data" / "Events");
        Write("project", R"({"scenes": ["Main"]})");
        Write("Main", R"({"scene": []})");
        Write("Events/Ping", R"({"type": "GameEvent"})");
        Write("GameSettings", R"({"type": "GameSettings"})");
    }
    ~GameRunTest() override { std::filesystem::remove_all(dir); }

    void Write(const std::string& path, const std::string& text) {
        std::ofstream(dir / "data" / (path + ".json")) << text;
    }
    int Run(std::vector<std::string> extra) {
        std::vector<std::string> args{"sinkhole", "--headless",
                                      "--data",   (dir / "data").string(),
                                      "--prefs",  (dir / "prefs.json").string(),
                                      "--seed",   "7"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        return sinkhole::RunGame(static_cast<int>(argv.size()), argv.data());
    }

    std::filesystem::path dir;
};

TEST_F(GameRunTest, DemoSceneOfTheRepositoryRunsTenSecondsInSixHundredFrames) {
    engine::log::Capture log;
    testing::internal::CaptureStdout();
    std::vector<std::string> args{"sinkhole",  "--headless", "--scene", "EngineDemo",
                                  "--seconds", "10",         "--prefs", (dir / "prefs.json").string()};
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    EXPECT_EQ(sinkhole::RunGame(static_cast<int>(argv.size()), argv.data()), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::HasSubstr("sinkhole: 600 frames, 10.000 game seconds"));
    const auto demo = log.Texts("demo");
    EXPECT_THAT(demo, testing::Contains("Ticker: routine waited 1 s, now 1.017"));
    EXPECT_THAT(demo, testing::Contains("Responder: event response OnFinished ran at 3.533"));
    EXPECT_THAT(demo, testing::Contains("Ticker: scheduled call Announce at 2.017"));
}

struct BadScene {
    const char* name;
    const char* scene;
    const char* message;
};

class BadSceneTest : public GameRunTest, public testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, StopsWithOneMessageAndExitCodeTwo) {
    Write("Main", GetParam().scene);
    engine::log::Capture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"--frames", "10"}), 2);
    testing::internal::GetCapturedStdout();
    const auto errors = log.Texts("assets");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (dir / "data" / "Main.json").string() + ": " + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    testing::Values(
        BadScene{"UnknownComponentType", R"({"scene": [{"name": "A", "components": [{"type": "Tikcer"}]}]})",
                 "/scene/0/components/0/type (object 'A'): unknown component type 'Tikcer'"},
        BadScene{
            "UnknownField",
            R"({"scene": [{"name": "A", "components": [{"type": "Ticker", "anounceAfter": 1}]}]})",
            "/scene/0/components/0/anounceAfter (object 'A'): Ticker has no field 'anounceAfter' (fields: "
            "finished, announceAfter)"},
        BadScene{
            "WrongValueType",
            R"({"scene": [{"name": "A", "components": [{"type": "Ticker", "announceAfter": "soon"}]}]})",
            "/scene/0/components/0/announceAfter (object 'A'): expected a number, got the string \"soon\""},
        BadScene{
            "UnknownMethod",
            R"({"scene": [{"name": "A", "components": [{"type": "Responder"}, {"type": "GameEventListener",
                     "gameEvent": "Events/Ping", "eventResponse": [{"target": "A", "method": "Responder.OnFinshed"}]}]}]})",
            "/scene/0/components/1/eventResponse/0/method (object 'A'): Responder publishes no method "
            "'OnFinshed'"}),
    [](const testing::TestParamInfo<BadScene>& p) { return std::string(p.param.name); });

TEST_F(GameRunTest, CommandLineErrorsExitWithOne) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"--seconds", "1", "--frames", "2"}), 1);
    EXPECT_EQ(Run({"--log-level", "loud"}), 1);
    EXPECT_EQ(Run({"--scene", "Nowhere"}), 1);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
}

}  // namespace

namespace {

TEST(GameFlowRunTest, SplashLoadsTheGameAndAScriptedTapStartsTheLevelThenASecondRunResumes) {
    const auto prefs = std::filesystem::temp_directory_path() /
                       ("sinkhole-game-flow-prefs-" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(prefs);
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"sinkhole", "--headless", "--seed", "3", "--prefs", prefs.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char*> argv;
        for (auto& a : args) argv.push_back(a.c_str());
        testing::internal::CaptureStdout();
        const int rc = sinkhole::RunGame(static_cast<int>(argv.size()), argv.data());
        testing::internal::GetCapturedStdout();
        return rc;
    };
    {
        engine::log::Capture log;
        ASSERT_EQ(run({"--seconds", "5"}), 0);
        EXPECT_TRUE(log.Contains("loading scene 1"));
        EXPECT_TRUE(log.Contains("loaded scene 'Game'"));
        EXPECT_TRUE(log.Contains("stored CurrentLevelIndex = 0"));
        EXPECT_TRUE(log.Contains("level 'Level 1' started"));
    }
    {
        auto store = engine::Prefs::Open(prefs);
        EXPECT_EQ(store.GetInt("CurrentLevelIndex", -1), 0);
        store.SetInt("CurrentLevelIndex", 1);
        store.SetInt("DisplayingLevel", 2);
        ASSERT_TRUE(store.Save());
    }
    {
        engine::log::Capture log;
        ASSERT_EQ(run({"--seconds", "2", "--no-taps"}), 0);
        EXPECT_TRUE(log.Contains("loaded level index 1 from 'LevelTemplates/Level2' (in order), shown as level 2"));
        EXPECT_FALSE(log.Contains("started"));
    }
    std::filesystem::remove(prefs);
}

}  // namespace
