// Plays the game by itself through the same input as a player: it taps the
// screen to start a loaded level, holds a finger on the on-screen joystick and
// drags it toward where it wants the character to go, and answers the buff
// offer with taps on its buttons: one item for free, then (chosen at random)
// another through the rewarded advertisement, whose close button it taps when
// the countdown is over, or the decline. It only looks at the game (where the
// character, the blocks, the pad and the buttons are); every change it makes
// goes through engine::Input, so what it does a player could do.
//
// Where it goes: the current area's pad once it shows, else the nearest block:
// a living one to stand at the blades' reach from, a dead one still lying on the
// ground to stand on (it drops into the opening). While no block dies for a
// while it tries the next nearest instead. It keeps a tally for its summary line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "mining/blocks.h"

namespace Autoplay {

// What one run of the pilot came to.
struct Tally {
    int areasPassed = 0;      // area changes since the pilot started
    int blocksDestroyed = 0;  // blocks seen alive that then died (fragments not counted)
    int offersTaken = 0;      // buff offers in which it took the free item
    int stepsBought = 0;      // upgrade-track steps gained since the pilot started
};

// "areas passed 3, blocks destroyed 140, offers taken 0, steps bought 0"
std::string Summary(const Tally& tally);

class Autopilot : public engine::Component {
public:
    // The first live pilot of the current world, or nullptr.
    static Autopilot* Find();

    const Tally& GetTally() const { return tally_; }
    // The tally brought up to now: what the rest of the frame after the pilot's
    // own tick changed (an area passed in the run's last frame) counted too.
    const Tally& CurrentTally() {
        Observe();
        return tally_;
    }

    // Seconds of game time between position reports under the tag "autoplay"
    // (0: none).
    float logEvery = 1;
    // Seconds on one block with none dying before it tries another (more than
    // a turn of the blade ring).
    float patience = 4;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    // The stick deflection wanted this frame, x right and y forward, length <= 1.
    engine::Vector2 Decide();
    void Drive(engine::Vector2 stick);
    void Observe();
    void Report();

    // Where to tap now, if anywhere: the start of a loaded level, the buff
    // offer's buttons, an advertisement's close button. `hold` is set while one
    // of them needs the screen (the stick is let go).
    std::optional<engine::Vector2> WhatToTap(bool& hold);
    std::optional<engine::Vector2> LevelStart(engine::Vector2 screen, bool& hold);
    void Say(const std::string& what);
    std::string lastSaid_;

    enum class Finger { Up, Tapping, OnStick };
    Finger finger_ = Finger::Up;
    double lastTap_ = -1;  // real time of the last tap
    // Where the pilot is in an open buff offer: nothing yet, or its free item taken.
    enum class OfferStage { None, Pick, Picked };
    OfferStage offerStage_ = OfferStage::None;
    bool watchAd_ = false;  // this offer: one more item through an advertisement, else decline
    int pickIndex_ = 0;      // this offer: which of the items it takes for free
    int stepsAtOffer_ = 0;   // steps on the tracks when the offer opened
    std::optional<double> adSince_;  // real time the advertisement on screen came up
    engine::Vector2 stickCentre_{0, 0};  // where the stick finger came down
    // Blocks of the areas played so far that were alive when last seen.
    std::vector<engine::Ref<Game::Scripts::Play::MineIdle::Blocks>> watched_;
    engine::ObjectId watchedArea_ = 0;
    std::optional<int> firstIndex_;
    std::optional<int> firstSteps_;
    engine::ObjectId targetId_ = 0;
    double targetSince_ = 0;
    int living_ = -1;  // living blocks of the current area when last counted
    int skip_ = 0;     // how many of the nearest blocks to pass over while stuck
    double nextLog_ = 0;
    Tally tally_;
};

}  // namespace Autoplay
