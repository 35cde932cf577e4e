/*
 * Runs a small engine world and checks how a CameraBrain chooses one VirtualCamera and moves the
 * real camera accordingly. The fixture builds the lens object and a target, and tests add virtual
 * cameras that follow that target at an offset. Changes to priorities, offsets or the target are
 * made first, then the engine is stepped, and only then are the live camera and the lens position
 * read. The last test builds the same arrangement from JSON data instead of code.
 */
#include <gmock/gmock.h>

#include "engine/camera/camera.h"
#include "support/test_engine.h"

namespace {

using engine::Vector3;
using engine::CameraBrain;
using engine::FollowOffsetBody;
using engine::VirtualCamera;

// The tolerance applies to the distance between the two points, not to each component.
MATCHER_P(Near, expected, "") {
    return glm::length(arg - expected) < 1e-3f;
}

class CameraBrainTest : public testing::Test {
protected:
    CameraBrainTest() {
        auto& main = world().CreateObject("Main Camera");
        main.SetTag("MainCamera");
        lens = main.AddComponent<engine::Camera>();
        brain = main.AddComponent<CameraBrain>();
        // Without a blend a change of live camera shows in full after one frame; the blending
        // tests set their own duration.
        brain->blendSeconds = 0;
        target = &world().CreateObject("Target").GetTransform();
    }

    engine::World& world() { return engine.GetWorld(); }

    // Both the camera and its body go on one new object. With the default offset and the target at
    // the origin, the lens ends up five above it and ten back along z.
    VirtualCamera& Add(const std::string& name, int priority, Vector3 offset = {0, 5, -10}) {
        auto& o = world().CreateObject(name);
        auto* c = o.AddComponent<VirtualCamera>();
        c->priority = priority;
        c->follow = target;
        o.AddComponent<FollowOffsetBody>()->followOffset = offset;
        return *c;
    }
    void Frame() { engine.Step(1.0f / 60); }
    Vector3 Lens() const { return brain->GetTransform().Position(); }

    // Members are initialised in this order and before the constructor body, so env exists when
    // engine is bound to it, and engine is bound when the body calls world().
    sinkhole::test::TestEngine env{"Cameras"};
    engine::Engine& engine = env.Start();
    engine::Camera* lens = nullptr;
    CameraBrain* brain = nullptr;
    engine::Transform* target = nullptr;
};

TEST_F(CameraBrainTest, TheHighestPriorityIsLive) {
    // Each offset has its own height, so the y of the lens tells which camera is driving it.
    auto& low = Add("Low", 10, {0, 1, 0});
    auto& high = Add("High", 20, {0, 2, 0});
    auto& middle = Add("Middle", 15, {0, 3, 0});
    Frame();
    EXPECT_EQ(brain->LiveCamera(), &high);
    EXPECT_TRUE(high.IsLive());
    EXPECT_FALSE(low.IsLive());
    EXPECT_THAT(Lens(), Near(Vector3(0, 2, 0)));

    middle.SetPriority(25);
    Frame();
    EXPECT_EQ(brain->LiveCamera(), &middle);
    EXPECT_THAT(Lens(), Near(Vector3(0, 3, 0)));

    // Middle still has the highest priority, 25, but an inactive owner takes it out of the choice
    // and High follows with 20.
    middle.Owner().SetActive(false);
    Frame();
    EXPECT_EQ(brain->LiveCamera(), &high);
}

TEST_F(CameraBrainTest, AmongEqualPrioritiesTheMostRecentlyRaisedIsLive) {
    auto& a = Add("A", 10);
    auto& b = Add("B", 10);
    Frame();
    EXPECT_EQ(brain->LiveCamera(), &b) << "enabled last";
    // Calling SetPriority counts as a raise even when the value stays 10, so it moves a ahead of
    // b.
    a.SetPriority(10);
    Frame();
    EXPECT_EQ(brain->LiveCamera(), &a);
    b.priority = 10;  // same value written again: not a raise
    Frame();
    EXPECT_EQ(brain->LiveCamera(), &a);
    b.priority = 11;  // written directly, as data and code may
    Frame();
    EXPECT_EQ(brain->LiveCamera(), &b);
}

// Handing out rising priorities makes the camera named last live, also when a
// camera is named twice.
TEST_F(CameraBrainTest, RisingPrioritiesMakeTheLastNamedCameraLive) {
    std::vector<VirtualCamera*> cameras = {&Add("Zero", 5), &Add("One", 5)};
    int priority = 10;
    auto update = [&](int step) {
        // The counter is raised before use, so the three calls hand out 11, 12 and 13, and Zero
        // ends at 13 against 12 for One.
        cameras[step]->SetPriority(++priority);
        Frame();
        return brain->LiveCamera();
    };
    EXPECT_EQ(update(0), cameras[0]);
    EXPECT_EQ(cameras[0]->Priority(), 11);
    EXPECT_EQ(update(1), cameras[1]);
    EXPECT_EQ(update(0), cameras[0]);
    EXPECT_EQ(cameras[0]->Priority(), 13);
}

TEST_F(CameraBrainTest, TheLiveCameraFollowsItsTargetAtItsOffset) {
    auto& cam = Add("Follow", 10, {1, 4, -6});
    target->SetPosition({3, 0, 2});
    Frame();
    // The offset is added along the world axes: (3, 0, 2) + (1, 4, -6) = (4, 4, -4).
    EXPECT_THAT(Lens(), Near(Vector3(4, 4, -4)));
    target->SetPosition({3, 0, 12});
    Frame();
    EXPECT_THAT(Lens(), Near(Vector3(4, 4, 6)));
    // The offset can be read and written through the body.
    FollowOffsetBody* body = cam.Body();
    ASSERT_NE(body, nullptr);
    EXPECT_THAT(body->Offset(), Near(Vector3(1, 4, -6)));
    // The target still stands at (3, 0, 12), so the new offset must put the lens at (3, 10, 12).
    body->SetOffset({0, 10, 0});
    Frame();
    EXPECT_THAT(Lens(), Near(Vector3(3, 10, 12)));
}

TEST_F(CameraBrainTest, AnOffsetInTargetSpaceTurnsWithTheTarget) {
    auto& cam = Add("Behind", 10, {0, 0, -5});
    cam.Body()->targetSpace = true;
    target->SetEulerAngles({0, 90, 0});  // +z turns towards +x
    Frame();
    // The quarter turn carries the target's own -z to the world's -x, so five behind becomes (-5,
    // 0, 0); along the world axes it would have stayed (0, 0, -5).
    EXPECT_THAT(Lens(), Near(Vector3(-5, 0, 0)));
}

TEST_F(CameraBrainTest, ACameraWithLookAtFacesIt) {
    auto& cam = Add("Look", 10, {0, 0, -10});
    cam.lookAt = target;
    Frame();
    // The lens stands at z = -10 and the target at the origin, so the direction to it is +z.
    EXPECT_THAT(brain->GetTransform().Forward(), Near(Vector3(0, 0, 1)));
}

TEST_F(CameraBrainTest, ALiveChangeBlendsBrieflyFromWhereTheCameraWas) {
    brain->blendSeconds = 0.5f;
    // With a linear ease the position is proportional to the time passed: 0.25 of 0.5 seconds is
    // half of the ten units, x = 5.
    brain->blendEase = engine::tween::Ease::Linear;
    auto& a = Add("A", 10, {0, 0, 0});
    auto& b = Add("B", 5, {10, 0, 0});
    // This frame makes A live. Without it B would be the first live camera, which is cut to, and
    // there would be no blend to observe.
    Frame();
    EXPECT_THAT(Lens(), Near(Vector3(0, 0, 0))) << "the first live camera is cut to";
    EXPECT_FALSE(brain->IsBlending());
    b.SetPriority(20);
    engine.RunSeconds(0.25);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(Lens().x, 5, 0.25f);
    // Together with the quarter second above this makes 0.55 seconds, just past the end of the
    // blend.
    engine.RunSeconds(0.3);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_THAT(Lens(), Near(Vector3(10, 0, 0)));
    (void)a;
}

TEST_F(CameraBrainTest, ABlendStandsStillWhileTheGameIsPausedUnlessItIgnoresTimeScale) {
    brain->blendSeconds = 1;
    Add("A", 10, {0, 0, 0});
    auto& b = Add("B", 5, {10, 0, 0});
    Frame();
    b.SetPriority(20);
    engine.GetClock().SetTimeScale(0);
    // Two seconds is twice the length of the blend, yet at time scale 0 none of it may count.
    engine.RunSeconds(2);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(Lens().x, 0, 1e-3f);
    brain->ignoreTimeScale = true;
    // The blend now runs on unscaled time and still has its whole second ahead, which 1.1 seconds
    // covers.
    engine.RunSeconds(1.1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(Lens().x, 10, 1e-3f);
}

TEST_F(CameraBrainTest, TheLiveCameraSetsTheLens) {
    auto& cam = Add("Wide", 10);
    cam.fieldOfView = 80;
    Frame();
    EXPECT_FLOAT_EQ(lens->fieldOfView, 80);
}

TEST_F(CameraBrainTest, DampingClosesTheGapOverTime) {
    auto& cam = Add("Soft", 10, {0, 0, 0});
    cam.Body()->damping = 0.5f;
    Frame();
    target->SetPosition({10, 0, 0});
    // One frame after the jump the lens must have left 0 without having reached 10.
    Frame();
    const float early = Lens().x;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 10);
    // Three seconds is six times the damping value, by which time less than a hundredth of a unit
    // may remain.
    engine.RunSeconds(3);
    EXPECT_NEAR(Lens().x, 10, 0.01f);
}

TEST(CameraDataTest, CamerasAreAuthoredInData) {
    sinkhole::test::TestEngine env("CameraData");
    env.Write("project", R"({"tags": ["MainCamera"], "scenes": ["Scenes/Cams"]})");
    // The path matches the entry under "scenes" in the project, and "follow" refers to the target
    // by its object's name.
    env.Write("Scenes/Cams", R"({"scene": [
        {"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "CameraBrain", "blendSeconds": 0}]},
        {"name": "Player", "position": [1, 0, 1]},
        {"name": "Vcam", "components": [
            {"type": "VirtualCamera", "priority": 12, "follow": "Player"},
            {"type": "FollowOffsetBody", "followOffset": [0, 8, -8]}]}
    ]})");
    auto& e = env.Start();
    // The project is loaded into the world of the started engine first, and only then can its
    // scene be started by index 0.
    ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
    ASSERT_TRUE(e.Start(0));
    e.RunFrames(2);
    auto* brain = e.GetWorld().FindFirst<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    ASSERT_NE(brain->LiveCamera(), nullptr);
    EXPECT_EQ(brain->LiveCamera()->Priority(), 12);
    // The player's position plus the authored offset: (1, 0, 1) + (0, 8, -8) = (1, 8, -7).
    EXPECT_THAT(brain->GetTransform().Position(), Near(Vector3(1, 8, -7)));
}

}  // namespace
