// The demo tours' base: a component that plays its scene from the first frame
// through the player's own input path (mouse presses at the widgets' places on
// screen, so a widget is hit as a finger would hit it, or missed when something
// covers it), and says each step under the tag "demo" with the real and the game
// time and the time scale. Pictures are taken with --screenshot and --at-real:
// real time goes on while the game is paused.
#pragma once

#include <string>

#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace UiDemo {

// Presses and releases the mouse over the middle of the widget at `path` (a path
// from a scene root), one frame each; an unknown path is logged under "demo".
engine::time::Routine Tap(std::string path);

class Tour : public engine::Component {
public:
    // Quit when the tour is over.
    bool quitAtEnd = true;

protected:
    void OnFirstFrame() override;
    // The steps, started at the first frame; the last one calls End().
    virtual engine::time::Routine Play() = 0;
    // What the tour shows besides the times (said in brackets after each step); empty: nothing.
    virtual std::string Showing() const { return {}; }

    void Say(const std::string& what) const;
    // The usual step: taps `path`, says `what`, then lets `seconds` of real time pass.
    engine::time::Routine TapAndSay(std::string path, std::string what, float seconds = 1);
    // Quits when quitAtEnd.
    void End() const;
};

}  // namespace UiDemo
