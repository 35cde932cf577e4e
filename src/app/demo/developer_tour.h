// The developer demo scene's driver: plays the developer panel through the
// player's own input path (mouse presses at the widgets' places on screen).
// Each step is logged under the tag "demo" with the real and the game time and
// the haptic pulses so far; pictures are taken with --screenshot and --at-real
// (the panel keeps the game paused, so game time stands still).
//
//   the panel opens on its keypad; the game is paused
//   OK with nothing typed: the failure pulse, nothing opens
//   four wrong digits (four stars), OK: the wrong-entry flash, nothing opens
//   the right password: the home page, the game still paused
//   the level chooser opened; the camera page: a camera chosen, its offset stepped
//   the device page; the console page
//   closed: play resumes and the camera glides to its new offset
//
// The right password is never written in data: the tour types the one given in
// the environment variable SINKHOLE_DEVELOPER_PASSWORD, and without it stops
// after the wrong entries.
#pragma once

#include <string>

#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace DeveloperDemo {

class DeveloperTour : public engine::Component {
public:
    // Quit when the tour is over.
    bool quitAtEnd = true;

protected:
    void OnFirstFrame() override;

private:
    engine::time::Routine Tour();
    void Say(const std::string& what) const;
};

}  // namespace DeveloperDemo
