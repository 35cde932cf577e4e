// Cameras, particles, world texts and data-authored render components: no GPU needed.
#include <gmock/gmock.h>

#include "engine/render/render.h"
#include "support/test_engine.h"

namespace {

using engine::Vector2;
using engine::Vector3;
using ::testing::FloatNear;
using ::testing::HasSubstr;

// Needs just a world: no engine, data files or graphics context. Each test gets a fresh one.
class Components : public ::testing::Test {
protected:
    engine::World world;
    // Returns a reference to a component owned by its object in the world. A tag other than
    // "Untagged" has to be declared with SetTags first, as the tests using "MainCamera" do.
    engine::Camera& AddCamera(const std::string& tag = "Untagged", float depth = 0) {
        auto& o = world.CreateObject("Camera");
        o.SetTag(tag);
        auto* c = o.AddComponent<engine::Camera>();
        c->depth = depth;
        return *c;
    }
};

// Walks through the choice step by step: no camera gives null, a lone untagged camera serves as a
// fallback, and a tagged camera beats an untagged one even at a higher depth (1 against -5). Among
// tagged ones depth 1 beats 3, and disabling the winner hands over to the next.
TEST_F(Components, MainCameraIsTheTaggedOneWithTheLowestDepth) {
    world.Names().SetTags({"MainCamera"});
    EXPECT_EQ(engine::Camera::Main(), nullptr);
    auto& plain = AddCamera("Untagged", -5);
    EXPECT_EQ(engine::Camera::Main(), &plain);
    auto& tagged = AddCamera("MainCamera", 3);
    auto& taggedLower = AddCamera("MainCamera", 1);
    EXPECT_EQ(engine::Camera::Main(), &taggedLower);
    taggedLower.SetEnabled(false);
    EXPECT_EQ(engine::Camera::Main(), &tagged);
}

TEST_F(Components, CameraMapsWorldToScreenLeftHanded) {
    auto& camera = AddCamera();
    const Vector2 screen(720, 1280);
    // A point on the view axis lands in the middle of the screen, 720 / 2 and 1280 / 2. The z
    // result is the distance in front of the camera, not a 0 to 1 depth, which is why a point
    // behind gives a negative value.
    const Vector3 ahead = camera.WorldToScreen({0, 0, 10}, screen);
    EXPECT_THAT(ahead.x, FloatNear(360, 1e-3f));
    EXPECT_THAT(ahead.y, FloatNear(640, 1e-3f));
    EXPECT_THAT(ahead.z, FloatNear(10, 1e-4f));
    EXPECT_GT(camera.WorldToScreen({1, 0, 10}, screen).x, 360);  // +x is right
    EXPECT_GT(camera.WorldToScreen({0, 1, 10}, screen).y, 640);  // +y is up (bottom-left origin)
    EXPECT_LT(camera.WorldToScreen({0, 0, -10}, screen).z, 0);   // behind
    // Turned right (positive y rotation), the camera sees +x straight ahead.
    camera.GetTransform().SetEulerAngles({0, 90, 0});
    // A yaw of 90 degrees swings the forward axis from +z to +x, so this point is back at the
    // horizontal centre.
    EXPECT_THAT(camera.WorldToScreen({10, 0, 0}, screen).x, FloatNear(360, 1e-2f));
}

// A round trip: project a point to a pixel, cast a ray through that pixel and check that it heads
// for the point. The camera is moved and turned on two axes so that a mistake in its transform
// can't cancel out.
TEST_F(Components, ScreenRayPassesThroughThePixelsPoint) {
    auto& camera = AddCamera();
    camera.GetTransform().SetPosition({1, 2, -3});
    camera.GetTransform().SetEulerAngles({20, 30, 0});
    const Vector2 screen(720, 1280);
    const Vector3 target(2, 0, 5);
    const Vector3 pixel = camera.WorldToScreen(target, screen);
    const auto [origin, direction] = camera.ScreenRay(Vector2(pixel), screen);
    const Vector3 toTarget = glm::normalize(target - origin);
    // With unit vectors this is the cosine of the angle between them; 0.99999 allows about a
    // quarter of a degree.
    EXPECT_GT(glm::dot(toTarget, direction), 0.99999f);
}

TEST_F(Components, ParticlesBurstEmitAtTheirRateAndExpire) {
    auto& o = world.CreateObject("Sparks");
    auto* ps = o.AddComponent<engine::ParticleSystem>();
    // Adding the component has already started it with its default settings, so this doesn't
    // prevent that first play. The Play below is what emits the burst of 5.
    ps->playOnEnable = false;
    ps->burst = 5;
    ps->rate = 10;
    ps->duration = 1;
    ps->lifetime = 0.5f;
    ps->Play();
    EXPECT_EQ(ps->Particles().size(), 5u);
    ps->Simulate(0.25f);  // 2.5 emitted: 2 now, the half carried over
    EXPECT_EQ(ps->Particles().size(), 7u);
    ps->Simulate(0.0f);  // paused time changes nothing
    EXPECT_EQ(ps->Particles().size(), 7u);
    // The carried half plus 10 * 0.3 makes 3.5, so 3 are born and a half is carried again: 7 - 5 +
    // 3 = 5.
    ps->Simulate(0.3f);  // the burst dies (age 0.55), 3 more born
    EXPECT_EQ(ps->Particles().size(), 5u);
    // The clock reaches 1.05 s, past the duration of 1. The system stops playing but counts as
    // alive while its last particles remain; another 0.5 s, a full lifetime, sees them out.
    ps->Simulate(0.5f);  // emission ends at 1 s without a loop
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    ps->Simulate(0.5f);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Components, ParticlesMoveAndChangeOverLife) {
    auto& o = world.CreateObject("Sparks");
    o.GetTransform().SetPosition({0, 1, 0});
    auto* ps = o.AddComponent<engine::ParticleSystem>();
    ps->playOnEnable = false;
    ps->rate = 0;
    ps->burst = 20;
    ps->speed = 2;
    ps->spread = 0;  // straight up the object's +y
    ps->lifetime = 2;
    ps->startColour = {1, 0, 0, 1};
    ps->endColour = {0, 0, 1, 0};
    ps->Play();
    ps->Simulate(0.5f);
    for (const auto& p : ps->Particles()) {
        // From the object's y of 1, half a second at speed 2 adds 1. The result is 2 because
        // positions are in world space, not relative to the object.
        EXPECT_THAT(p.position.y, FloatNear(2, 1e-4f));
        EXPECT_THAT(p.position.x, FloatNear(0, 1e-4f));
    }
    // The argument is the fraction of life passed, not seconds: 0.5 is halfway between the two
    // colours, alpha included.
    EXPECT_EQ(ps->ColourAt(0.5f), engine::Colour(0.5f, 0, 0.5f, 0.5f));
    ps->Stop();
    ps->Simulate(0.1f);
    // With a rate of 0 nothing joins the burst, and at age 0.6 of 2 seconds none has died. Stop
    // ends emission and leaves the particles, while Clear drops them at once.
    EXPECT_EQ(ps->Particles().size(), 20u);  // stopping lets them live on
    ps->Clear();
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Components, ParticlesPlayWhenEnabledAndVanishWhenDisabled) {
    auto& o = world.CreateObject("Sparks");
    auto* ps = o.AddComponent<engine::ParticleSystem>();  // playOnEnable by default
    ps->burst = 3;  // too late for the first play, which already happened
    EXPECT_TRUE(ps->IsPlaying());
    o.SetActive(false);
    EXPECT_FALSE(ps->IsAlive());
    o.SetActive(true);
    // Enabling plays from the start again, this time with the burst set above.
    EXPECT_EQ(ps->Particles().size(), 3u);
}

TEST_F(Components, RenderStageTurnsCameraFacingTextsAndSimulatesParticles) {
    world.Names().SetTags({"MainCamera"});
    // Texts turn towards the main camera, so this one carries the tag that selects it.
    auto& camera = AddCamera("MainCamera");
    camera.GetTransform().SetEulerAngles({30, 45, 0});
    auto* facing = world.CreateObject("Label").AddComponent<engine::WorldText>();
    facing->faceCamera = true;
    auto* fixed = world.CreateObject("Fixed").AddComponent<engine::WorldText>();
    auto* ps = world.CreateObject("Sparks").AddComponent<engine::ParticleSystem>();
    ps->lifetime = 0.1f;
    ps->burst = 4;
    ps->Play();
    engine::Graphics graphics;  // nothing opened: components still update
    // The step of 0.2 s is longer than the 0.1 s lifetime, so the burst is gone afterwards. The
    // check below asks for fewer than 4, not for none, since the default rate may have emitted new
    // particles.
    graphics.Frame(world, 0.2f);
    EXPECT_LT(engine::math::Angle(facing->GetTransform().Rotation(), camera.GetTransform().Rotation()),
              1e-3f);
    // The quaternion is written w first, so (1, 0, 0, 0) is no rotation: a text that doesn't ask
    // to face the camera keeps its own.
    EXPECT_LT(engine::math::Angle(fixed->GetTransform().Rotation(), engine::Quaternion(1, 0, 0, 0)), 1e-3f);
    EXPECT_LT(ps->Particles().size(), 4u);
    // With nothing opened the screen size still has a usable default, and reading a frame gives an
    // empty image instead of failing.
    EXPECT_EQ(graphics.ScreenSize(), Vector2(720, 1280));
    EXPECT_TRUE(graphics.ReadFrame().rgba.empty());
}

// Render components and assets authored in data files.
class RenderData : public ::testing::Test {
protected:
    // Holds the data files a test writes and the engine that reads them. The tests write their
    // files first and then call Start.
    sinkhole::test::TestEngine env{"render-data"};
};

TEST_F(RenderData, ScenesAuthorRenderersMaterialsAndMeshes) {
    env.Write("Materials/Glass",
              R"({"type": "Material", "colour": [0, 0.5, 1, 0.4], "mode": "Transparent", "lit": false})");
    env.Write("Meshes/Ball", R"({"type": "Mesh", "primitive": "Sphere", "segments": 12})");
    env.Write("project", R"({"scenes": ["Scenes/Main"]})");
    env.Write("Scenes/Main", R"({"scene": [
        {"name": "Ball", "components": [{"type": "MeshRenderer", "mesh": "Meshes/Ball", "material": "Materials/Glass",
                                          "colour": [1, 1, 1, 0.5]}]},
        {"name": "Label", "components": [{"type": "WorldText", "text": "+15xp", "size": 2, "align": "Left",
                                           "faceCamera": true}]},
        {"name": "Sparks", "components": [{"type": "ParticleSystem", "burst": 7, "shape": "Sphere",
                                            "playOnEnable": false}]},
        {"name": "Eye", "components": [{"type": "Camera", "fieldOfView": 40, "clear": "DepthOnly"}]}
    ]})");
    auto& engine = env.Start();
    // Asserted, not just expected, because the lookups below dereference FindObject's result and
    // would crash if the scene hadn't loaded.
    ASSERT_TRUE(engine.GetAssets().LoadProject(engine.GetWorld()));
    ASSERT_TRUE(engine.Start(0));
    auto& world = engine.GetWorld();
    auto* ball = world.FindObject("Ball")->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->DrawnMaterial().mode, engine::BlendMode::Transparent);
    EXPECT_FALSE(ball->DrawnMaterial().lit);
    // The renderer's own colour stays apart from its material's: alpha is 0.5 here and 0.4 in the
    // material file.
    EXPECT_EQ(ball->colour.a, 0.5f);
    ASSERT_NE(ball->DrawnMesh(), nullptr);
    EXPECT_EQ(ball->DrawnMesh()->primitive, engine::Primitive::Sphere);
    // The first and last column of each ring share positions but need different texture
    // coordinates, hence 12 + 1 columns, and 6 rings have 6 + 1 rows: 91 vertices.
    EXPECT_EQ(ball->DrawnMesh()->VertexCount(), 13u * 7);  // 12 segments, 6 rings, seams doubled
    auto* label = world.FindObject("Label")->GetComponent<engine::WorldText>();
    EXPECT_EQ(label->text, "+15xp");
    EXPECT_EQ(label->align, engine::HAlign::Left);
    EXPECT_TRUE(label->faceCamera);
    EXPECT_EQ(world.FindObject("Sparks")->GetComponent<engine::ParticleSystem>()->shape,
              engine::EmitterShape::Sphere);
    auto* eye = world.FindObject("Eye")->GetComponent<engine::Camera>();
    EXPECT_EQ(eye->fieldOfView, 40);
    EXPECT_EQ(eye->clear, engine::ClearMode::DepthOnly);
    // The published methods are reachable by name.
    EXPECT_NE(engine::reflect::TypeOf<engine::ParticleSystem>().FindMethod("Play"), nullptr);
    // Runs the loaded scene for two frames, so a component that loads but fails on update would
    // show up as well.
    engine.RunFrames(2);
    EXPECT_FALSE(engine.QuitRequested());
}

TEST_F(RenderData, UnknownPrimitiveIsADataErrorNamingTheFile) {
    env.Write("Meshes/Bad", R"({"type": "Mesh", "primitive": "Teapot"})");
    auto& engine = env.Start();
    // Has to exist before the load, because it collects what is logged during its lifetime.
    engine::log::Capture capture;
    EXPECT_FALSE(engine.GetAssets().Load<engine::Mesh>("Meshes/Bad").Ok());
    EXPECT_TRUE(capture.Contains("Meshes/Bad"));
    EXPECT_TRUE(capture.Contains("Teapot"));
}

TEST_F(RenderData, MeshFilesGiveTheirOwnGeometryWithSmoothNormals) {
    // A square in x-z, wound clockwise seen from above.
    env.Write("Meshes/Square", R"({"type": "Mesh", "vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 1], [1, 0, 0]],
                                   "triangles": [0, 1, 2, 0, 2, 3]})");
    auto& engine = env.Start();
    auto loaded = engine.GetAssets().Load<engine::Mesh>("Meshes/Square");
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    const engine::Mesh* square = *loaded;
    ASSERT_EQ(square->VertexCount(), 4u);
    EXPECT_EQ(square->Vertices()[2].position, Vector3(1, 0, 1));
    // The file gives no normals, so these are computed from the winding: (0, 0, 1) cross (1, 0, 1)
    // is (0, 1, 0), straight up. The opposite winding would give -1.
    for (const auto& v : square->Vertices()) EXPECT_NEAR(v.normal.y, 1, 1e-5);
    EXPECT_EQ(std::vector<std::uint32_t>(square->Indices().begin(), square->Indices().end()),
              (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(square->vertices.empty());  // read at load, kept once: in the geometry
}

struct BadGeometry {
    const char* text;
    const char* message;
};
// Joins the engine fixture to gtest's parameters, so each bad file runs with a fresh engine and an
// error count starting from zero.
class BadMeshFiles : public RenderData, public ::testing::WithParamInterface<BadGeometry> {};

TEST_P(BadMeshFiles, AreRefusedWithTheFileAndThePlace) {
    env.Write("Meshes/Bad", GetParam().text);
    auto& engine = env.Start();
    engine::log::Capture capture;
    const auto bad = engine.GetAssets().Load<engine::Mesh>("Meshes/Bad");
    ASSERT_FALSE(bad.Ok());
    // The place must follow the file name directly, so the two are matched as one string.
    EXPECT_THAT(bad.Error(), ::testing::HasSubstr(std::string("Meshes/Bad.json: ") + GetParam().message));
    EXPECT_TRUE(capture.Contains(GetParam().message));
    // One bad file counts as one error, not one for each message or bad index.
    EXPECT_EQ(engine.GetAssets().ErrorCount(), 1);
}
// Places are paths into the JSON, counted from zero: "/triangles/2" is the third number in the
// list, not the third triangle. With 3 vertices the valid indices are 0 to 2, so 3 is the first
// one refused. The last case is valid JSON with usable values, refused because it names two
// sources for one geometry.
INSTANTIATE_TEST_SUITE_P(
    Geometry, BadMeshFiles,
    ::testing::Values(
        BadGeometry{
            R"({"type": "Mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 1, 3]})",
            "/triangles/2: vertex index 3 is out of range (3 vertices)"},
        BadGeometry{R"({"type": "Mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 0, 1]], "triangles": [0, 1]})",
                    "/triangles: 2 indices is not a whole number of triangles"},
        BadGeometry{R"({"type": "Mesh", "vertices": [[0, 0, 0]], "triangles": [0, -1, 0]})",
                    "/triangles/1: vertex index -1 is out of range (1 vertices)"},
        BadGeometry{R"({"type": "Mesh", "primitive": "Cube", "vertices": [[0, 0, 0]]})",
                    "/vertices: give a primitive or vertices, not both"}));

}  // namespace
