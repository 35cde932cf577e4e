/*
 * Runs the whole game headless inside the test process and judges each run by its exit code, its
 * captured output and log lines, and what it leaves in the preferences file. The fixture lays out
 * a minimal data folder in a scratch directory; the table-driven tests break one thing in the data
 * and expect exit code 2 with exactly one error line. Other tests play the repository's own data
 * and look for the milestones of play. Those about saved progress make two runs on one preferences
 * file and read or change it in between.
 */
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "app/game.h"
#include "app/game_process.h"
#include "engine/base/base.h"
#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "support/scratch.h"

namespace {

// Gives each test a scratch folder of its own for data and preferences, so nothing one test saves
// reaches another. A test overwrites single files with Write before it starts the game.
class GameRunTest : public testing::Test {
protected:
    // The least data a run starts on: a project whose one scene is empty, an event for listeners
    // to name, and the settings. A case that then breaks one file can expect its single error to
    // come from there.
    GameRunTest() {
        sinkhole::test::LinkShippedFonts(dir / "data");
        Write("project", R"({"scenes": ["Main"]})");
        Write("Main", R"({"scene": []})");
        Write("Events/Ping", R"({"type": "GameEvent"})");
        Write("GameSettings", R"({"type": "GameSettings"})");
    }

    void Write(const std::string& path, const std::string& text) {
        sinkhole::test::WriteDataFile(dir / "data", path, text);
    }
    std::vector<std::string> Args(const std::vector<std::string>& extra) const {
        std::vector<std::string> args{"--headless", "--data", (dir / "data").string(),
                                      "--prefs", (dir / "prefs.json").string(), "--seed", "7"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // Leaves standard output alone, for tests that capture it themselves: googletest allows one
    // capture of it at a time, so these must not go through RunQuietly.
    int Run(const std::vector<std::string>& extra) { return sinkhole::test::RunInProcess(Args(extra)); }

    // Every error line of a run, whatever its tag.
    static std::vector<std::string> Errors(const engine::log::Capture& log) {
        std::vector<std::string> out;
        for (const auto& line : log.Lines()) {
            if (line.level == engine::log::Level::Error) out.push_back("[" + line.tag + "] " + line.text);
        }
        return out;
    }
    // Runs ten frames quietly and returns the exit code.
    int RunQuietly(const std::vector<std::string>& extra = {"--frames", "10"}) {
        // Arguments passed in replace the default as a whole, so a caller with its own list must
        // also say how long to run.
        return sinkhole::test::RunInProcessQuietly(Args(extra));
    }

    sinkhole::test::ScratchDir scratch{"game"};
    const std::filesystem::path& dir = scratch.Path();
};

// The mining demo's pilot steers the character over the repository's areas: the
// hole follows it, the blocks it cuts fall, the cleared area's pad takes it on to
// the next area, and the index saved at the change is there at the next launch.
TEST_F(GameRunTest, MiningDemoClearsAreasAndSavesTheAreaIndex) {
    const auto prefs = (dir / "prefs.json").string();
    // Takes no --data, so these runs play the repository's areas and not the fixture's small
    // folder. Both share prefs, which carries the area index from one to the other.
    auto run = [&](const char* seconds) {
        return sinkhole::test::RunInProcessQuietly(
            {"--headless", "--scene", "MiningDemo", "--seconds", seconds, "--seed", "1", "--prefs", prefs});
    };
    {
        engine::log::Capture log;
        ASSERT_EQ(run("40"), 0);
        EXPECT_TRUE(log.Contains("area Levels/0 is current (area index 0)"));
        EXPECT_TRUE(log.Contains("area 'Area0' is cleared: its pad is shown"));
        EXPECT_TRUE(log.Contains("on to the next area: saved area index 1"));
        EXPECT_TRUE(
            log.Contains("area Levels/1 is current (area index 1), area Levels/2 is prepared behind it"));
        // The hole is where the character is (a frame behind it at most).
        int near = 0;
        for (const std::string& line : log.Texts("autoplay")) {
            float px, pz, hx, hz;
            // Starred fields are read but not counted, so 4 means that px, pz, hx and hz were all
            // filled. Other autoplay lines give less and are skipped before the distance is
            // computed from unset values.
            if (std::sscanf(line.c_str(), "%*f s: player at (%f, %f), hole of %*s at (%f, %f)", &px, &pz, &hx,
                            &hz) == 4 &&
                std::hypot(px - hx, pz - hz) < 0.25f)
                ++near;
        }
        // A minimum rather than a check on each line, as the hole may trail; it also fails when no
        // line matches the format at all.
        EXPECT_GE(near, 20);
    }
    // The default of -1 tells a missing key from a saved index 0.
    const int saved = engine::Prefs::Open(prefs).GetInt("GroundControllerunit", -1);
    ASSERT_GE(saved, 1);
    engine::log::Capture again;
    ASSERT_EQ(run("1"), 0);
    EXPECT_TRUE(again.Contains(fmt::format("area Levels/{} is current (area index {})", saved, saved)));
}

// Ten seconds in 600 frames make a frame 1/60 s, and waits end on a whole frame: the one-second
// wait is seen at 61/60 = 1.017, and the Announce call comes at 121/60 = 2.017.
TEST_F(GameRunTest, DemoSceneOfTheRepositoryRunsTenSecondsInSixHundredFrames) {
    engine::log::Capture log;
    std::string out;
    EXPECT_EQ(sinkhole::test::RunInProcessQuietly(
                  {"--headless", "--scene", "EngineDemo", "--seconds", "10", "--prefs", (dir / "prefs.json").string()},
                  &out),
              0);
    EXPECT_THAT(out, testing::HasSubstr("sinkhole: 600 frames, 10.000 game seconds"));
    const auto demo = log.Texts("demo");
    EXPECT_THAT(demo, testing::Contains("Ticker: routine waited 1 s, now 1.017"));
    EXPECT_THAT(demo, testing::Contains("Responder: event response OnFinished ran at 3.533"));
    EXPECT_THAT(demo, testing::Contains("Ticker: scheduled call Announce at 2.017"));
}

struct BadScene {
    // Becomes the test's name through the lambda at the end of the table, so it must be unique
    // there and made of letters, digits or underscores.
    const char* name;
    const char* scene;
    // The text after the tag and the file's path, which the test puts in front; it is compared
    // whole.
    const char* message;
};

class BadSceneTest : public GameRunTest, public testing::WithParamInterface<BadScene> {};

TEST_P(BadSceneTest, StopsWithOneMessageAndExitCodeTwo) {
    Write("Main", GetParam().scene);
    engine::log::Capture log;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run({"--frames", "10"}), 2);
    testing::internal::GetCapturedStdout();
    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0], "[assets] " + (dir / "data" / "Main.json").string() + ": " + GetParam().message);
}

// Each case holds one mistake. The path in a message counts from 0, so /scene/0/components/1 is
// the second component of the first object. The column given for the oversized number is that of
// its last character: 1e400 fills columns 42 to 46.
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
            "'OnFinshed'"},
        BadScene{"DuplicateTypeKey",
                 R"({"scene": [{"name": "A", "components": [{"type": "Ticker", "type": "Responder"}]}]})",
                 "/scene/0/components/0: the key \"type\" appears twice"},
        BadScene{"NumberBeyondADouble", R"({"scene": [{"name": "A", "position": [0, 1e400, 0]}]})",
                 "/scene/0/position/1: a number beyond the range of ±1.79769e+308 (line 1, column 46)"},
        BadScene{
            "NulInAnAssetPath",
            R"({"scene": [{"name": "A", "components": [{"type": "GameEventListener", "gameEvent": "Events/Ping\u0000"}]}]})",
            "/scene/0/components/0/gameEvent (object 'A'): cannot use asset 'Events/Ping\\u0000': "
            "'Events/Ping\\u0000.json' is not a data path (a path under the data folder, without \"..\" or "
            "NUL "
            "characters)"},
        BadScene{"NegativeFieldOfView",
                 R"({"scene": [{"name": "A", "components": [{"type": "Camera", "fieldOfView": -5}]}]})",
                 "/scene/0/components/0/fieldOfView (object 'A'): expected a number in [1, 179], got the "
                 "number -5"},
        BadScene{
            "NegativeWorldTextSize",
            R"({"scene": [{"name": "A", "components": [{"type": "WorldText", "size": -2}]}]})",
            "/scene/0/components/0/size (object 'A'): expected a number in [0, 1000], got the number -2"},
        BadScene{
            "ParticleCountsBeyondTheirRange",
            R"({"scene": [{"name": "A", "components": [{"type": "ParticleSystem", "maxParticles": 10000000}]}]})",
            "/scene/0/components/0/maxParticles (object 'A'): expected a whole number in [0, 10000], got the "
            "number 10000000"},
        BadScene{"NegativeScale", R"({"scene": [{"name": "A", "scale": -1}]})",
                 "/scene/0/scale (object 'A'): expected a number in [0, 10000], got the number -1"}),
    [](const testing::TestParamInfo<BadScene>& p) { return std::string(p.param.name); });

// project.json is data: whatever is wrong with it stops the run at start with
// exit code 2 and one line naming the file and the place.
struct BadProjectFile {
    const char* name;
    const char* project;  // nullptr: no project.json at all
    const char* message;  // after "[assets] <data>/project.json: "
};

class BadProjectFileTest : public GameRunTest, public testing::WithParamInterface<BadProjectFile> {};

TEST_P(BadProjectFileTest, StopsAtStartWithOneMessageAndExitCodeTwo) {
    const auto file = dir / "data" / "project.json";
    // Removed first, so that a null project leaves no file at all; the other cases write theirs
    // afresh.
    std::filesystem::remove(file);
    if (GetParam().project) Write("project", GetParam().project);
    engine::log::Capture log;
    EXPECT_EQ(RunQuietly(), 2);
    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    std::string expected = GetParam().message;
    // The scratch folder's path is known only at run time, so a message that has to name it
    // carries a placeholder of six characters. Messages without one stay as they are.
    if (const auto at = expected.find("%DATA%"); at != std::string::npos) {
        expected.replace(at, 6, (dir / "data").string());
    }
    EXPECT_EQ(errors[0], "[assets] " + file.string() + ": " + expected);
    EXPECT_FALSE(log.Contains("loaded scene"));
}

// Some cases sit right at a limit. The layers run from 0 to 32, which is 33 names, one too many.
// The truncated text is 18 characters long, so the error stands at column 19. The scene path with
// .. leads back to the Main.json that exists, which shows it is refused for its form and not for a
// missing file. The scene Later is never opened, yet its absence is found at start.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadProjectFileTest,
    testing::Values(
        BadProjectFile{"Missing", nullptr, "no such data file"},
        BadProjectFile{
            "Empty", "",
            "not valid JSON: line 1, column 1: syntax error while parsing value - unexpected end of "
            "input; expected '[', '{', or a literal"},
        BadProjectFile{
            "Truncated", R"({"scenes": ["Main")",
            "not valid JSON: line 1, column 19: syntax error while parsing array - unexpected end of "
            "input; expected ']'"},
        BadProjectFile{"NotAnObject", R"(["Main"])",
                       "/: expected an object with \"tags\", \"layers\" and \"scenes\""},
        BadProjectFile{"UnknownKey", R"({"scenes": ["Main"], "scene": []})",
                       "/scene: unknown key (expected tags, layers, scenes or physics)"},
        BadProjectFile{"BadTag", R"({"tags": [7], "scenes": ["Main"]})", "/tags/0: expected a name"},
        BadProjectFile{"TooManyLayers",
                       R"({"layers": [)"
                       R"("0","1","2","3","4","5","6","7","8","9","10","11","12","13","14","15",)"
                       R"("16","17","18","19","20","21","22","23","24","25","26","27","28","29",)"
                       R"("30","31","32"], "scenes": ["Main"]})",
                       "/layers: expected a list of at most 32 names"},
        BadProjectFile{"NumberBeyondADouble",
                       R"({"scenes": ["Main"], "physics": {"gravity": [0, -1e400, 0]}})",
                       "/physics/gravity/1: a number beyond the range of ±1.79769e+308 (line 1, column 54)"},
        BadProjectFile{"DuplicateScenes", R"({"scenes": ["Main"], "scenes": ["Other"]})",
                       "/: the key \"scenes\" appears twice"},
        BadProjectFile{"SceneNeverOpenedIsMissing", R"({"scenes": ["Main", "Later"]})",
                       "/scenes/1: no such data file %DATA%/Later.json"},
        BadProjectFile{
            "SceneOutsideTheDataFolder", R"({"scenes": ["../data/Main"]})",
            "/scenes/0: '../data/Main.json' is not a data path (a path under the data folder, without "
            "\"..\" or NUL characters)"},
        BadProjectFile{"EmptyBuildList", R"({"scenes": []})", "/scenes: the build list names no scene"}),
    [](const testing::TestParamInfo<BadProjectFile>& p) { return std::string(p.param.name); });

// Fonts and pictures are data too: the shipped font missing, cut short or
// garbage, or a text or an image naming a broken file, stops the run at start
// with exit code 2 and one line naming the file and what is wrong with it.
struct Shipped {
    std::string font;  // the shipped font's bytes
    std::string png;   // a small valid PNG
};

struct BrokenFileRun {
    const char* name;
    const char* scene;  // the Main scene
    const char* file;   // written broken, under data/
    // Its bytes, made from good ones; nullptr: the file is absent.
    std::string (*make)(const Shipped&);
    const char* message;  // part of the one error line, %DATA% standing for the data folder
};

class BrokenFileRunTest : public GameRunTest, public testing::WithParamInterface<BrokenFileRun> {
protected:
    // Collects good bytes for the cases to damage: the font is read from the shipped data, and the
    // picture is made here, written as a PNG into the scratch folder and read back.
    static Shipped Files(const std::filesystem::path& scratch) {
        const char* data = std::getenv("SINKHOLE_DATA") ? std::getenv("SINKHOLE_DATA") : "data";
        Shipped out;
        out.font = sinkhole::test::ReadText(std::filesystem::path(data) / engine::Font::kDefaultPath);
        // Four bytes a pixel: 4 x 4 x 4 = 64 bytes, all 200.
        const engine::Bitmap picture{4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 200)};
        if (auto written = picture.WritePng(scratch / "good.png"); !written) ADD_FAILURE() << written.Error();
        out.png = sinkhole::test::ReadText(scratch / "good.png");
        return out;
    }
};

TEST_P(BrokenFileRunTest, StopsAtStartWithOneMessageAndExitCodeTwo) {
    const Shipped shipped = Files(dir);
    ASSERT_FALSE(shipped.font.empty());
    ASSERT_FALSE(shipped.png.empty());
    const std::string_view file = GetParam().file;
    // Removes the link itself and leaves the shipped folder in place. Without this step the broken
    // font would be written through the link, over the shipped one.
    if (file.starts_with("fonts/")) std::filesystem::remove(dir / "data" / "fonts");  // the link to the shipped ones
    // A null make leaves the path without a file: the fonts folder has just been unlinked, and the
    // fixture never made an icons folder.
    if (GetParam().make) sinkhole::test::WriteText(dir / "data" / file, GetParam().make(shipped));
    Write("Main", GetParam().scene);
    engine::log::Capture log;
    EXPECT_EQ(RunQuietly(), 2);
    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    std::string expected = GetParam().message;
    // Every message of this table must contain %DATA%: find would otherwise give npos, on which
    // replace throws.
    expected.replace(expected.find("%DATA%"), 6, (dir / "data").string());
    EXPECT_THAT(errors[0], testing::HasSubstr(expected));
    // Without the shipped font nothing is loaded at all.
    if (file.starts_with("fonts/")) {
        EXPECT_FALSE(log.Contains("loaded scene"));
    }
}

// A PNG whose header promises `side` x `side` pixels.
std::string PngOfSide(std::string png, std::uint32_t side) {
    // A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte name of its header
    // chunk, so the width is at byte 16 and the height at byte 20. The string must hold at least
    // 24 bytes.
    for (int at : {16, 20}) {
        // Big-endian, highest byte first: 5000 is 0x1388, so the four bytes become 00 00 13 88.
        // The rest of the file, pixels and checksums included, stays that of the small picture.
        for (int i = 0; i < 4; ++i) png[static_cast<size_t>(at + i)] = static_cast<char>(side >> (24 - 8 * i));
    }
    return png;
}

// The shipped font cases use an empty scene, which shows that the font is needed even when nothing
// draws text. Garbage is asked for at the good file's size, so length alone does not give it away.
// A side of 5000 passes the limit of 4096 while the file itself stays tiny.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFileRunTest,
    testing::Values(
        BrokenFileRun{"ShippedFontMissing", R"({"scene": []})", "fonts/DejaVuSans.ttf", nullptr,
                      "[render] cannot read font %DATA%/fonts/DejaVuSans.ttf: no such file"},
        BrokenFileRun{"ShippedFontCutShort", R"({"scene": []})", "fonts/DejaVuSans.ttf",
                      [](const Shipped& s) { return s.font.substr(0, 400000); },
                      "[render] cannot read font %DATA%/fonts/DejaVuSans.ttf: the file is cut short"},
        BrokenFileRun{"ShippedFontOfGarbage", R"({"scene": []})", "fonts/DejaVuSans.ttf",
                      [](const Shipped& s) { return sinkhole::test::GarbageBytes(s.font.size()); },
                      "[render] cannot read font %DATA%/fonts/DejaVuSans.ttf: not a font FreeType can read"},
        BrokenFileRun{"TextFontCutShort",
                      R"({"scene": [{"name": "Label", "components": [{"type": "Text", "font": "broken/Cut.ttf"}]}]})",
                      "broken/Cut.ttf", [](const Shipped& s) { return s.font.substr(0, 1000); },
                      "/font (object 'Label'): cannot read font %DATA%/broken/Cut.ttf: the file is cut short"},
        BrokenFileRun{"WorldTextFontOfGarbage",
                      R"({"scene": [{"name": "Sign", "components": [{"type": "WorldText", "font": "broken/Bad.ttf"}]}]})",
                      "broken/Bad.ttf", [](const Shipped& s) { return sinkhole::test::GarbageBytes(s.font.size()); },
                      "/font (object 'Sign'): cannot read font %DATA%/broken/Bad.ttf: not a font FreeType can read"},
        BrokenFileRun{"ImageTextureMissing",
                      R"({"scene": [{"name": "Icon", "components": [{"type": "Image", "texture": "icons/None.png"}]}]})",
                      "icons/None.png", nullptr,
                      "/texture (object 'Icon'): cannot read %DATA%/icons/None.png: no such file"},
        BrokenFileRun{"ImageTextureCutShort",
                      R"({"scene": [{"name": "Icon", "components": [{"type": "Image", "texture": "icons/Cut.png"}]}]})",
                      "icons/Cut.png", [](const Shipped& s) { return s.png.substr(0, s.png.size() / 2); },
                      "/texture (object 'Icon'): cannot read %DATA%/icons/Cut.png: not a PNG image that can be decoded"},
        BrokenFileRun{"ImageTextureOfGarbage",
                      R"({"scene": [{"name": "Icon", "components": [{"type": "Image", "texture": "Bad.png"}]}]})",
                      "Bad.png", [](const Shipped& s) { return sinkhole::test::GarbageBytes(s.png.size()); },
                      "/texture (object 'Icon'): cannot read %DATA%/Bad.png: not a PNG image that can be decoded"},
        BrokenFileRun{"ImageTextureTooLarge",
                      R"({"scene": [{"name": "Icon", "components": [{"type": "Image", "texture": "icons/Huge.png"}]}]})",
                      "icons/Huge.png", [](const Shipped& s) { return PngOfSide(s.png, 5000); },
                      "/texture (object 'Icon'): cannot read %DATA%/icons/Huge.png: 5000x5000 pixels, more than 4096 "
                      "along a side"}),
    [](const testing::TestParamInfo<BrokenFileRun>& p) { return std::string(p.param.name); });

// Each round opens an object and a list, two levels, on top of the two of the scene itself: round
// 127 reaches 2 + 2 x 127 = 256 and round 128 goes over. Nothing is ever closed, yet the error is
// about depth, so reading stops at the limit and not at the end of the text. A reader that
// recursed would have to go 200,002 levels down.
TEST_F(GameRunTest, ChildrenNestedFarTooDeepAreRefusedNotRecursedInto) {
    std::string scene = R"({"scene": [)";
    for (int i = 0; i < 100000; ++i) scene += R"({"children": [)";
    Write("Main", scene);
    engine::log::Capture log;
    EXPECT_EQ(RunQuietly(), 2);
    EXPECT_EQ(Errors(log), std::vector<std::string>{"[assets] " + (dir / "data" / "Main.json").string() +
                                                    ": lists and objects nested deeper than 256 levels"});
}

TEST_F(GameRunTest, ANamedPipeInPlaceOfTheSceneStopsTheRunAtStart) {
    // mkfifo fails on a name that is taken.
    std::filesystem::remove(dir / "data" / "Main.json");
    ASSERT_EQ(::mkfifo((dir / "data" / "Main.json").c_str(), 0600), 0);
    engine::log::Capture log;
    // Opening a pipe to read waits for a writer, and there is none, so a run that tried would hang
    // here instead of returning 2.
    EXPECT_EQ(RunQuietly(), 2);
    // Reported against project.json, since the files of the build list are examined before a scene
    // is opened.
    EXPECT_EQ(Errors(log), std::vector<std::string>{"[assets] " + (dir / "data" / "project.json").string() +
                                                    ": /scenes/0: " + (dir / "data" / "Main.json").string() +
                                                    " is not a regular file"});
}

TEST_F(GameRunTest, ASceneBeyondTheFileSizeLimitIsRefusedUnread) {
    // Grows the file with zero bytes to 9 MiB, over the limit of 8. Its content is no longer valid
    // JSON either, so the message about size shows that it was judged before the content.
    std::filesystem::resize_file(dir / "data" / "Main.json", 9 * 1024 * 1024);
    engine::log::Capture log;
    EXPECT_EQ(RunQuietly(), 2);
    EXPECT_EQ(Errors(log), std::vector<std::string>{"[assets] " + (dir / "data" / "Main.json").string() +
                                                    ": cannot be read: it is larger than 8 MiB"});
}

// Exit code 1 stands for a bad command line, where bad data gives 2. A time together with a frame
// count, an unknown log level and an unknown scene are refused; asking for help is no error and
// gives 0.
TEST_F(GameRunTest, CommandLineErrorsExitWithOne) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"--seconds", "1", "--frames", "2"}), 1);
    EXPECT_EQ(Run({"--log-level", "loud"}), 1);
    EXPECT_EQ(Run({"--scene", "Nowhere"}), 1);
    EXPECT_EQ(Run({"--help"}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("'loud' is not a log level"));
}

// Scripted taps land where --tap-at says (read off a screenshot: from the
// top-left) and are held as long as --hold says: a tap on a widget is no first
// touch, one beside it is.
TEST_F(GameRunTest, ScriptedTapsLandWhereToldAndAreHeldAsLongAsTold) {
    Write("Events/OnFirstTouch", R"({"type": "GameEvent"})");
    Write("Main", R"({"scene": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "InputManager", "components": [{"type": "InputManager", "onFirstTouch": "Events/OnFirstTouch"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280]}], "children": [
          {"name": "Corner", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
            "pivot": [0, 1], "sizeDelta": [200, 200]}, {"type": "Image"}, {"type": "Button"}]}]}]})");
    auto firstTouches = [&](std::vector<std::string> tap) {
        engine::log::Capture log;
        std::vector<std::string> args{"--frames", "60", "--taps", "0.2"};
        args.insert(args.end(), tap.begin(), tap.end());
        EXPECT_EQ(RunQuietly(args), 0);
        int touches = 0;
        for (const auto& line : log.Lines()) touches += line.text == "first touch";
        // The pair holds its own list, as the capture ends with the lambda.
        return std::pair{touches, log.Lines()};
    };
    // The button is pinned to the top-left corner and measures 200 by 200, so 100,100 lies on it
    // and 100,400 below it. Counted from the bottom, the first would miss the button and be a
    // touch.
    EXPECT_EQ(firstTouches({"--tap-at", "100,100"}).first, 0) << "on the button in the top-left corner";
    EXPECT_EQ(firstTouches({"--tap-at", "100,400"}).first, 1) << "below it";
    const auto [touches, lines] = firstTouches({"--tap-at", "600,1200", "--hold", "0.5"});
    EXPECT_EQ(touches, 1);
    // Only the beginning is matched, so digits after 0.5 may vary with the frame on which the hold
    // ends.
    EXPECT_THAT(lines, testing::Contains(testing::Field(&engine::log::Line::text,
                                                        testing::StartsWith("scripted tap let go after 0.5"))));
}

// The shipped data with one required reference taken out: refused when the
// level catalogue loads, not left to fail at run time while the run exits 0.
struct BrokenShippedData {
    const char* name;
    const char* file;     // under data/, rewritten
    // Must match the file's text to the letter, spacing included, and leave valid JSON when it is
    // gone.
    const char* cut;      // text taken out of it
    const char* message;  // part of the one error line
};

class BrokenShippedDataTest : public GameRunTest, public testing::WithParamInterface<BrokenShippedData> {};

TEST_P(BrokenShippedDataTest, IsRefusedAtLoadWithExitCodeTwo) {
    const char* shipped = std::getenv("SINKHOLE_DATA") ? std::getenv("SINKHOLE_DATA") : "data";
    // Clears what the constructor laid out. Links under it are removed as links, so the shipped
    // fonts remain.
    std::filesystem::remove_all(dir / "data");
    std::filesystem::copy(shipped, dir / "data", std::filesystem::copy_options::recursive);
    const auto file = dir / "data" / GetParam().file;
    std::ifstream in(file);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    const auto at = text.find(GetParam().cut);
    // Stops here when the shipped text has changed, so that the run is not judged on data with
    // nothing taken out.
    ASSERT_NE(at, std::string::npos);
    text.erase(at, std::string_view(GetParam().cut).size());
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the game reads it.
    std::ofstream(file) << text;

    engine::log::Capture log;
    EXPECT_EQ(RunQuietly({"--scene", "Game", "--frames", "5", "--no-taps"}), 2);
    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_THAT(errors[0], testing::HasSubstr(GetParam().message));
}

// The first cut takes its trailing comma along, so the object stays well formed; the second takes
// the names and not the brackets, which leaves an empty list. Both files then parse, and the
// refusal comes from the check of required references.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenShippedDataTest,
    testing::Values(
        BrokenShippedData{
            "LevelTemplateWithoutOnLevelLoad", "LevelTemplates/Level1.json",
            R"("onLevelLoad": "Events/OnLevelLoad",)",
            "LevelTemplates/Level1.json: /template/components/0/levelEvents/onLevelLoad (object 'Level "
            "1'): required reference to GameEvent is not set"},
        BrokenShippedData{
            "LevelCatalogueWithoutTemplates", "LevelSettings.json",
            R"("LevelTemplates/Level1", "LevelTemplates/Level2", "LevelTemplates/Level3")",
            "LevelSettings.json: /allLevelTemplates: required list of reference to Template is empty"}),
    [](const testing::TestParamInfo<BrokenShippedData>& p) { return std::string(p.param.name); });

}  // namespace

namespace {

TEST(GameFlowRunTest, SplashLoadsTheGameAndAScriptedTapStartsTheLevelThenASecondRunResumes) {
    const sinkhole::test::ScratchDir scratch("game-flow");
    const auto prefs = scratch / "prefs.json";
    // Uses the repository's data and one preferences file for both runs, so the second starts from
    // what the first stored and the test changed.
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless", "--seed", "3", "--prefs", prefs.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return sinkhole::test::RunInProcessQuietly(args);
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
        // Moves the saved progress on by hand: index 1 counts from 0 and so names the second
        // template, Level2, and the displayed level is set to 2 to match. The block ends the
        // store's life before the next run opens the same file.
        auto store = engine::Prefs::Open(prefs);
        EXPECT_EQ(store.GetInt("CurrentLevelIndex", -1), 0);
        EXPECT_TRUE(store.SetInt("CurrentLevelIndex", 1));
        EXPECT_TRUE(store.SetInt("DisplayingLevel", 2));
        ASSERT_TRUE(store.Save());
    }
    {
        engine::log::Capture log;
        ASSERT_EQ(run({"--seconds", "2", "--no-taps"}), 0);
        EXPECT_TRUE(
            log.Contains("loaded level index 1 from 'LevelTemplates/Level2' (in order), shown as level 2"));
        EXPECT_FALSE(log.Contains("level 'Level 2' started"));  // no tap, no start
    }
}

}  // namespace

// The blade-ring demo: steps bought on a schedule start the skills, the ring
// wears the blocks down, their texts rise out of the hole and the area clears.
TEST_F(GameRunTest, BladeRingDemoBuysStepsFiresTheSkillsAndClearsAnArea) {
    engine::log::Capture log;
    ASSERT_EQ(sinkhole::test::RunInProcessQuietly({"--headless", "--autoplay", "--scene", "BladeRingDemo", "--seconds",
                                                   "12", "--seed", "1", "--prefs", (dir / "prefs.json").string()}),
              0);
    EXPECT_TRUE(log.Contains("bought step 1 of Drill"));
    EXPECT_TRUE(log.Contains("FlyingDrill spawned"));
    EXPECT_TRUE(log.Contains("Bomb spawned"));
    EXPECT_TRUE(log.Contains("\"+1xp\" rises"));
    EXPECT_TRUE(log.Contains("area 'Area0' is cleared: its pad is shown"));
    // The levels are ordered, so this allows nothing from Warning up, which is stricter than the
    // checks for errors elsewhere.
    for (const auto& line : log.Lines()) EXPECT_LT(line.level, engine::log::Level::Warning) << line.text;
}

// The pilot plays the game from the splash on, through the joystick and taps
// on the buff offer and the advertisements: a couple of minutes of game time
// pass several areas and offers, and the summary line says what it did.
TEST_F(GameRunTest, AutoplayPassesAreasAndOffersAndPrintsItsSummary) {
    engine::log::Capture log;
    std::string out;
    ASSERT_EQ(sinkhole::test::RunInProcessQuietly({"--headless", "--autoplay", "--seconds", "120", "--seed", "3", "--prefs",
                                                   (dir / "prefs.json").string(), "--log-level", "warning"},
                                                  &out),
              0);
    int areas = -1, blocks = -1, offers = -1, steps = -1;
    const auto at = out.find("sinkhole autoplay: ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at,
                          "sinkhole autoplay: areas passed %d, blocks destroyed %d, offers taken %d, steps bought %d",
                          &areas, &blocks, &offers, &steps),
              4)
        << out;
    EXPECT_GE(areas, 3);
    // Every block of the areas passed died (27 + 33 + 54 in the first three).
    EXPECT_GE(blocks, 114);
    // An offer opens every 30 to 49 s: each one answered, with a step or more bought.
    EXPECT_GE(offers, 2);
    // Taking an offer buys at least one step, so steps may exceed offers but not fall below them.
    EXPECT_GE(steps, offers);
    // The run starts without saved progress at area index 0 and each area passed adds one, so
    // after three areas the file holds 3.
    EXPECT_EQ(engine::Prefs::Open((dir / "prefs.json").string()).GetInt("GroundControllerunit", -1), areas);
}
