/*
 * Shows the engine's debug console on each enable and does nothing if there is none; disabling
 * this component does not hide it.
 */
#include "devtools/editors/debug_window.h"

#include "engine/sdk/console.h"

namespace Game::Scripts::UI::Editors {

void DebugWindow::OnEnable() {
    if (engine::DebugConsole* console = engine::DebugConsole::TryCurrent()) console->Show();
}

namespace {
const bool g_registered =
    engine::reflect::Register<DebugWindow>("Game::Scripts::UI::Editors::DebugWindow").Base<engine::Component>();
}

}  // namespace Game::Scripts::UI::Editors
