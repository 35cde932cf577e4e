#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>

#include <imgui.h>

#include "engine/sdk/sdk.h"

namespace {

using engine::log::Level;
using engine::Colour;
using engine::DebugConsole;

TEST(DebugConsoleTest, KeepsTheRecentLinesOfTheLogInARing) {
    DebugConsole console(3);
    engine::log::Capture capture;  // lets every level through to listeners
    engine::log::Info("one", "first");
    engine::log::Warning("two", "second");
    engine::log::Error("three", "third");
    engine::log::Debug("four", "fourth");
    ASSERT_EQ(console.LineCount(), 3u);
    EXPECT_EQ(console.Dropped(), 1u);
    EXPECT_EQ(console.Line(0).text, "second");
    EXPECT_EQ(console.Line(0).level, Level::Warning);
    EXPECT_EQ(console.Line(1).tag, "three");
    EXPECT_EQ(console.Line(2).text, "fourth");
    console.Clear();
    EXPECT_EQ(console.LineCount(), 0u);
    engine::log::Info("five", "fifth");
    EXPECT_EQ(console.Line(0).text, "fifth");
}

TEST(DebugConsoleTest, StopsListeningWhenDestroyed) {
    engine::log::Capture capture;
    { DebugConsole console; }
    engine::log::Info("test", "nobody listens");  // would crash if it still did
    SUCCEED();
}

TEST(DebugConsoleTest, EveryLevelHasItsOwnColour) {
    const Level levels[] = {Level::Debug, Level::Info, Level::Warning, Level::Error};
    for (Level a : levels) {
        for (Level b : levels) {
            if (a != b) {
                EXPECT_NE(DebugConsole::LevelColour(a), DebugConsole::LevelColour(b));
            }
        }
    }
}

// The box around every vertex ImGui was asked to draw, in its display
// coordinates (top-left origin); empty when nothing is drawn.
engine::Rect DrawnBox(const DebugConsole& console) {
    const ImDrawData* data = console.DrawData();
    if (!data || data->TotalVtxCount == 0) return {};
    ImVec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            lo = {std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y)};
            hi = {std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y)};
        }
    }
    return {{lo.x, lo.y}, {hi.x - lo.x, hi.y - lo.y}};
}

// Vertices drawn in exactly this colour (text takes its line's colour).
int VerticesIn(const DebugConsole& console, Colour colour) {
    const ImDrawData* data = console.DrawData();
    if (!data) return 0;
    const ImU32 wanted = ImGui::ColorConvertFloat4ToU32({colour.r, colour.g, colour.b, colour.a});
    int n = 0;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) n += v.col == wanted;
    }
    return n;
}

TEST(DebugConsoleTest, ShownFromCodeItDrawsInTheLowerPartOfTheScreen) {
    DebugConsole console;
    const engine::Vector2 screen{720, 1280};
    console.Update(screen, 1.0f / 60);
    EXPECT_EQ(console.DrawData(), nullptr) << "hidden by default";
    EXPECT_FALSE(console.IsShown());
    console.Show();
    console.Add({Level::Error, "test", "something broke", 0});
    console.Update(screen, 1.0f / 60);
    const engine::Rect box = DrawnBox(console);
    // Below the top of the game (ImGui's y grows downwards), nearly full width.
    EXPECT_GT(box.min.y, 640);
    EXPECT_GT(box.size.x, 600);
    console.Hide();
    EXPECT_EQ(console.DrawData(), nullptr);
    console.Update(screen, 1.0f / 60);
    EXPECT_EQ(console.DrawData(), nullptr);
}

TEST(DebugConsoleTest, LinesAreDrawnInTheirLevelsColour) {
    DebugConsole console;
    console.Show();
    const engine::Vector2 screen{720, 1280};
    console.Update(screen, 1.0f / 60);
    const Colour error = DebugConsole::LevelColour(Level::Error);
    const Colour warning = DebugConsole::LevelColour(Level::Warning);
    EXPECT_EQ(VerticesIn(console, error), 0);
    for (int i = 0; i < 5; ++i) console.Add({Level::Error, "test", "an error line, in red", 0});
    console.Update(screen, 1.0f / 60);
    // Four corners a glyph, and the lines hold well over 100 glyphs.
    EXPECT_GT(VerticesIn(console, error), 400);
    EXPECT_EQ(VerticesIn(console, warning), 0);
}

TEST(DebugConsoleTest, ItsCloseButtonAndPointerInputWork) {
    DebugConsole console;
    console.Show();
    const engine::Vector2 screen{720, 1280};
    console.Update(screen, 1.0f / 60);
    const engine::Rect window = console.WindowRect();
    ASSERT_GT(window.size.x, 0);
    EXPECT_FALSE(console.PointerButton(true)) << "a press outside the window is not the console's";
    // The close button sits at the right end of the title bar: a square of the
    // font's size (22 pixels on this screen) inside the frame padding (4, 3).
    const engine::Vector2 close{window.Max().x - 4 - 11, window.Max().y - 3 - 11};
    console.PointerMoved(close);
    console.Update(screen, 1.0f / 60);
    EXPECT_TRUE(console.PointerButton(true));
    console.Update(screen, 1.0f / 60);
    console.PointerButton(false);
    console.Update(screen, 1.0f / 60);
    EXPECT_FALSE(console.IsShown());
    EXPECT_EQ(console.DrawData(), nullptr);
}

// ---------------------------------------------------------------------------
// Drawn by Dear ImGui's GL renderer: on desktop GL and on GLES 3 (as a phone
// draws), and again after the context is replaced. Skipped only where no GL
// context can be made.

class ConsolePictureTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        Open();
    }
    void Open() {
        if (auto opened = graphics.OpenOffscreen(kWidth, kHeight, GetParam()); !opened)
            GTEST_SKIP() << "no GL context can be made here: " << opened.Error();
    }
    engine::Bitmap Frame() {
        platform.Update(1.0f / 60);
        graphics.Frame(world, 1.0f / 60);
        return graphics.ReadFrame();
    }
    // Pixels of the frame close to `colour`, in rows [top, bottom) from the top.
    static int CountNear(const engine::Bitmap& image, Colour colour, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const Colour d = glm::abs(image.Pixel(x, y) - colour);
                n += d.r < 0.08f && d.g < 0.08f && d.b < 0.08f;
            }
        }
        return n;
    }

    static constexpr int kWidth = 360;
    static constexpr int kHeight = 640;
    engine::World world;
    engine::Graphics graphics;
    engine::Platform platform{1, &graphics};
};

TEST_P(ConsolePictureTest, ItsLinesShowInTheLowerPartInTheirColour) {
    DebugConsole& console = platform.Console();
    const Colour error = DebugConsole::LevelColour(Level::Error);
    for (int i = 0; i < 4; ++i) console.Add({Level::Error, "test", "an error line, in red", 0});
    EXPECT_EQ(CountNear(Frame(), error, 0, kHeight), 0) << "hidden, nothing is drawn";
    console.Show();
    engine::Bitmap shown = Frame();
    EXPECT_GT(CountNear(shown, error, kHeight / 2, kHeight), 50);
    EXPECT_EQ(CountNear(shown, error, 0, kHeight / 2), 0);
    // A new context: the renderer gave its objects back and makes new ones.
    Open();
    shown = Frame();
    EXPECT_GT(CountNear(shown, error, kHeight / 2, kHeight), 50);
}

INSTANTIATE_TEST_SUITE_P(Contexts, ConsolePictureTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Gles3" : "DesktopGl";
                         });

}  // namespace
