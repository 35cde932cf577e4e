/*
 * Drives the example state machine by injected key presses and checks its states and log messages.
 * The fixture starts an engine, adds the component to an object and steps one frame; each press
 * then runs two frames, one with the keys down and one after their release. Tests read the current
 * state directly and compare the logged messages once the per-frame ones are filtered out.
 */
#include <gmock/gmock.h>

#include <SDL_keyboard.h>

#include "core/fsm/example/bob_script.h"
#include "support/test_engine.h"

using VantorGame::FiniteStateMachineSystem::Example::BobScript;
using VantorGame::FiniteStateMachineSystem::Example::BobStates;

namespace {

class BobTest : public testing::Test {
protected:
    BobTest() : env("core") {
        engine = &env.Start();
        bob = engine->GetWorld().CreateObject("Bob").AddComponent<BobScript>();
        engine->Step(kFrame);
    }
    // Presses the keys together for one frame (they are down in the frame after the
    // injection) and lets them go in the next.
    void Press(std::initializer_list<engine::Key> keys) {
        for (engine::Key k : keys) engine::Input::Current().InjectKey(k, true);
        engine->Step(kFrame);
        // The release gets its own frame so that the following press starts from keys that are up.
        for (engine::Key k : keys) engine::Input::Current().InjectKey(k, false);
        engine->Step(kFrame);
    }
    // The example's messages that are not per-frame chatter.
    std::vector<std::string> Story() const {
        std::vector<std::string> out;
        for (const auto& t : log.Texts("fsm")) {
            if (t != "I am walking" && t != "I am running" && t != "I am attacking" &&
                t != "Physics calculations also") {
                out.push_back(t);
            }
        }
        return out;
    }
    static constexpr float kFrame = 1.0f / 60;
    static constexpr const char* kType = "VantorGame::FiniteStateMachineSystem::Example::BobScript";

    // Declared before the engine so that it is already capturing while the engine starts and is
    // destroyed after it.
    engine::log::Capture log;
    sinkhole::test::TestEngine env;
    engine::Engine* engine = nullptr;
    BobScript* bob = nullptr;
};

TEST_F(BobTest, StartsAndRefusesToDieBeforeWalking) {
    EXPECT_EQ(bob->CurrentState(), BobStates::Start);
    Press({SDL_SCANCODE_D});
    EXPECT_EQ(bob->CurrentState(), BobStates::Start);
    Press({SDL_SCANCODE_W});
    EXPECT_EQ(bob->CurrentState(), BobStates::Walk);
    EXPECT_THAT(Story(),
                testing::ElementsAre(
                    "Starting Bob",
                    std::string(kType) + " requests transition: Start -> Die is not a defined transition.",
                    "Setting walk"));
    EXPECT_TRUE(log.Contains("I am walking"));
}

TEST_F(BobTest, AttackReturnsAfterOneSecondOfScaledTime) {
    Press({SDL_SCANCODE_W});
    Press({SDL_SCANCODE_R});
    Press({SDL_SCANCODE_A});
    EXPECT_EQ(bob->CurrentState(), BobStates::Attack);
    EXPECT_EQ(bob->previousState, BobStates::Run);
    // About two frames of the attack have passed in Press, so this reaches roughly 0.93 s, short
    // of the one second; the 0.2 s below carries it past, to about 1.13 s.
    engine->RunSeconds(0.9);
    EXPECT_EQ(bob->CurrentState(), BobStates::Attack);
    engine->RunSeconds(0.2);
    EXPECT_EQ(bob->CurrentState(), BobStates::Run);
    EXPECT_TRUE(log.Contains("I am attacking"));
    EXPECT_TRUE(log.Contains("EnterRun"));
}

TEST_F(BobTest, AttackWaitsWhilePaused) {
    Press({SDL_SCANCODE_W});
    Press({SDL_SCANCODE_A});
    engine->GetClock().SetTimeScale(0);
    // With a time scale of 0 these two seconds add nothing to the attack's time, so it still needs
    // the rest of its second after the scale returns to 1.
    engine->RunSeconds(2);
    EXPECT_EQ(bob->CurrentState(), BobStates::Attack);
    engine->GetClock().SetTimeScale(1);
    engine->RunSeconds(1.1);
    EXPECT_EQ(bob->CurrentState(), BobStates::Walk);
}

TEST_F(BobTest, OnlySLeavesDeath) {
    Press({SDL_SCANCODE_W});
    Press({SDL_SCANCODE_D});
    EXPECT_EQ(bob->CurrentState(), BobStates::Die);
    for (engine::Key k : {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_R, SDL_SCANCODE_P}) {
        Press({k});
        EXPECT_EQ(bob->CurrentState(), BobStates::Die) << SDL_GetScancodeName(k);
    }
    // Cleared so that the story covers the revival alone: the message about coming back, then the
    // one logged on entering Start.
    log.Clear();
    Press({SDL_SCANCODE_S});
    EXPECT_EQ(bob->CurrentState(), BobStates::Start);
    EXPECT_THAT(Story(), testing::ElementsAre("I am back from the dead", "Starting Bob"));
}

TEST_F(BobTest, WalkAndDieInOneFrame) {
    // Start cannot go to Die, so Walk has to be entered first within the same frame; the story
    // below holds no refusal message.
    Press({SDL_SCANCODE_W, SDL_SCANCODE_D});
    EXPECT_EQ(bob->CurrentState(), BobStates::Die);
    EXPECT_THAT(Story(), testing::ElementsAre("Starting Bob", "Setting walk", "I am so dead right now"));
}

TEST_F(BobTest, PauseIsLeftByWalkAttackOrRunButNotByP) {
    Press({SDL_SCANCODE_W});
    Press({SDL_SCANCODE_P});
    EXPECT_EQ(bob->CurrentState(), BobStates::Pause);
    EXPECT_EQ(bob->previousState, BobStates::Walk);
    log.Clear();
    Press({SDL_SCANCODE_P});
    EXPECT_EQ(bob->CurrentState(), BobStates::Pause);
    EXPECT_TRUE(Story().empty()) << "P in Pause asks for nothing";
    Press({SDL_SCANCODE_R});
    EXPECT_EQ(bob->CurrentState(), BobStates::Run);
}

}  // namespace
