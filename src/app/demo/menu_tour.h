// The UI demo scene's driver: plays the menu flow through the player's own
// input path (mouse presses at the widgets' places on screen), so a headless
// run shows every panel in turn. Each step is logged under the tag "demo" with
// the real and the game time; pictures are taken with --screenshot and
// --at-real (real time goes on while the game is paused).
//
//   level loaded: game panel and tutorial; a tap starts the level
//   the first buff offer (its countdown runs 30-49 s of game time)
//   the middle item taken for free: the advertisement stage, the decline button 6 s later
//   declined: an interstitial advertisement, play resumes
//   the settings panel, sound switched off, closed
//   the level succeeded (the mining play's ending, asked for here), next level
//   the level failed, try again
#pragma once

#include <string>

#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace UiDemo {

class MenuTour : public engine::Component {
public:
    // Quit when the tour is over.
    bool quitAtEnd = true;

protected:
    void OnFirstFrame() override;

private:
    engine::time::Routine Tour();
    void Say(const std::string& what) const;
};

}  // namespace UiDemo
