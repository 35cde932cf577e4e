// Opens the engine's debug console overlay (its log window) whenever it is
// enabled, so a developer page that holds it shows the log.
#pragma once

#include "engine/scene/scene.h"

namespace Game::Scripts::UI::Editors {

// The console is a service of the engine (DebugConsole::Current()), not an
// object of the scene, so this has no field naming it.
class DebugWindow : public engine::Component {
protected:
    void OnEnable() override;
};

}  // namespace Game::Scripts::UI::Editors
