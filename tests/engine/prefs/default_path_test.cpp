// Where a game keeps its preferences when it does not choose itself.
#include <cstdlib>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/base.h"
#include "engine/prefs/prefs.h"

namespace engine {
namespace {

using ::testing::HasSubstr;

// Sets the two variables the lookup reads for one test and puts them back after.
class DefaultPrefsPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : kNames) {
            // The text is copied into a string because the pointer from getenv may stop being
            // valid once the variable is set again.
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to "", so that TearDown can
            // restore either state exactly.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        // saved_ runs parallel to kNames, so the index pairs each name with its own old value.
        // TearDown also runs after a failed assertion, which keeps one test's environment out of
        // the next.
        for (std::size_t i = 0; i < std::size(kNames); ++i) Set(kNames[i], saved_[i]);
    }
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

  private:
    static constexpr const char* kNames[] = {"XDG_DATA_HOME", "HOME"};
    std::vector<std::optional<std::string>> saved_;
};

// For both variables nullopt means unset, while "" means set but empty; the cases expect an empty
// XDG_DATA_HOME to be passed over like an unset one.
struct Environment {
    const char* name;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Environment& e, std::ostream* os) {
    *os << e.name;
}

class DefaultPrefsPathCases : public DefaultPrefsPathTest,
                              public ::testing::WithParamInterface<Environment> {};

TEST_P(DefaultPrefsPathCases, PicksThePerUserDataFolder) {
    const Environment& e = GetParam();
    Set("XDG_DATA_HOME", e.xdgDataHome);
    Set("HOME", e.home);
    log::Capture capture;
    EXPECT_EQ(DefaultPrefsPath("MyGame"), std::filesystem::path(e.expected));
    // Falling back from XDG_DATA_HOME to HOME is an ordinary choice, so even the empty and
    // relative cases must log nothing.
    EXPECT_TRUE(capture.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultPrefsPathCases,
    ::testing::Values(
        Environment{"XdgDataHome", "/data/home", "/home/ana", "/data/home/MyGame/prefs.json"},
        Environment{"HomeOnly", std::nullopt, "/home/ana", "/home/ana/.local/share/MyGame/prefs.json"},
        Environment{"EmptyXdgDataHome", "", "/home/ana", "/home/ana/.local/share/MyGame/prefs.json"},
        // A relative value would put the file wherever the game was started from.
        Environment{"RelativeXdgDataHome", "data", "/home/ana", "/home/ana/.local/share/MyGame/prefs.json"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(DefaultPrefsPathTest, WithoutEitherVariableFallsBackToTheTemporaryFolderWithAWarning) {
    Set("XDG_DATA_HOME", std::nullopt);
    // HOME is set here, but a relative path counts as no home at all, so the lookup must reach its
    // last resort.
    Set("HOME", "relative/home");
    log::Capture capture;
    const auto path = DefaultPrefsPath("MyGame");
    EXPECT_EQ(path, std::filesystem::temp_directory_path() / "MyGame" / "prefs.json");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].level, log::Level::Warning);
    EXPECT_EQ(capture.Lines()[0].tag, "prefs");
    EXPECT_THAT(capture.Lines()[0].text, HasSubstr(path.string()));
}

}  // namespace
}  // namespace engine
