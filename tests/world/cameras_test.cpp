/*
 * Steps small scenes written as JSON to check two components. CameraControl makes a camera live by
 * giving it the next higher priority, and Fader changes the alpha of the renderers it has
 * collected, either when the follow camera enters or leaves its trigger or on command. The frame
 * counts fit steps of 0.02 s with one frame to spare: 36 frames for a fade of 0.7 s, 51 for one of
 * a second.
 */
#include "world/camera_control.h"
#include "world/fader.h"
#include "world_fixture.h"

using Game::Scripts::Play::CameraControl;
using Game::Scripts::Play::Fader;
using namespace world_testing;

namespace {

class CameraControlTest : public WorldTest {
protected:
    void SetUp() override {
        // Cam0 starts at 10 and Cam1 at 9, so the first priority handed out, 11, already beats
        // both. With no blend time, a change of camera need not be waited for.
        StartScene(R"({"name": "Main Camera", "components": [
              {"type": "Camera"}, {"type": "CameraBrain", "blendSeconds": 0}]},
            {"name": "Cam0", "components": [{"type": "VirtualCamera", "priority": 10}]},
            {"name": "Cam1", "components": [{"type": "VirtualCamera", "priority": 9}]},
            {"name": "Control", "components": [{"type": "CameraControl",
              "followerCameras": ["Cam0", "Cam1"]}]})");
        Frames();
    }
    engine::VirtualCamera& Cam(const char* name) { return *Object(name).GetComponent<engine::VirtualCamera>(); }
    engine::VirtualCamera* Live() {
        return Object("Main Camera").GetComponent<engine::CameraBrain>()->LiveCamera();
    }
};

TEST_F(CameraControlTest, HandsOutRisingPrioritiesSoTheCameraNamedLastIsLive) {
    CameraControl& control = *CameraControl::Instance();
    control.UpdateCamera(0);
    Frames();
    // Cam0 was live before the call and is raised all the same.
    EXPECT_EQ(Cam("Cam0").Priority(), 11);
    EXPECT_EQ(Live(), &Cam("Cam0"));

    control.UpdateCamera(1);
    Frames();
    EXPECT_EQ(Cam("Cam1").Priority(), 12);
    EXPECT_EQ(Live(), &Cam("Cam1"));

    control.UpdateCamera(0);
    Frames();
    // One counter serves both cameras: 11 went to Cam0 and 12 to Cam1, so Cam0 now gets 13 and not
    // its old value plus one.
    EXPECT_EQ(Cam("Cam0").Priority(), 13);
    EXPECT_EQ(Live(), &Cam("Cam0"));
    EXPECT_EQ(control.Priority(), 13);
}

TEST_F(CameraControlTest, NamingTheLiveCameraAgainRaisesItAgain) {
    CameraControl& control = *CameraControl::Instance();
    control.UpdateCamera(0);
    control.UpdateCamera(0);
    Frames();
    // Two calls without a frame between them count twice, from 10 to 11 to 12; naming the live
    // camera is not skipped.
    EXPECT_EQ(Cam("Cam0").Priority(), 12);
    EXPECT_EQ(Live(), &Cam("Cam0"));
}

// A scenery piece with a trigger volume and four renderers below it: a plain one,
// one whose child emits particles, one carrying a world text, and an inactive one.
class FaderTest : public WorldTest {
protected:
    void SetUp() override {
        // The tags and the material must be on disk before StartScene, whose objects name them.
        env.Write("project", R"({"tags": ["Player", "Follower", "FollowerCam"], "scenes": ["T"]})");
        env.Write("Glass", R"({"type": "Material", "mode": "Transparent", "colour": [1, 1, 1, 1]})");
        // The trigger reaches from z 8 to 12. Both spheres start well outside it, at -10 and -20,
        // and being kinematic without gravity they stay where a test places them.
        StartScene(R"({"name": "Wall", "position": [0, 0, 10], "components": [
              {"type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true}, {"type": "Fader"}],
             "children": [
              {"name": "Plain", "components": [{"type": "MeshRenderer", "material": "Glass"}]},
              {"name": "Smoky", "components": [{"type": "MeshRenderer", "material": "Glass"}], "children": [
                {"name": "Smoke", "components": [{"type": "ParticleSystem"}]}]},
              {"name": "Sign", "components": [{"type": "MeshRenderer", "material": "Glass"},
                                              {"type": "WorldText", "text": "EXIT"}]},
              {"name": "Hidden", "active": false, "components": [{"type": "MeshRenderer", "material": "Glass"}]}]},
            {"name": "FollowCam", "tag": "FollowerCam", "position": [0, 0, -10], "components": [
              {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
              {"type": "SphereCollider", "radius": 0.5}]},
            {"name": "Ball", "tag": "Player", "position": [0, 0, -20], "components": [
              {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
              {"type": "SphereCollider", "radius": 0.5}]})");
        Frames();
    }
    float Alpha(const char* path) {
        auto* r = Object(path).GetComponent<engine::MeshRenderer>();
        // Reads the material as drawn, so a renderer that was never faded gives the alpha of the
        // shared material.
        return r->DrawnMaterial().colour.a;
    }
    Fader& TheFader() { return *Object("Wall").GetComponent<Fader>(); }
    void Place(const char* name, engine::Vector3 p) { Object(name).GetTransform().SetPosition(p); }
};

TEST_F(FaderTest, KeepsRenderersWithoutParticlesOrTextsInHierarchyOrder) {
    std::vector<std::string> kept;
    for (const auto& r : TheFader().Renderers()) kept.push_back(r->Owner().Name());
    // Smoky drops out for the particles of its child and Sign for the text on its own object.
    // Hidden stays, since inactive objects are collected too.
    EXPECT_THAT(kept, testing::ElementsAre("Plain", "Hidden"));
}

TEST_F(FaderTest, TheFollowCameraInsideFadesToATenthAndLeavingBringsItBack) {
    Place("FollowCam", {0, 0, 10});
    Frames(36);  // 0.7 s after the enter report
    EXPECT_NEAR(Alpha("Wall/Plain"), 0.1f, 1e-5f);
    EXPECT_NEAR(Alpha("Wall/Hidden"), 0.1f, 1e-5f);
    EXPECT_EQ(Alpha("Wall/Smoky"), 1);  // never fades
    EXPECT_EQ(Alpha("Wall/Sign"), 1);
    // All four renderers name the same material, so a fade must work on a copy of its own; one
    // that is left out never gets a copy.
    EXPECT_EQ(Object("Wall/Smoky").GetComponent<engine::MeshRenderer>()->HasMaterialInstance(), false);

    Place("FollowCam", {0, 0, -10});
    Frames(36);
    EXPECT_NEAR(Alpha("Wall/Plain"), 1, 1e-5f);
}

TEST_F(FaderTest, EnteringAndLeavingWithinTheFadeEndsOpaque) {
    Place("FollowCam", {0, 0, 10});
    Frames(10);
    // Leaves after 10 of the 36 frames, so the fade back starts while the first is still running.
    // The first ends near frame 36 and the second near 46, which gives the later one the last
    // word; the 53 frames run in all are past both.
    Place("FollowCam", {0, 0, -10});
    Frames(3);
    EXPECT_LT(Alpha("Wall/Plain"), 1);  // both tweens are under way
    Frames(40);
    EXPECT_NEAR(Alpha("Wall/Plain"), 1, 1e-5f);
}

TEST_F(FaderTest, OtherCollidersAreIgnored) {
    // Same kind of body and collider as the follow camera but another tag, and kept inside for
    // longer than a whole fade.
    Place("Ball", {0, 0, 10});
    Frames(40);
    EXPECT_EQ(Alpha("Wall/Plain"), 1);
}

TEST_F(FaderTest, CommandsFadeOverOneSecondToTheirTargets) {
    // Despite its name the command stops at 0.2, which is also not the 0.1 that the trigger fades
    // to.
    TheFader().SetRendererAlpha0();
    Frames(26);
    EXPECT_GT(Alpha("Wall/Plain"), 0.2f);  // 0.5 s in
    Frames(25);
    EXPECT_NEAR(Alpha("Wall/Plain"), 0.2f, 1e-5f);
    TheFader().SetRendererAlpha1();
    Frames(51);
    EXPECT_NEAR(Alpha("Wall/Plain"), 1, 1e-5f);
}

TEST_F(FaderTest, RenderersAddedLaterFadeOnlyAfterAnotherCollection) {
    engine::SceneObject& late = env.Get().GetWorld().CreateObject("Late");
    // Becoming a child of the wall does not add it to the renderers collected earlier.
    late.GetTransform().SetParent(&Object("Wall").GetTransform());
    late.AddComponent<engine::MeshRenderer>();
    TheFader().SetRendererAlpha0();
    Frames(51);
    EXPECT_EQ(late.GetComponent<engine::MeshRenderer>()->DrawnMaterial().colour.a, 1);
    TheFader().GetAllRenderers();
    TheFader().SetRendererAlpha0();
    Frames(51);
    EXPECT_NEAR(late.GetComponent<engine::MeshRenderer>()->DrawnMaterial().colour.a, 0.2f, 1e-5f);
}

TEST_F(FaderTest, ARendererDestroyedWhileFadingEndsItsTweenQuietly) {
    TheFader().SetRendererAlpha0();
    Frames(5);
    // Gone after 5 of the 51 frames. The other renderer of the same command must still reach its
    // target.
    env.Get().GetWorld().Destroy(Object("Wall/Plain"));
    Frames(60);
    EXPECT_NEAR(Alpha("Wall/Hidden"), 0.2f, 1e-5f);
}

}  // namespace
