#include <gmock/gmock.h>

#include "engine/sdk/imgui_raster.h"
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

TEST(DebugConsoleTest, ShownFromCodeItDrawsOneTexturedQuad) {
    DebugConsole console;
    engine::Canvas2D canvas({720, 1280});
    console.Draw(canvas, 1.0f / 60);
    EXPECT_TRUE(canvas.Items().empty()) << "hidden by default";
    EXPECT_FALSE(console.IsShown());
    console.Show();
    console.Add({Level::Error, "test", "something broke", 0});
    console.Draw(canvas, 1.0f / 60);
    ASSERT_EQ(canvas.Items().size(), 1u);
    const auto& quad = canvas.Items()[0].quad;
    ASSERT_NE(quad.texture, nullptr);
    EXPECT_EQ(quad.texture, console.Picture());
    EXPECT_EQ(quad.rect.size.x, static_cast<float>(quad.texture->Width()));
    EXPECT_EQ(quad.rect.size.y, static_cast<float>(quad.texture->Height()));
    // It sits in the lower half of the screen, where the console opens.
    EXPECT_LT(quad.rect.Max().y, 700);
    EXPECT_GT(quad.rect.size.x, 600);
    console.Hide();
    canvas.Reset({720, 1280});
    console.Draw(canvas, 1.0f / 60);
    EXPECT_TRUE(canvas.Items().empty());
}

// Counts pixels of the picture close to a colour.
int CountNear(const engine::Bitmap& image, Colour colour, float tolerance) {
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour p = image.Pixel(x, y);
            const Colour d = glm::abs(p - colour);
            n += d.r < tolerance && d.g < tolerance && d.b < tolerance && p.a > 0.5f;
        }
    }
    return n;
}

TEST(DebugConsoleTest, LinesAreDrawnInTheirLevelsColour) {
    DebugConsole console;
    console.Show();
    engine::Canvas2D canvas({720, 1280});
    console.Draw(canvas, 1.0f / 60);
    const Colour error = DebugConsole::LevelColour(Level::Error);
    const Colour warning = DebugConsole::LevelColour(Level::Warning);
    EXPECT_EQ(CountNear(console.Picture()->Pixels(), error, 0.06f), 0);
    for (int i = 0; i < 5; ++i) console.Add({Level::Error, "test", "an error line, in red", 0});
    console.Draw(canvas, 1.0f / 60);
    EXPECT_GT(CountNear(console.Picture()->Pixels(), error, 0.06f), 100);
    EXPECT_EQ(CountNear(console.Picture()->Pixels(), warning, 0.06f), 0);
}

TEST(DebugConsoleTest, ItsCloseButtonAndPointerInputWork) {
    DebugConsole console;
    console.Show();
    engine::Canvas2D canvas({720, 1280});
    console.Draw(canvas, 1.0f / 60);
    const engine::Rect window = console.WindowRect();
    ASSERT_GT(window.size.x, 0);
    EXPECT_FALSE(console.PointerButton(true)) << "a press outside the window is not the console's";
    // The close button sits at the right end of the title bar: a square of the
    // font's size (22 pixels on this screen) inside the frame padding (4, 3).
    const engine::Vector2 close{window.Max().x - 4 - 11, window.Max().y - 3 - 11};
    console.PointerMoved(close);
    console.Draw(canvas, 1.0f / 60);
    EXPECT_TRUE(console.PointerButton(true));
    console.Draw(canvas, 1.0f / 60);
    console.PointerButton(false);
    console.Draw(canvas, 1.0f / 60);
    EXPECT_FALSE(console.IsShown());
}

// ---------------------------------------------------------------------------
// The rasteriser behind the console's picture

// An ImGui frame of 64 x 64 pixels whose background list the test draws on.
struct DrawListFixture {
    DrawListFixture() : context(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = {64, 64};
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &atlas.width, &atlas.height);
        atlas.pixels = pixels;
        ImGui::NewFrame();
        list = ImGui::GetBackgroundDrawList();
    }
    ~DrawListFixture() { ImGui::DestroyContext(context); }
    const ImDrawData& Data() {
        ImGui::Render();
        return *ImGui::GetDrawData();
    }
    ImGuiContext* context;
    ImDrawList* list = nullptr;
    engine::detail::AlphaTexture atlas;
};

TEST(ImGuiRasterTest, ATranslucentRectangleHasNoSeamOnItsDiagonal) {
    DrawListFixture f;
    f.list->AddRectFilled({8, 8}, {40, 40}, IM_COL32(255, 0, 0, 128));
    const ImDrawData& data = f.Data();
    const auto image = engine::detail::Rasterise(data, f.atlas, 0, 0, 64, 64);
    ASSERT_EQ(image.width, 64);
    // Every covered pixel blended exactly once, the diagonal's too.
    for (int i = 8; i < 40; ++i) {
        EXPECT_NEAR(image.Pixel(i, i).a, 128 / 255.0f, 1 / 255.0f) << "pixel " << i;
        EXPECT_NEAR(image.Pixel(i, i).r, 1, 1 / 255.0f);
    }
    EXPECT_EQ(image.Pixel(7, 20).a, 0);
    EXPECT_EQ(image.Pixel(40, 20).a, 0);
    EXPECT_NEAR(image.Pixel(39, 8).a, 128 / 255.0f, 1 / 255.0f);
}

TEST(ImGuiRasterTest, RegionsAndClipRectanglesLimitWhatIsDrawn) {
    DrawListFixture f;
    f.list->PushClipRect({0, 0}, {20, 64});
    f.list->AddRectFilled({10, 10}, {30, 30}, IM_COL32(0, 255, 0, 255));
    f.list->PopClipRect();
    const ImDrawData& data = f.Data();
    // The region starts at (5, 5): pixel (x, y) of the image is (x + 5, y + 5) on screen.
    const auto image = engine::detail::Rasterise(data, f.atlas, 5, 5, 40, 40);
    EXPECT_NEAR(image.Pixel(5, 5).g, 1, 1e-3);    // screen (10, 10)
    EXPECT_NEAR(image.Pixel(14, 10).a, 1, 1e-3);  // screen (19, 15)
    EXPECT_EQ(image.Pixel(15, 10).a, 0);          // screen (20, 15): clipped
    EXPECT_EQ(image.Pixel(4, 10).a, 0);           // screen (9, 15): outside
}

TEST(ImGuiRasterTest, TranslucentLayersBlendSourceOver) {
    DrawListFixture f;
    f.list->AddRectFilled({0, 0}, {10, 10}, IM_COL32(0, 0, 255, 255));
    f.list->AddRectFilled({0, 0}, {10, 10}, IM_COL32(255, 0, 0, 128));
    const ImDrawData& data = f.Data();
    const auto image = engine::detail::Rasterise(data, f.atlas, 0, 0, 10, 10);
    const Colour p = image.Pixel(5, 5);
    EXPECT_NEAR(p.a, 1, 1e-3);
    EXPECT_NEAR(p.r, 128 / 255.0f, 2 / 255.0f);
    EXPECT_NEAR(p.b, 127 / 255.0f, 2 / 255.0f);
}

}  // namespace
