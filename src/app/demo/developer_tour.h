// The developer demo scene's tour (tour.h): plays the developer panel. Each step
// also says what the panel shows and the haptic pulses so far; the panel keeps
// the game paused, so game time stands still.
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

#include "app/demo/tour.h"

namespace DeveloperDemo {

class DeveloperTour : public UiDemo::Tour {
protected:
    engine::time::Routine Play() override;
    std::string Showing() const override;
};

}  // namespace DeveloperDemo
