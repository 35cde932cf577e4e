// Taps for the demo tours: a mouse press and release over the middle of a
// widget, through the player's own input path, so the widget is hit as a
// player's finger would hit it (or missed, when something covers it).
#pragma once

#include <string>

#include "engine/time/time.h"

namespace UiDemo {

// Presses and releases the mouse over the middle of the widget at `path` (a path
// from a scene root), one frame each; an unknown path is logged under "demo".
engine::time::Routine Tap(std::string path);

}  // namespace UiDemo
