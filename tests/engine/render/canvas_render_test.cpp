// What the UI's drawing API puts on screen: shapes, fills, clips, text, overlays.
#include "render_fixture.h"

#include <string>
#include <vector>

#include "engine/render/gl.h"

namespace render_test {
namespace {

// Slack for rounding: half blue over red should give 0.5, but 8-bit channels can hold just 127/255
// or 128/255, about 0.498 or 0.502.
constexpr float kTol = 0.03f;
const Colour kBlack{0, 0, 0, 1};
const Colour kWhite{1, 1, 1, 1};

// The coordinates in these tests take the canvas as 64 by 64 units, one unit to a pixel.
class CanvasRender : public RenderFixture {
protected:
    // Draws `draw` over a black camera-less frame.
    engine::Bitmap DrawCanvas(std::function<void(engine::Canvas2D&)> draw) {
        // The overlay is removed again after the frame, so a test may call this repeatedly. In the
        // fill test a quad left over from one case would light the pixels the next case expects
        // black.
        const auto id = graphics.AddOverlay(0, std::move(draw));
        auto image = Draw();
        graphics.RemoveOverlay(id);
        return image;
    }
    // Canvas y is measured from the bottom, image rows from the top.
    static Colour At(const engine::Bitmap& image, int x, int canvasY) {
        // The last row is kHeight - 1, so with a height of 64, canvas y 0 reads row 63 and canvas
        // y 63 reads row 0.
        return image.Pixel(x, kHeight - 1 - canvasY);
    }
};

// Covers the canvas in plain white, so a lit pixel reads as kWhite and an untouched one as the
// black frame. Tests change the one property they are about.
engine::Quad WholeQuad() {
    engine::Quad q;
    q.rect = {{0, 0}, {64, 64}};
    q.colour = kWhite;
    return q;
}

struct FillCase {
    const char* name;
    engine::FillMethod method;
    // A fraction of the quad's extent for the straight fills, or of a full turn for the radial
    // one.
    float amount;
    bool fromEnd;
    bool clockwise;
    // Canvas pixels that must be filled, and ones that must not.
    std::vector<std::pair<int, int>> filled, empty;
};

TEST_F(CanvasRender, FillAmountsShowTheRightPartOfAQuad) {
    // On a 64-unit quad a horizontal 0.25 fills x 0 to 16, so 4 and 12 are lit and 20 is not; from
    // the right it fills 48 to 64, so 60 is lit and 40 is not. A clockwise radial quarter sweeps
    // from the top to the right, which is the upper right quadrant around (48, 48). The probes
    // keep a few pixels away from the edges, where coverage could be partial.
    const FillCase cases[] = {
        {"horizontal quarter",
         engine::FillMethod::Horizontal,
         0.25f,
         false,
         true,
         {{4, 32}, {12, 60}},
         {{20, 32}, {60, 32}}},
        {"horizontal from the right",
         engine::FillMethod::Horizontal,
         0.25f,
         true,
         true,
         {{60, 32}},
         {{4, 32}, {40, 32}}},
        {"vertical half",
         engine::FillMethod::Vertical,
         0.5f,
         false,
         true,
         {{32, 4}, {32, 28}},
         {{32, 36}, {32, 60}}},
        {"vertical from the top", engine::FillMethod::Vertical, 0.5f, true, true, {{32, 60}}, {{32, 4}}},
        // Radial from the top: clockwise half is the right half.
        {"radial half clockwise",
         engine::FillMethod::Radial,
         0.5f,
         false,
         true,
         {{48, 32}, {48, 50}},
         {{16, 32}, {16, 50}}},
        {"radial half anticlockwise", engine::FillMethod::Radial, 0.5f, false, false, {{16, 32}}, {{48, 32}}},
        {"radial quarter clockwise",
         engine::FillMethod::Radial,
         0.25f,
         false,
         true,
         {{48, 48}},
         {{48, 16}, {16, 16}, {16, 48}}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing by reference is fine here: the callback runs during the draw inside DrawCanvas
        // and is removed before the loop moves to the next case.
        const auto image = DrawCanvas([&](engine::Canvas2D& canvas) {
            engine::Quad q = WholeQuad();
            q.fill = c.method;
            q.fillAmount = c.amount;
            q.fillFromEnd = c.fromEnd;
            q.fillClockwise = c.clockwise;
            canvas.DrawQuad(q);
        });
        for (auto [x, y] : c.filled) EXPECT_THAT(At(image, x, y), NearColour(kWhite, kTol)) << x << ", " << y;
        for (auto [x, y] : c.empty) EXPECT_THAT(At(image, x, y), NearColour(kBlack, kTol)) << x << ", " << y;
    }
}

TEST_F(CanvasRender, ShapesCutTheirCorners) {
    const auto image = DrawCanvas([](engine::Canvas2D& canvas) {
        engine::Quad circle;
        circle.rect = {{0, 0}, {32, 32}};
        circle.shape = engine::QuadShape::Circle;
        canvas.DrawQuad(circle);
        engine::Quad rounded;
        rounded.rect = {{32, 32}, {32, 32}};
        rounded.shape = engine::QuadShape::Rounded;
        rounded.cornerRadius = 10;
        canvas.DrawQuad(rounded);
    });
    EXPECT_THAT(At(image, 16, 16), NearColour(kWhite, kTol));  // circle centre
    EXPECT_THAT(At(image, 1, 1), NearColour(kBlack, kTol));    // outside its rim
    EXPECT_THAT(At(image, 16, 1), NearColour(kWhite, kTol));   // inside, at the bottom of the rim
    EXPECT_THAT(At(image, 48, 48), NearColour(kWhite, kTol));  // rounded centre
    EXPECT_THAT(At(image, 33, 33), NearColour(kBlack, kTol));  // cut corner
    EXPECT_THAT(At(image, 48, 33), NearColour(kWhite, kTol));  // straight edge
}

TEST_F(CanvasRender, LaterItemsCoverEarlierOnesAndAlphaBlends) {
    const auto image = DrawCanvas([](engine::Canvas2D& canvas) {
        canvas.DrawRect({{0, 0}, {64, 64}}, {1, 0, 0, 1});
        canvas.DrawRect({{0, 0}, {32, 64}}, {0, 1, 0, 1});
        // Half blue over opaque red gives 0.5 * blue + 0.5 * red, the (0.5, 0, 0.5) expected at x
        // 48. The green rectangle ends at x 32 and takes no part there.
        canvas.DrawRect({{32, 0}, {32, 64}}, {0, 0, 1, 0.5f});
    });
    EXPECT_THAT(At(image, 16, 32), NearColour(Colour(0, 1, 0, 1), kTol));
    EXPECT_THAT(At(image, 48, 32), NearColour(Colour(0.5f, 0, 0.5f, 1), kTol));
}

TEST_F(CanvasRender, ClipHidesWhatFallsOutsideIt) {
    const auto image = DrawCanvas([](engine::Canvas2D& canvas) {
        canvas.PushClip({{0, 0}, {32, 64}});
        // This clip alone reaches x 64, so the rectangle would show at x 40 if it replaced the
        // outer clip instead of narrowing it.
        canvas.PushClip({{16, 0}, {48, 32}});  // intersected: x 16..32, y 0..32
        canvas.DrawRect({{0, 0}, {64, 64}}, kWhite);
        canvas.PopClip();
        canvas.PopClip();
    });
    // One probe lies inside both clips. The others each fail one condition: x 8 is left of the
    // inner clip, x 40 is right of the outer one, and y 48 is above the inner one.
    EXPECT_THAT(At(image, 24, 16), NearColour(kWhite, kTol));
    EXPECT_THAT(At(image, 8, 16), NearColour(kBlack, kTol));
    EXPECT_THAT(At(image, 40, 16), NearColour(kBlack, kTol));
    EXPECT_THAT(At(image, 24, 48), NearColour(kBlack, kTol));
}

TEST_F(CanvasRender, TexturedQuadShowsItsTexture) {
    engine::Bitmap pixels;
    pixels.width = 2;
    pixels.height = 1;
    // Four bytes a pixel in red, green, blue, alpha order: the left pixel is red, the right one
    // green.
    pixels.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
    engine::Texture texture(pixels);
    const auto image = DrawCanvas([&](engine::Canvas2D& canvas) {
        engine::Quad q = WholeQuad();
        // The quad holds a plain pointer, so the texture has to live until the frame is drawn;
        // here it outlives DrawCanvas.
        q.texture = &texture;
        canvas.DrawQuad(q);
    });
    // The probes sit near the outer edges because filtering may mix the two colours around the
    // middle of the stretched texture.
    EXPECT_THAT(At(image, 4, 32), NearColour(Colour(1, 0, 0, 1), kTol));
    EXPECT_THAT(At(image, 60, 32), NearColour(Colour(0, 1, 0, 1), kTol));
}

TEST_F(CanvasRender, TextInkLandsInsideItsBox) {
    const auto image = DrawCanvas([](engine::Canvas2D& canvas) {
        engine::TextStyle style;
        style.size = 40;
        style.colour = kWhite;
        style.align = engine::HAlign::Centre;
        style.valign = engine::VAlign::Middle;
        canvas.DrawText("H", {{0, 0}, {64, 64}}, style);
    });
    // The H's crossbar sits at the centre; the top corners stay dark.
    int lit = 0;
    // Counts bright pixels along one row instead of naming them, so the test doesn't depend on the
    // exact outline of the glyph. Each comparison adds 0 or 1.
    for (int x = 0; x < 64; ++x) lit += At(image, x, 32).r > 0.5f;
    EXPECT_GT(lit, 10);
    EXPECT_THAT(At(image, 2, 62), NearColour(kBlack, kTol));
    EXPECT_THAT(At(image, 62, 62), NearColour(kBlack, kTol));
}

TEST_F(CanvasRender, OverlaysDrawInOrderOverTheScene) {
    AddCamera({0, 0, 1, 1});
    // Added before order 1 but drawn after it. If overlays ran in the order they were added, the
    // red rectangle would hide the green one at x 16.
    graphics.AddOverlay(2, [](engine::Canvas2D& c) { c.DrawRect({{0, 0}, {32, 64}}, {0, 1, 0, 1}); });
    graphics.AddOverlay(1, [](engine::Canvas2D& c) { c.DrawRect({{0, 0}, {64, 64}}, {1, 0, 0, 1}); });
    // At order 3 this would paint the whole canvas white, so both colour checks fail if removal
    // doesn't work.
    const auto removed = graphics.AddOverlay(3, [](engine::Canvas2D& c) {
        c.DrawRect({{0, 0}, {64, 64}}, kWhite);
    });
    graphics.RemoveOverlay(removed);
    const auto image = Draw();
    EXPECT_THAT(At(image, 16, 32), NearColour(Colour(0, 1, 0, 1), kTol));
    EXPECT_THAT(At(image, 48, 32), NearColour(Colour(1, 0, 0, 1), kTol));
}

// A cover hides the scene and the canvas drawn before it: neither is drawn
// (no camera's draw call), and what comes after is drawn over its colour.
TEST_F(CanvasRender, ACoverHidesTheSceneAndTheCanvasBeforeIt) {
    AddCamera({0, 0, 1, 1});
    AddMesh(engine::Primitive::Cube, {0, 0, 3}, {1, 0, 0, 1}, 3);  // fills the view
    graphics.AddOverlay(1, [](engine::Canvas2D& c) { c.DrawRect({{0, 0}, {64, 32}}, kWhite); });
    const auto uncovered = Draw();
    // Read before the next Draw, because the statistics describe the latest frame.
    const int sceneAndCanvas = graphics.Stats().drawCalls;
    // Shows that the cube is visible above the white strip, which ends at y 32. Without this the
    // later check could pass with no cube to hide.
    ASSERT_THAT(At(uncovered, 32, 48), NearColour(Colour(1, 0, 0, 1), kTol));
    graphics.AddOverlay(2, [](engine::Canvas2D& c) {
        c.Cover({0, 1, 0, 0.5f});  // drawn opaque whatever its alpha
        c.DrawRect({{0, 0}, {16, 16}}, kWhite);
    });
    const auto covered = Draw();
    EXPECT_THAT(At(covered, 32, 48), NearColour(Colour(0, 1, 0, 1), kTol));  // the cube's place
    EXPECT_THAT(At(covered, 40, 8), NearColour(Colour(0, 1, 0, 1), kTol));   // the first overlay's
    EXPECT_THAT(At(covered, 8, 8), NearColour(kWhite, kTol));                // drawn after the cover
    EXPECT_LT(graphics.Stats().drawCalls, sceneAndCanvas);
    // A rectangle is two triangles, so the cover itself adds none, and neither do the cube or the
    // first overlay's strip.
    EXPECT_EQ(graphics.Stats().triangles, 2);  // the one quad after the cover
}

TEST_F(CanvasRender, OverlaysAddedOrRemovedWhileDrawingFollowTheHandlerListRule) {
    std::vector<std::string> drawn;
    // Declared ahead of the first overlay, whose callback captures it by reference, and filled in
    // once the second overlay exists.
    engine::Graphics::HandlerId second = 0;
    bool changed = false;
    graphics.AddOverlay(1, [&](engine::Canvas2D&) {
        drawn.push_back("first");
        // Makes the change happen in the first frame alone; otherwise the second frame would add
        // another overlay.
        if (changed) return;
        changed = true;
        graphics.RemoveOverlay(second);
        // Order 0 sorts ahead of the running overlay, so in the next frame "added" comes before
        // "first".
        graphics.AddOverlay(0, [&](engine::Canvas2D&) { drawn.push_back("added"); });
    });
    second = graphics.AddOverlay(2, [&](engine::Canvas2D&) { drawn.push_back("second"); });
    graphics.Draw(world);
    EXPECT_EQ(drawn, (std::vector<std::string>{"first"})) << "removed before its turn; added for the next frame";
    drawn.clear();
    graphics.Draw(world);
    EXPECT_EQ(drawn, (std::vector<std::string>{"added", "first"}));
}

TEST_F(CanvasRender, GlOverlaysDrawOverEveryCanvasWithTheStateTheyArePromised) {
    // Order 100 against the GL overlay's 0 shows that the two kinds aren't sorted together.
    graphics.AddOverlay(100, [](engine::Canvas2D& c) { c.DrawRect({{0, 0}, {64, 64}}, {1, 0, 0, 1}); });
    int released = 0;
    engine::GlOverlay overlay;
    overlay.draw = [](const engine::GlPass& pass) {
        const engine::GlFunctions& gl = pass.gl;
        GLint value = -1, viewport[4] = {};
        gl.GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
        // Binding 0 is the window's own framebuffer in OpenGL.
        EXPECT_NE(value, 0) << "the frame's framebuffer, not the window's";
        gl.GetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], pass.width);
        EXPECT_EQ(viewport[3], pass.height);
        EXPECT_TRUE(gl.IsEnabled(GL_BLEND));
        for (GLenum off : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST})
            EXPECT_FALSE(gl.IsEnabled(off)) << "0x" << std::hex << off;
        gl.GetIntegerv(GL_CURRENT_PROGRAM, &value);
        // Program 0 means none is in use, so an overlay that draws geometry has to bind its own.
        EXPECT_EQ(value, 0);
        gl.GetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE0);
        // Green over the left half, and the scissor left on: render must not
        // let it clip the resolve of the frame.
        gl.Enable(GL_SCISSOR_TEST);
        // glClear obeys the scissor box, so the clear below turns just the left half green.
        gl.Scissor(0, 0, pass.width / 2, pass.height);
        gl.ClearColor(0, 1, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    };
    overlay.release = [&](const engine::GlFunctions&) { ++released; };
    const auto id = graphics.AddGlOverlay(0, overlay);
    const auto image = Draw();
    EXPECT_THAT(At(image, 16, 32), NearColour(Colour(0, 1, 0, 1), kTol)) << "over the canvas, whatever the orders";
    // Red here shows both that the clear stopped at the middle and that the right half still
    // reached the final image.
    EXPECT_THAT(At(image, 48, 32), NearColour(Colour(1, 0, 0, 1), kTol));
    graphics.RemoveGlOverlay(id);
    EXPECT_EQ(released, 1) << "a removed overlay frees its GL objects";
    graphics.AddGlOverlay(0, overlay);
    graphics.Close();
    // The first registration was already released by its removal, so closing adds one for the
    // second and doesn't release the first again.
    EXPECT_EQ(released, 2) << "so does every overlay when the context closes";
}

}  // namespace
}  // namespace render_test
