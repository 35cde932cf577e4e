// A player steers the shipped game through the engine's input, as the window
// feeds it: the mouse dragging the on-screen stick, a finger dragging it, the
// arrow keys and WASD. Each way moves the character the same way on screen.
#include <cmath>
#include <functional>

#include <gmock/gmock.h>

#include "autoplay/autopilot.h"
#include "engine/app/app.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "mining/player.h"
#include "support/scratch.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// The mining demo at its first area, with its stick at the bottom of a 720 x 1280 screen.
class PlayInputTest : public testing::Test {
protected:
    PlayInputTest() {
        engine::EngineOptions options;
        options.dataDir = SINKHOLE_SOURCE_DATA_DIR;
        options.prefsPath = scratch / "prefs.json";
        options.seed = 5;
        engine = std::make_unique<engine::Engine>(options);
        EXPECT_TRUE(engine->GetAssets().LoadProject(engine->GetWorld()));
        const int scene = engine->GetAssets().SceneIndex("MiningDemo");
        EXPECT_GE(scene, 0);
        EXPECT_TRUE(engine->Start(scene));
        // The demo plays itself: here the test is the player.
        for (auto* pilot : engine->GetWorld().FindAll<Autoplay::Autopilot>())
            engine->GetWorld().DestroyImmediate(pilot->Owner());
        engine->RunFrames(30);
    }

    Vector3 Character() {
        auto* player = engine->GetWorld().FindFirst<Game::Scripts::Play::Player>();
        EXPECT_NE(player, nullptr);
        return player ? player->GetTransform().Position() : Vector3(0);
    }
    // The middle of the stick on the screen (bottom-left origin, as the input's).
    Vector2 Stick() {
        engine::Joystick* stick = engine::Joystick::Find("Movement");
        EXPECT_NE(stick, nullptr);
        return stick ? stick->GetComponent<engine::RectTransform>()->ScreenRect().Centre() : Vector2(0);
    }
    engine::Input& In() { return engine->GetInput(); }

    sinkhole::test::ScratchDir scratch{"play-input"};
    std::unique_ptr<engine::Engine> engine;
};

// One way of holding the stick toward a screen direction: press, then release.
struct Steering {
    const char* name;
    std::function<void(engine::Input&, Vector2 stick, Vector2 toward)> press;
    std::function<void(engine::Input&)> release;
};

constexpr float kReach = 90;  // pixels from the stick's middle: past its dead zone

// Screen directions, as the input gives them: x to the right, y up.
engine::Key KeyToward(Vector2 toward, bool letters) {
    if (toward.x > 0) return letters ? SDL_SCANCODE_D : SDL_SCANCODE_RIGHT;
    if (toward.x < 0) return letters ? SDL_SCANCODE_A : SDL_SCANCODE_LEFT;
    if (toward.y > 0) return letters ? SDL_SCANCODE_W : SDL_SCANCODE_UP;
    return letters ? SDL_SCANCODE_S : SDL_SCANCODE_DOWN;
}

// The key last pressed, released again.
engine::Key g_held = SDL_SCANCODE_UNKNOWN;

const Steering kSteerings[] = {
    {"MouseDrag",
     [](engine::Input& in, Vector2 stick, Vector2 toward) {
         in.InjectMouseMove(stick);
         in.InjectMouseButton(0, true);
         engine::Engine::Current().Step(1.0f / 60);
         in.InjectMouseMove(stick + toward * kReach);
     },
     [](engine::Input& in) { in.InjectMouseButton(0, false); }},
    {"TouchDrag",
     [](engine::Input& in, Vector2 stick, Vector2 toward) {
         in.InjectTouchDown(0, stick);
         engine::Engine::Current().Step(1.0f / 60);
         in.InjectTouchMove(0, stick + toward * kReach);
     },
     [](engine::Input& in) { in.InjectTouchUp(0); }},
    {"ArrowKeys",
     [](engine::Input& in, Vector2, Vector2 toward) { in.InjectKey(g_held = KeyToward(toward, false), true); },
     [](engine::Input& in) { in.InjectKey(g_held, false); }},
    {"Wasd",
     [](engine::Input& in, Vector2, Vector2 toward) { in.InjectKey(g_held = KeyToward(toward, true), true); },
     [](engine::Input& in) { in.InjectKey(g_held, false); }},
};

class SteeringTest : public PlayInputTest, public testing::WithParamInterface<Steering> {
protected:
    // Where the character goes while the stick is held toward `toward` for a
    // second, and whether it then stands still once let go.
    Vector3 Held(Vector2 toward, bool& stopped) {
        const Vector3 from = Character();
        GetParam().press(In(), Stick(), toward);
        engine->RunFrames(60);
        GetParam().release(In());
        engine->RunFrames(10);
        const Vector3 released = Character();
        engine->RunFrames(30);
        stopped = glm::length(Character() - released) < 0.05f;
        return Character() - from;
    }
};

// The camera looks down the world's +z from behind the character: right on the
// screen is +x, up the screen is +z.
TEST_P(SteeringTest, MovesTheCharacterTheWayTheStickIsHeldAndStopsWhenLetGo) {
    // The level starts at the first touch, as a player's would.
    In().InjectTouchDown(3, {360, 500});
    engine->RunFrames(2);
    In().InjectTouchUp(3);
    engine->RunFrames(30);
    struct Case {
        Vector2 toward;
        Vector3 expected;
    };
    for (const Case& c : {Case{{1, 0}, {1, 0, 0}}, Case{{0, 1}, {0, 0, 1}}, Case{{-1, 0}, {-1, 0, 0}},
                          Case{{0, -1}, {0, 0, -1}}}) {
        bool stopped = false;
        const Vector3 moved = Held(c.toward, stopped);
        const Vector3 flat(moved.x, 0, moved.z);
        SCOPED_TRACE(testing::Message() << "toward (" << c.toward.x << ", " << c.toward.y << "): moved ("
                                        << moved.x << ", " << moved.z << ")");
        ASSERT_GT(glm::length(flat), 1.0f);
        EXPECT_GT(glm::dot(glm::normalize(flat), c.expected), 0.9f);
        EXPECT_TRUE(stopped);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, SteeringTest, testing::ValuesIn(kSteerings),
                         [](const testing::TestParamInfo<Steering>& p) { return std::string(p.param.name); });

}  // namespace
