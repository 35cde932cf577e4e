// The developer demo scene: its tour plays the developer panel by taps, over a
// data folder whose password setting is a test hash, so the right password
// typed is the test's and the shipped one stays out of the tests.
#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>

#include "app/game_process.h"
#include "devtools/editors/editor_login_settings.h"
#include "support/scratch.h"

namespace {

using Game::Scripts::UI::Editors::PasswordHash;

// The constructor builds the data folder before each test, and the destructor undoes what a test
// put in the environment, which outlives the fixture.
class DeveloperDemoTest : public testing::Test {
protected:
    DeveloperDemoTest() {
        const char* shipped = std::getenv("SINKHOLE_DATA");
        // Made absolute because the links below would resolve a relative target from their own
        // folder, not from the working directory.
        const std::filesystem::path data = std::filesystem::absolute(shipped ? shipped : "data");
        std::filesystem::create_directories(dir / "data");
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            // Left out so that its name is free: opened through a link, the write below would land
            // in the shipped file.
            if (entry.path().filename() == "EditorLoginSettings.json") continue;
            std::filesystem::create_symlink(entry.path(), dir / "data" / entry.path().filename());
        }
        sinkhole::test::WriteText(dir / "data" / "EditorLoginSettings.json",
                                  R"({"type": "EditorLoginSettings", "passwordHash": ")" +
                                      PasswordHash::Of("2580", true).encoded + R"("})");
    }
    // The variable belongs to the whole process, so left set it would let the tour of the next
    // test past the keypad.
    ~DeveloperDemoTest() override { unsetenv("SINKHOLE_DEVELOPER_PASSWORD"); }

    int Run() {
        return sinkhole::test::RunInProcessQuietly({"--headless", "--scene", "DeveloperDemo", "--seed", "7",
                                                    "--no-taps", "--seconds", "60", "--data", (dir / "data").string(),
                                                    "--prefs", (dir / "prefs.json").string()});
    }

    // Must stand before dir, which refers to the path it holds; members are initialised in this
    // order.
    sinkhole::test::ScratchDir scratch{"devdemo"};
    const std::filesystem::path& dir = scratch.Path();
};

// The tour's steps: how each begins, and what the panel and the game show then.
struct Step {
    const char* begins;
    const char* shows;
};
// In the order of the tour's log lines: entry i is checked against line i, so a step added to the
// tour needs its entry at the same place. Bracketed texts may stay open, as a part of the line is
// enough to match.
const Step kTour[] = {
    {"the game runs", "time scale 1: the game runs [panel closed"},
    {"the developer panel opened", "time scale 0: the developer panel opened on its keypad [keypad shown"},
    {"OK with nothing typed", "[keypad shown, entry \"\"; haptic pulses sent: 0 medium, 1 failure]"},
    {"four digits typed", "[keypad shown, entry \"****\""},
    {"a wrong password", "[keypad shown, entry \"\""},
    {"the right password", "time scale 0: the right password: the home page, the game still paused [home page shown"},
    {"the level chooser opened", "[home page shown"},
    {"the camera page", "[home page shown"},
    {"the device page", "[home page shown"},
    {"the console page", "[home page shown"},
    {"closed", "time scale 1: closed: play resumes and the camera glides to its new offset [panel closed"},
    {"the camera is at its new offset", "[panel closed"},
};

TEST_F(DeveloperDemoTest, TheTourOpensNothingOnAWrongPasswordAndTheHomePageOnTheRightOne) {
    setenv("SINKHOLE_DEVELOPER_PASSWORD", "2580", 1);
    engine::log::Capture log;
    EXPECT_EQ(Run(), 0);
    const auto demo = log.Texts("demo");
    // Equal counts are required first, as the loop indexes the table by the log line's number.
    ASSERT_EQ(demo.size(), std::size(kTour));
    for (size_t i = 0; i < demo.size(); ++i) {
        EXPECT_THAT(demo[i], testing::HasSubstr(std::string(": ") + kTour[i].begins)) << i;
        EXPECT_THAT(demo[i], testing::HasSubstr(kTour[i].shows)) << i;
        EXPECT_THAT(demo[i], testing::Not(testing::HasSubstr("2580")));  // the password is never logged
    }
    // Errors count whatever their tag, not just in the demo's own lines.
    for (const auto& line : log.Lines()) {
        EXPECT_NE(line.level, engine::log::Level::Error) << "[" << line.tag << "] " << line.text;
    }
}

TEST_F(DeveloperDemoTest, WithoutAPasswordTheTourEndsAtTheKeypad) {
    engine::log::Capture log;
    EXPECT_EQ(Run(), 0);
    const auto demo = log.Texts("demo");
    // back() on an empty list is undefined, so this must stop the test first.
    ASSERT_FALSE(demo.empty());
    EXPECT_THAT(demo.back(), testing::HasSubstr("the tour ends at the keypad [keypad shown"));
}

}  // namespace
