#include <algorithm>
#include <functional>

#include "render_fixture.h"
#include "support/scratch.h"

namespace render_test {
namespace {

using ::testing::Ge;

constexpr float kTol = 0.03f;

class SceneRender : public RenderFixture {};

TEST_F(SceneRender, KnownSceneHasExpectedColoursWherePlaced) {
    AddCamera({0, 0, 1, 1});
    AddMesh(engine::Primitive::Cube, {0, 0, 5}, {1, 0, 0, 1}, 1.0f);
    // +x is to the right on screen and +y up.
    AddMesh(engine::Primitive::Cube, {2, 0, 5}, {0, 1, 0, 1}, 0.5f);
    AddMesh(engine::Primitive::Cube, {0, 2, 5}, {1, 1, 0, 1}, 0.5f);
    const auto image = Draw();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    struct Probe {
        int x, y;
        Colour colour;
    };
    // Camera fov 60 at distance 5 (front faces at 4.5..4.75): 1 unit is about 11-12 pixels.
    const Probe probes[] = {
        {32, 32, {1, 0, 0, 1}},  // centre: the red cube
        {2, 2, {0, 0, 1, 1}},    // corner: background
        {56, 32, {0, 1, 0, 1}},  // right: the green cube
        {32, 8, {1, 1, 0, 1}},   // top: the yellow cube
        {8, 32, {0, 0, 1, 1}},   // left: nothing
        {32, 56, {0, 0, 1, 1}},  // bottom: nothing
    };
    for (const Probe& p : probes) {
        EXPECT_THAT(image.Pixel(p.x, p.y), NearColour(p.colour, kTol)) << "at " << p.x << ", " << p.y;
    }
}

TEST_F(SceneRender, BackFacesAreCulledAndFrontFacesFaceTheirNormal) {
    AddCamera();
    // A quad faces -z, towards the camera; turned half round it shows its back.
    auto& front = AddMesh(engine::Primitive::Quad, {-1, 0, 4}, {1, 0, 0, 1});
    auto& back = AddMesh(engine::Primitive::Quad, {1, 0, 4}, {0, 1, 0, 1});
    back.GetTransform().SetEulerAngles({0, 180, 0});
    (void)front;
    const auto image = Draw();
    EXPECT_THAT(image.Pixel(24, 32), NearColour(Colour(1, 0, 0, 1), kTol));
    EXPECT_THAT(image.Pixel(40, 32), NearColour(Colour(0, 0, 1, 1), kTol));
}

TEST_F(SceneRender, DirectionalLightBrightensFacesTurnedToIt) {
    AddCamera();
    auto& lightObject = world.CreateObject("Light");
    auto* light = lightObject.AddComponent<engine::DirectionalLight>();
    light->colour = {1, 1, 1, 1};
    light->intensity = 0.6f;
    light->ambient = {0.4f, 0.4f, 0.4f, 1};
    AddMesh(engine::Primitive::Cube, {0, 0, 5}, {1, 1, 1, 1}, 1, true);
    // Light along +z falls on the face turned to the camera: ambient + light.
    const auto lit = Draw();
    EXPECT_THAT(lit.Pixel(32, 32), NearColour(Colour(1, 1, 1, 1), kTol));
    // Turned to travel along -z, only the ambient part remains on that face.
    lightObject.GetTransform().SetEulerAngles({0, 180, 0});
    const auto unlit = Draw();
    EXPECT_THAT(unlit.Pixel(32, 32), NearColour(Colour(0.4f, 0.4f, 0.4f, 1), kTol));
}

TEST_F(SceneRender, TransparentMaterialBlendsOverWhatIsBehind) {
    AddCamera({0, 0, 1, 1});
    auto& glass = AddMesh(engine::Primitive::Quad, {0, 0, 3}, {1, 0, 0, 0.5f});
    glass.MaterialInstance().mode = engine::BlendMode::Transparent;
    const auto image = Draw();
    EXPECT_THAT(image.Pixel(32, 32), NearColour(Colour(0.5f, 0, 0.5f, 1), kTol));
}

TEST_F(SceneRender, PngKeepsStraightAlphaOverATransparentBackground) {
    AddCamera({0, 0, 0, 0});
    auto& glass = AddMesh(engine::Primitive::Quad, {0, 0, 3}, {1, 0.5f, 0, 0.5f});
    glass.MaterialInstance().mode = engine::BlendMode::Transparent;
    graphics.Draw(world);
    const sinkhole::test::ScratchDir scratch("render");
    const auto file = scratch / "alpha.png";
    ASSERT_TRUE(graphics.SaveScreenshot(file));
    const auto read = engine::Bitmap::ReadPng(file);
    ASSERT_TRUE(read) << read.Error();
    const engine::Bitmap& png = *read;
    ASSERT_EQ(png.width, kWidth);
    EXPECT_THAT(png.Pixel(32, 32), NearColour(Colour(1, 0.5f, 0, 0.5f), kTol));
    EXPECT_THAT(png.Pixel(1, 1), NearColour(Colour(0, 0, 0, 0), kTol));
}

TEST_F(SceneRender, VertexRangeEditUploadsOnlyThatRange) {
    AddCamera();
    auto& r = AddMesh(engine::Primitive::None, {0, 0, 3}, {1, 1, 1, 1}, 3);
    auto& mesh = r.SetOwnMesh(engine::Mesh::Make(engine::Primitive::Quad));
    auto first = Draw();
    EXPECT_EQ(graphics.Stats().meshesUploaded, 1);
    EXPECT_THAT(first.Pixel(20, 32), NearColour(Colour(1, 1, 1, 1), kTol));
    // Squeeze the left edge (vertices 0 and 1) to the centre line.
    for (auto& v : mesh.EditVertices(0, 2)) v.position.x = 0;
    auto second = Draw();
    EXPECT_EQ(graphics.Stats().meshesUploaded, 0);
    EXPECT_EQ(graphics.Stats().rangesUploaded, 1);
    EXPECT_THAT(second.Pixel(20, 32), NearColour(Colour(0, 0, 1, 1), kTol));
    EXPECT_THAT(second.Pixel(40, 32), NearColour(Colour(1, 1, 1, 1), kTol));
    // Untouched frames upload nothing.
    Draw();
    EXPECT_EQ(graphics.Stats().rangesUploaded + graphics.Stats().meshesUploaded, 0);
}

TEST_F(SceneRender, WorldTextIsReadableFromTheCameraAndFadesWithItsAlpha) {
    AddCamera({0, 0, 0, 1});
    auto& o = world.CreateObject("Label");
    o.GetTransform().SetPosition({0, 0, 3});
    auto* text = o.AddComponent<engine::WorldText>();
    text->text = "L";
    text->size = 2;
    text->colour = {1, 1, 1, 1};
    // An L's stem is on the left of the centre and its foot at the bottom; the
    // top right stays empty. Mirrored (seen from behind) it would be the other way.
    auto MostInk = [](const engine::Bitmap& image, int fromX, int toX, int fromY, int toY) {
        float most = 0;
        for (int y = fromY; y < toY; ++y) {
            for (int x = fromX; x < toX; ++x) most = std::max(most, image.Pixel(x, y).r);
        }
        return most;
    };
    const auto image = Draw();
    EXPECT_GT(MostInk(image, 16, 30, 20, 40), 0.9f);  // the stem, above the foot
    EXPECT_LT(MostInk(image, 34, 64, 16, 40), 0.1f);  // nothing right of it
    text->colour.a = 0.5f;
    const auto faded = Draw();
    EXPECT_NEAR(MostInk(faded, 16, 30, 20, 40), 0.5f, kTol);
}

// The rim is drawn from the font's distance field in the glyphs' own pass: a
// band of its colour on both sides of the stroke, as wide as it is told, and
// faded with the text.
TEST_F(SceneRender, AWorldTextsRimSurroundsItsStrokesAndFadesWithIt) {
    AddCamera({0, 0, 1, 1});
    auto& o = world.CreateObject("Label");
    o.GetTransform().SetPosition({0, 0, 3});
    auto* text = o.AddComponent<engine::WorldText>();
    text->text = "I";
    text->size = 3;
    text->colour = {1, 1, 1, 1};
    text->outlineColour = {1, 0, 0, 1};
    // Along the middle row: where the stroke is, and the rim's pixels left and right of it.
    struct Row {
        int face = 0, rimLeft = 0, rimRight = 0, first = -1, last = -1;
    };
    auto scan = [](const engine::Bitmap& image, float alpha) {
        Row row;
        for (int x = 0; x < kWidth; ++x) {
            const Colour c = image.Pixel(x, kHeight / 2);
            if (c.g > 0.9f * alpha) {
                ++row.face;
                if (row.first < 0) row.first = x;
                row.last = x;
            }
            // The rim over the blue background, by the text's alpha.
            const Colour rim(alpha, 0, 1 - alpha, 1);
            if (glm::length(c - rim) < 0.08f) (row.first < 0 ? row.rimLeft : row.rimRight)++;
        }
        return row;
    };
    const Row plain = scan(Draw(), 1);
    ASSERT_GE(plain.face, 3) << "the stroke of the I crosses the middle row";
    EXPECT_EQ(plain.rimLeft + plain.rimRight, 0) << "no width, no rim";

    text->outlineWidth = 0.08f;  // 0.24 units, about 4 pixels here
    const Row rimmed = scan(Draw(), 1);
    EXPECT_NEAR(rimmed.face, plain.face, 1) << "the rim leaves the stroke as it was";
    EXPECT_GE(rimmed.rimLeft, 3);
    EXPECT_GE(rimmed.rimRight, 3);
    EXPECT_LE(rimmed.rimLeft, 6);
    EXPECT_LE(rimmed.rimRight, 6);

    text->colour.a = 0.5f;
    const Row faded = scan(Draw(), 0.5f);
    EXPECT_GE(faded.rimLeft, 3) << "the rim at half its alpha";
    EXPECT_GE(faded.rimRight, 3);
}

TEST_F(SceneRender, NeighbouringTextsOfOneFontShareADraw) {
    AddCamera();
    for (int i = 0; i < 5; ++i) {
        auto& o = world.CreateObject("Label");
        o.GetTransform().SetPosition({i - 2.0f, 0, 6});
        o.AddComponent<engine::WorldText>()->text = "+15xp";
    }
    Draw();
    EXPECT_EQ(graphics.Stats().drawCalls, 1);
}

// The same shader sources serve GLES 3.0, as on a phone.
TEST_F(SceneRender, EmbeddedContextDrawsTheSameScene) {
    graphics.Close();
    ASSERT_TRUE(graphics.OpenOffscreen(kWidth, kHeight, true))
        << "Mesa offers GLES 3.0 wherever it offers GL 3.3";
    EXPECT_TRUE(graphics.IsEmbedded());
    AddCamera({0, 0, 1, 1});
    AddMesh(engine::Primitive::Cube, {0, 0, 5}, {1, 0, 0, 1});
    graphics.AddOverlay(0, [](engine::Canvas2D& canvas) {
        engine::Quad q;
        q.rect = {{0, 0}, {16, 16}};
        q.shape = engine::QuadShape::Circle;
        q.colour = {0, 1, 0, 1};
        canvas.DrawQuad(q);
        engine::TextStyle style;
        style.colour = {1, 1, 1, 1};
        canvas.DrawText("W", {{40, 40}, {24, 24}}, style);
    });
    const auto image = Draw();
    EXPECT_THAT(image.Pixel(32, 32), NearColour(Colour(1, 0, 0, 1), kTol));
    EXPECT_THAT(image.Pixel(8, 56), NearColour(Colour(0, 1, 0, 1), kTol));
    EXPECT_THAT(image.Pixel(1, 1), NearColour(Colour(0, 0, 1, 1), kTol));
}

TEST_F(SceneRender, ManyBlocksSharingAMeshDrawInOneCall) {
    AddCamera();
    for (int i = 0; i < 1000; ++i) {
        auto& o = world.CreateObject("Block");
        o.GetTransform().SetPosition({(i % 40) * 0.5f - 10, (i / 40) * 0.5f - 6, 20});
        o.GetTransform().SetLocalScale(Vector3(0.4f));
        auto* r = o.AddComponent<engine::MeshRenderer>();
        r->colour = {i % 2 ? 1.0f : 0.0f, 1, 0, 1};
    }
    Draw();
    EXPECT_EQ(graphics.Stats().drawCalls, 1);
    EXPECT_THAT(graphics.Stats().triangles, Ge(12000));
}

TEST_F(SceneRender, RenderersCopyTheirMaterialSoTheSharedOneKeepsItsLook) {
    engine::Material shared;
    shared.colour = {0, 1, 0, 1};
    shared.lit = false;
    AddCamera();
    auto& a = AddMesh(engine::Primitive::Cube, {-1, 0, 4}, {1, 1, 1, 1});
    auto& b = AddMesh(engine::Primitive::Cube, {1, 0, 4}, {1, 1, 1, 1});
    a.SetSharedMaterial(&shared);
    b.SetSharedMaterial(&shared);
    a.MaterialInstance().colour.a = 0.25f;
    EXPECT_EQ(shared.colour.a, 1.0f);
    EXPECT_EQ(b.DrawnMaterial().colour.a, 1.0f);
    EXPECT_EQ(a.DrawnMaterial().colour.a, 0.25f);
    EXPECT_EQ(a.SharedMaterial(), &shared);
}

// Reading back turns GL's bottom-up rows over and straightens the alpha of every
// pixel, also in frames of an odd height and of a size that is no multiple of
// the runs of pixels passed over when opaque.
struct ReadBackCase {
    int width, height;
};

class ReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, RowsRunTopDownWithStraightAlphaToTheLastPixel) {
    const auto [width, height] = GetParam();
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    engine::Graphics graphics;
    if (auto opened = graphics.OpenOffscreen(width, height); !opened)
        GTEST_SKIP() << "no GL context can be made here: " << opened.Error();
    engine::World world;
    world.CreateObject("Camera").AddComponent<engine::Camera>()->background = {0, 0, 0, 0};
    graphics.AddOverlay(0, [&, w = width, h = height](engine::Canvas2D& canvas) {
        engine::Quad pixel;
        pixel.rect = {{0, static_cast<float>(h - 1)}, {1, 1}};  // canvas y runs up: the top left
        pixel.colour = {1, 0, 0, 1};
        canvas.DrawQuad(pixel);
        pixel.rect = {{static_cast<float>(w - 1), 0}, {1, 1}};  // the bottom right, read last
        pixel.colour = {0, 1, 1, 0.5f};
        canvas.DrawQuad(pixel);
    });
    graphics.Draw(world);
    const engine::Bitmap frame = graphics.ReadFrame();
    ASSERT_EQ(frame.width, width);
    ASSERT_EQ(frame.height, height);
    EXPECT_THAT(frame.Pixel(0, 0), NearColour(Colour(1, 0, 0, 1), kTol));
    EXPECT_THAT(frame.Pixel(width - 1, height - 1), NearColour(Colour(0, 1, 1, 0.5f), kTol));
    EXPECT_THAT(frame.Pixel(width - 1, 0), NearColour(Colour(0, 0, 0, 0), kTol));
    EXPECT_THAT(frame.Pixel(0, height - 1), NearColour(Colour(0, 0, 0, 0), kTol));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadBack,
                         ::testing::Values(ReadBackCase{64, 64}, ReadBackCase{37, 21}, ReadBackCase{5, 3},
                                           ReadBackCase{17, 2}));

// Instances outside the camera's view are not handed to the GPU; one partly in
// view is drawn whole.
TEST_F(SceneRender, OnlyWhatIsInViewIsDrawn) {
    AddCamera({0, 0, 1, 1});
    AddMesh(engine::Primitive::Cube, {0, 0, 5}, {1, 0, 0, 1});
    AddMesh(engine::Primitive::Cube, {0, 0, -5}, {1, 0, 0, 1});  // behind the camera
    AddMesh(engine::Primitive::Cube, {20, 0, 5}, {1, 0, 0, 1});  // far to the right
    AddMesh(engine::Primitive::Cube, {0, 0, 5000}, {1, 0, 0, 1});  // past the far plane
    // Half a unit past the view's right edge (2.89 at this distance), its near
    // left part in view.
    AddMesh(engine::Primitive::Cube, {3.3f, 0, 5}, {0, 1, 0, 1});
    const auto image = Draw();
    EXPECT_EQ(graphics.Stats().triangles, 2 * 12);
    EXPECT_THAT(image.Pixel(32, 32), NearColour(Colour(1, 0, 0, 1), kTol));
    EXPECT_THAT(image.Pixel(kWidth - 1, 32), NearColour(Colour(0, 1, 0, 1), kTol));
}

// A scene drawn the same twice is kept and copied while nothing in it changes;
// any change to what it shows draws it anew that very frame.
struct StillSceneChange {
    const char* name;
    // Changes the scene; the pixel (32, 32) then shows `after`.
    std::function<void(engine::World&, engine::MeshRenderer& cube, engine::Camera& camera)> change;
    Colour after;
};
class StillScene : public SceneRender, public ::testing::WithParamInterface<StillSceneChange> {};

TEST_P(StillScene, IsKeptUntilItChanges) {
    auto& camera = AddCamera({0, 0, 1, 1});
    auto& cube = AddMesh(engine::Primitive::None, {0, 0, 5}, {1, 0, 0, 1});
    // Set once more, so its version is that of a made and reshaped mesh (MeshReplaced).
    auto& mesh = cube.SetOwnMesh(engine::Mesh::Make(engine::Primitive::Cube));
    mesh.Set({mesh.Vertices().begin(), mesh.Vertices().end()}, {mesh.Indices().begin(), mesh.Indices().end()});
    const auto first = Draw();
    EXPECT_FALSE(graphics.Stats().sceneKept);
    Draw();  // the same again: kept from now on
    EXPECT_FALSE(graphics.Stats().sceneKept);
    const auto kept = Draw();
    EXPECT_TRUE(graphics.Stats().sceneKept);
    EXPECT_EQ(graphics.Stats().triangles, 0);
    EXPECT_EQ(kept.rgba, first.rgba);
    GetParam().change(world, cube, camera);
    const auto changed = Draw();
    EXPECT_FALSE(graphics.Stats().sceneKept);
    EXPECT_THAT(changed.Pixel(32, 32), NearColour(GetParam().after, kTol));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StillScene,
    ::testing::Values(
        StillSceneChange{"Moved", [](auto&, auto& cube, auto&) { cube.GetTransform().SetPosition({9, 0, 5}); },
                         {0, 0, 1, 1}},
        StillSceneChange{"Recoloured", [](auto&, auto& cube, auto&) { cube.MaterialInstance().colour = {0, 1, 0, 1}; },
                         {0, 1, 0, 1}},
        StillSceneChange{"CameraTurned",
                         [](auto&, auto&, auto& camera) {
                             camera.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
                         },
                         {0, 0, 1, 1}},
        StillSceneChange{"BackgroundChanged",
                         [](auto&, auto& cube, auto& camera) {
                             camera.background = {1, 1, 0, 1};
                             cube.GetTransform().SetPosition({9, 0, 5});
                         },
                         {1, 1, 0, 1}},
        StillSceneChange{"VerticesEdited",
                         [](auto&, auto& cube, auto&) {
                             auto& mesh = const_cast<engine::Mesh&>(*cube.DrawnMesh());
                             for (auto& v : mesh.EditVertices(0, mesh.VertexCount())) v.position *= 0.01f;
                         },
                         {0, 0, 1, 1}},
        // A new mesh with every number of the old one (counts, versions), but a
        // speck: only its being another mesh tells.
        StillSceneChange{"MeshReplaced",
                         [](auto&, auto& cube, auto&) {
                             const engine::Mesh& old = *cube.DrawnMesh();
                             auto speck = engine::Mesh::Make(engine::Primitive::Cube);
                             std::vector<engine::Vertex> vertices(speck->Vertices().begin(), speck->Vertices().end());
                             for (auto& v : vertices) v.position *= 0.01f;
                             speck->Set(std::move(vertices), {speck->Indices().begin(), speck->Indices().end()});
                             ASSERT_EQ(speck->Version(), old.Version());
                             ASSERT_EQ(speck->EditVersion(), old.EditVersion());
                             cube.SetOwnMesh(std::move(speck));
                         },
                         {0, 0, 1, 1}},
        StillSceneChange{"TextAdded",
                         [](engine::World& world, auto&, auto&) {
                             auto& o = world.CreateObject("Label");
                             o.GetTransform().SetPosition({0, 0, 3});
                             auto* text = o.AddComponent<engine::WorldText>();
                             text->text = "\u2588";  // a full block: ink over the centre
                             text->size = 3;
                             text->colour = {1, 1, 1, 1};
                         },
                         {1, 1, 1, 1}}),
    [](const ::testing::TestParamInfo<StillSceneChange>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace render_test
