// A window through SDL's offscreen video driver (EGL, no display needed): its
// frames go straight into the window's own framebuffer unless they are kept,
// show the same picture either way, and only kept ones can be read back.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "engine/render/gl.h"
#include "render_fixture.h"
#include "support/scratch.h"

namespace render_test {
namespace {

using ::testing::HasSubstr;

constexpr int kSide = 64;

// What a GL overlay saw at the end of a frame: the framebuffer bound and its pixels.
struct Seen {
    GLint framebuffer = -1;
    std::vector<std::uint8_t> rgba;  // rows bottom up, as GL reads them
};

class WindowFrames : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL unloads its GL library with the last GL window, and with it Mesa's
        // driver, whose allocations are still live: the leak checker would count
        // them lost. The library held for the process keeps them reachable.
        static const bool libraryHeld = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && SDL_GL_LoadLibrary(nullptr) == 0;
        (void)libraryHeld;
        engine::WindowOptions options;
        options.width = kSide;
        options.height = kSide;
        options.resizable = false;
        if (auto opened = graphics.OpenWindow(options); !opened)
            GTEST_SKIP() << "no window can be made here: " << opened.Error();
        world.CreateObject("Camera").AddComponent<engine::Camera>()->background = {0, 0, 1, 1};
        auto& cube = world.CreateObject("Cube");
        cube.GetTransform().SetPosition({0, 0, 5});
        auto* renderer = cube.AddComponent<engine::MeshRenderer>();
        renderer->primitive = engine::Primitive::Cube;
        renderer->MaterialInstance().colour = {1, 0, 0, 1};
        graphics.AddOverlay(0, [](engine::Canvas2D& canvas) {
            engine::Quad q;
            q.rect = {{0, 0}, {16, 16}};  // bottom left
            q.colour = {0, 1, 0, 1};
            canvas.DrawQuad(q);
        });
        graphics.AddGlOverlay(0, {[this](const engine::GlPass& pass) {
                                      pass.gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &seen.framebuffer);
                                      seen.rgba.resize(static_cast<size_t>(pass.width) * pass.height * 4);
                                      pass.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
                                      pass.gl.ReadPixels(0, 0, pass.width, pass.height, GL_RGBA,
                                                         GL_UNSIGNED_BYTE, seen.rgba.data());
                                  },
                                  {}});
    }

    // The colour at (x, y) from the TOP of what the overlay saw.
    Colour SeenAt(int x, int y) const {
        const size_t i = (static_cast<size_t>(kSide - 1 - y) * kSide + x) * 4;
        return Colour(seen.rgba[i], seen.rgba[i + 1], seen.rgba[i + 2], 255) / 255.0f;
    }

    engine::World world;
    engine::Graphics graphics;
    Seen seen;
};

TEST_F(WindowFrames, GoStraightIntoTheWindowAndAreNotReadable) {
    graphics.Draw(world);
    EXPECT_EQ(seen.framebuffer, 0) << "drawn offscreen and copied, not straight into the window";
    EXPECT_THAT(SeenAt(32, 32), NearColour(Colour(1, 0, 0, 1), 0.03f));  // the cube
    EXPECT_THAT(SeenAt(2, 2), NearColour(Colour(0, 0, 1, 1), 0.03f));    // the background
    EXPECT_THAT(SeenAt(4, 60), NearColour(Colour(0, 1, 0, 1), 0.03f));   // the canvas quad
    EXPECT_TRUE(graphics.ReadFrame().rgba.empty());
    const sinkhole::test::ScratchDir scratch("render-window");
    const auto saved = graphics.SaveScreenshot(scratch / "frame.png");
    ASSERT_FALSE(saved);
    EXPECT_THAT(saved.Error(), HasSubstr("KeepFrames"));
}

TEST_F(WindowFrames, KeptAreTheSamePictureAndReadBack) {
    graphics.Draw(world);
    const Seen direct = seen;
    graphics.KeepFrames(true);
    graphics.Draw(world);
    EXPECT_NE(seen.framebuffer, 0);
    EXPECT_TRUE(seen.rgba == direct.rgba) << "the kept frame differs from the one drawn into the window";
    const engine::Bitmap frame = graphics.ReadFrame();
    ASSERT_EQ(frame.width, kSide);
    for (const auto& [x, y] : {std::pair{32, 32}, {2, 2}, {4, 60}}) {
        EXPECT_THAT(frame.Pixel(x, y), NearColour(SeenAt(x, y), 0.01f)) << "at " << x << ", " << y;
    }
    // Back to the window's own framebuffer: the kept frame is stale, so not read.
    graphics.KeepFrames(false);
    graphics.Draw(world);
    EXPECT_TRUE(graphics.ReadFrame().rgba.empty());
}

}  // namespace
}  // namespace render_test
