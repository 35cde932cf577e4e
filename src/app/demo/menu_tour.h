// The UI demo scene's tour (tour.h): plays the menu flow, so a headless run
// shows every panel in turn.
//
//   level loaded: game panel and tutorial; a tap starts the level
//   the first buff offer (its countdown runs 30-49 s of game time)
//   the middle item taken for free: the advertisement stage, the decline button 6 s later
//   declined: an interstitial advertisement, play resumes
//   the settings panel, sound switched off, closed
//   the level succeeded (the mining play's ending, asked for here), next level
//   the level failed, try again
#pragma once

#include "app/demo/tour.h"

namespace UiDemo {

class MenuTour : public Tour {
protected:
    engine::time::Routine Play() override;
};

}  // namespace UiDemo
