/*
 * Checks the developer pages inside a running engine: the hold button, the console window, the
 * device readout, the home page with its list of views, and the password hash with its settings
 * file. Each fixture builds a small scene from JSON, steps the engine by hand and reads back
 * labels, active flags, the time scale or the log. Objects that act on being enabled start
 * inactive, so a test can prepare the surroundings and then choose the moment. The hash tests need
 * no scene, apart from those that load a bad settings file.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/events/events.h"
#include "devtools/editors/debug_window.h"
#include "devtools/editors/editor_button.h"
#include "devtools/editors/editor_home.h"
#include "devtools/editors/editor_login_settings.h"
#include "devtools/editors/editor_profiler.h"
#include "devtools_fixture.h"
#include "flow/managers/game_manager.h"

using Game::Scripts::UI::Editors::EditorButton;
using Game::Scripts::UI::Editors::EditorHome;
using Game::Scripts::UI::Editors::EditorLoginSettings;
using Game::Scripts::UI::Editors::EditorProfiler;
using Game::Scripts::UI::Editors::PasswordHash;
using VantorGame::Managers::GameManager;
using namespace devtools_testing;

namespace {

using sinkhole::test::Counter;
using VantorGame::EventBroadcastSystem::Events::GameEvent;

// A hold button of 0.25 s over the middle of the screen; frames of 1/16 s, so
// four frames are exactly the hold time.
class HoldButtonTest : public DevtoolsTest {
protected:
    // A sixteenth is exact in binary, so four frames add up to 0.25 with no rounding. With a step
    // such as 0.02 the test at the exact limit could go either way.
    static constexpr float kFrame = 0.0625f;
    void SetUp() override {
        // Written before the scene starts, because the button in the scene refers to this event.
        env.Write("Events/Held", R"({"type": "GameEvent"})");
        StartScene("", R"({"name": "Hold", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
            {"type": "Image"}, {"type": "EditorButton", "seconds": 0.25, "onPressedOverSeconds": "Events/Held"}]})");
        held = *env.Get().GetAssets().Load<GameEvent>("Events/Held");
        // The test listens on the event asset itself, so it counts what the button raises through
        // its data reference.
        held->RegisterListener(&counter);
        Step();
    }
    // The counter belongs to this class and is destroyed before the inherited engine, so the event
    // must let go of it first.
    void TearDown() override { held->UnregisterListener(&counter); }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) env.Get().Step(kFrame);
    }
    void Press(engine::PointerPhase phase) {
        // (360, 640) is half of the canvas's 720 x 1280 reference size. The step that follows lets
        // the engine handle the input, so each press costs one frame.
        env.Get().GetUi().InjectPointer({7, {360, 640}, phase});
        Step();
    }
    EditorButton& Button() { return Get<EditorButton>("Canvas/Hold"); }

    GameEvent* held = nullptr;
    Counter counter;
};

TEST_F(HoldButtonTest, AHoldOfExactlyTheTimeRaisesNothingAndTheFirstFramePastItRaisesOnce) {
    Press(engine::PointerPhase::Began);  // the press's own frame counts: 1/16 s
    ASSERT_TRUE(Button().IsPressing());
    // One frame from Press and three here make 4 * 0.0625 = 0.25. Nothing is raised yet, so the
    // limit must be passed and not just reached.
    Step(3);  // exactly 0.25 s
    EXPECT_EQ(counter.count, 0);
    // The fifth frame brings the hold to 0.3125 s.
    Step();
    EXPECT_EQ(counter.count, 1);
    Step(20);  // still held: once per hold
    EXPECT_EQ(counter.count, 1);
    Press(engine::PointerPhase::Ended);
    EXPECT_FALSE(Button().IsPressing());
}

TEST_F(HoldButtonTest, AnEarlyReleaseRaisesNothingAndTheNextPressStartsFromZero) {
    Press(engine::PointerPhase::Began);
    // The first hold lasts three frames, 0.1875 s. If that time were kept, the second hold would
    // pass 0.25 s in its second frame.
    Step(2);
    Press(engine::PointerPhase::Ended);
    Step(10);
    Press(engine::PointerPhase::Began);
    Step(3);
    EXPECT_EQ(counter.count, 0);
    Step();
    EXPECT_EQ(counter.count, 1);
}

TEST_F(HoldButtonTest, NeverFiresWhileTheGameIsPaused) {
    // The hold is measured in game time, which stands still at scale 0, so 100 frames add nothing.
    // The press itself is still noticed.
    env.Get().GetClock().SetTimeScale(0);
    Press(engine::PointerPhase::Began);
    Step(100);
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(Button().IsPressing());
}

TEST_F(DevtoolsTest, DebugWindowOpensTheConsoleWheneverItIsEnabled) {
    StartScene(R"({"name": "Log", "active": false, "components": [{"type": "DebugWindow"}]})");
    Frames();
    engine::DebugConsole& console = env.Get().GetPlatform().Console();
    EXPECT_FALSE(console.IsShown());
    Object("Log").SetActive(true);
    EXPECT_TRUE(console.IsShown());
    // The console is hidden by hand first, so the last check proves that enabling opens it again
    // and not just the first time.
    console.Hide();
    Object("Log").SetActive(false);
    Object("Log").SetActive(true);
    EXPECT_TRUE(console.IsShown());
}

// The device page over a device that answers what the test sets.
class ProfilerTest : public DevtoolsTest {
protected:
    // The page reads the device when it is enabled, so its object starts inactive and is switched
    // on last, once the fake device is filled in.
    void SetUp() override {
        StartScene(R"({"name": "Device", "active": false, "components": [{"type": "EditorProfiler",
            "deviceModelText": "Canvas/Model", "deviceTypeText": "Canvas/Type", "deviceNameText": "Canvas/Name",
            "graphicsMemorySizeText": "Canvas/Memory", "currentSceneText": "Canvas/Scene", "fpsText": "Canvas/Fps"}]})",
                   Label("Model") + ", " + Label("Type") + ", " + Label("Name") + ", " + Label("Memory") + ", " +
                       Label("Scene") + ", " + Label("Fps"));
        // Made after the engine's own, so it is the current device.
        device = std::make_unique<engine::FixedDeviceInfo>();
        device->model = "Pocket 7";
        device->type = engine::DeviceType::Handheld;
        device->name = "Ana's phone";
        device->graphicsMemoryMB = 3072;
        Object("Device").SetActive(true);
    }
    // Drops the fake device while the engine is still there.
    void TearDown() override { device.reset(); }
    std::unique_ptr<engine::FixedDeviceInfo> device;
};

TEST_F(ProfilerTest, ShowsTheDeviceAndTheActiveSceneWhenOpened) {
    EXPECT_EQ(TextOf("Canvas/Model"), "Pocket 7");
    // The device type is shown by its enumerator's name.
    EXPECT_EQ(TextOf("Canvas/Type"), "Handheld");
    EXPECT_EQ(TextOf("Canvas/Name"), "Ana's phone");
    // Megabytes as a bare number, without a unit.
    EXPECT_EQ(TextOf("Canvas/Memory"), "3072");
    EXPECT_EQ(TextOf("Canvas/Scene"), "T");
}

TEST_F(ProfilerTest, TheFrameRateIsFramesOverGameTimeRoundedUpAndRisesWhilePaused) {
    Frames(30);
    const auto& clock = env.Get().GetClock();
    // A 32-bit float, as the readout keeps it, rounded up.
    const float fps = static_cast<float>(static_cast<double>(clock.FrameCount()) / clock.Time());
    // The expected text is worked out from the clock, not fixed at 50 for 0.02 s frames, because
    // frames run during start-up count as well.
    EXPECT_EQ(TextOf("Canvas/Fps"), std::to_string(static_cast<int>(std::ceil(fps))));
    const float before = Get<EditorProfiler>("Device").Fps();
    env.Get().GetClock().SetTimeScale(0);
    Frames(30);
    // The paused frames raise the frame count while game time stays put. Thirty more on top of
    // thirty would double the rate; the factor 1.5 leaves room for other frames.
    EXPECT_GT(Get<EditorProfiler>("Device").Fps(), before * 1.5f);
}

TEST_F(ProfilerTest, BeforeAnyGameTimeTheReadoutWaitsInsteadOfDividingByZero) {
    // Frames are now counted against a game time of 0. The label must stay empty until there is
    // something to divide by.
    env.Get().GetClock().SetTimeScale(0);
    Frames(3);
    EXPECT_EQ(TextOf("Canvas/Fps"), "");
}

// Three pages under a home area that starts inactive.
class HomeTest : public DevtoolsTest {
protected:
    void SetUp() override {
        // A starts inactive while B and C start active, the reverse of what opening must show. A
        // home page that left its views alone would fail.
        StartScene(R"({"name": "GameManager", "components": [{"type": "GameManager"}]},
            {"name": "Home", "active": false, "components": [{"type": "EditorHome", "views": [
                {"viewName": "Settings", "view": "Home/A"}, {"viewName": "Camera", "view": "Home/B"},
                {"viewName": "Device", "view": "Home/C"}]}],
             "children": [{"name": "A", "active": false}, {"name": "B"}, {"name": "C"}]})");
        Frames();
    }
    std::string Shown() {
        std::string out;
        // Index 5 is the letter after "Home/", so the result lists the active pages, for example
        // "BC". ActiveSelf reads each page's own flag, whatever the state of Home.
        for (const char* p : {"Home/A", "Home/B", "Home/C"})
            if (Object(p).ActiveSelf()) out += p[5];
        return out;
    }
    float TimeScale() { return env.Get().GetClock().TimeScale(); }
};

TEST_F(HomeTest, OpensOnTheFirstPageAndPausesUntilItCloses) {
    Object("Home").SetActive(true);
    EXPECT_EQ(Shown(), "A");
    EXPECT_EQ(TimeScale(), 0);
    // Pages are numbered from 0, so 2 is the third view, C.
    Get<EditorHome>("Home").OnPageChange(2);
    EXPECT_EQ(Shown(), "C");
    Object("Home").SetActive(false);
    EXPECT_EQ(TimeScale(), 1);
    // Opening again goes back to the first page and does not remember C.
    Object("Home").SetActive(true);
    EXPECT_EQ(Shown(), "A");
}

TEST_F(HomeTest, APageOutsideTheListIsReportedAndNothingChanges) {
    Object("Home").SetActive(true);
    // Captured after opening, so the single entry counted below comes from the bad page number.
    engine::log::Capture log;
    // Three views have the numbers 0 to 2, so 3 is the first one outside.
    Get<EditorHome>("Home").OnPageChange(3);
    EXPECT_EQ(Shown(), "A");
    EXPECT_EQ(log.Texts("devtools").size(), 1u);
}

TEST(PasswordHashTest, VerifiesThePasswordOnlyAndSaltsEveryHash) {
    const PasswordHash hash = PasswordHash::Of("4071", true);
    EXPECT_TRUE(PasswordHash::IsEncoded(hash.encoded));
    EXPECT_EQ(hash.encoded.find("4071"), std::string::npos);
    EXPECT_TRUE(hash.Verify("4071"));
    // Covers nothing typed, one digit short, one too many, a wrong last digit and the same digits
    // in another order.
    for (const char* wrong : {"", "407", "40710", "4072", "0714"}) EXPECT_FALSE(hash.Verify(wrong)) << wrong;
    // Hashing the same password again must give other text, because each hash has its own salt.
    EXPECT_NE(PasswordHash::Of("4071", true).encoded, hash.encoded);
    // The hash of an empty password accepts the empty string, while a PasswordHash that was never
    // set refuses it.
    EXPECT_TRUE(PasswordHash::Of("", true).Verify(""));
    EXPECT_FALSE(PasswordHash{}.Verify(""));  // no hash opens nothing
}

TEST_F(DevtoolsTest, TheShippedLoginSettingsHoldAHashThatTheLibraryAccepts) {
    // Read from the real data folder, as the game does.
    // ctest says where the data is; run by hand, the program starts in the source tree.
    const char* data = std::getenv("SINKHOLE_DATA");
    std::ifstream in(std::filesystem::path(data ? data : "data") / "EditorLoginSettings.json");
    ASSERT_TRUE(in);
    // Broken JSON or a missing field throws here, which fails the test as well.
    const auto json = nlohmann::json::parse(in);
    EXPECT_TRUE(PasswordHash::IsEncoded(json.at("passwordHash").get<std::string>()));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The message need only be a part of the logged error.
struct BadHash {
    const char* name;
    const char* file;
    const char* message;
};
// The engine fixture is not a parameterised one, so the parameter comes in through
// WithParamInterface.
class BadLoginSettingsTest : public DevtoolsTest, public testing::WithParamInterface<BadHash> {};

TEST_P(BadLoginSettingsTest, AreRefusedWithoutRepeatingWhatWasWritten) {
    // The file must exist before the load below, and the log is captured after start-up, so only
    // errors from that load are counted.
    env.Write("EditorLoginSettings", GetParam().file);
    StartScene("");
    engine::log::Capture log;
    EXPECT_FALSE(env.Get().GetAssets().Load<EditorLoginSettings>("EditorLoginSettings").Ok());
    const auto errors = log.Texts("assets");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], testing::HasSubstr(GetParam().message));
    // A password written in plain text must not end up in the log, whether it was given as a
    // string or as a number.
    EXPECT_THAT(errors[0], testing::Not(testing::HasSubstr("4071")));
}
INSTANTIATE_TEST_SUITE_P(
    Files, BadLoginSettingsTest,
    testing::Values(BadHash{"Plain", R"({"type": "EditorLoginSettings", "passwordHash": "4071"})",
                            "/passwordHash: expected a password hash as tools/set_developer_password.py writes it"},
                    BadHash{"Number", R"({"type": "EditorLoginSettings", "passwordHash": 4071})",
                            "/passwordHash: expected a password hash"},
                    BadHash{"Missing", R"({"type": "EditorLoginSettings"})", "passwordHash"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
