/*
 * Times a press: pointer down restarts the clock, pointer up stops it, and OnFrame adds frame time
 * in between until the limit is passed and the event is raised.
 */
#include "devtools/editors/editor_button.h"

#include "engine/time/time.h"

namespace Game::Scripts::UI::Editors {

void EditorButton::OnPointerDown(const engine::PointerEvent&) {
    _currentTime = 0;
    _isPressing = true;
}

void EditorButton::OnPointerUp(const engine::PointerEvent&) {
    _isPressing = false;
}

void EditorButton::OnFrame() {
    if (!_isPressing) return;
    _currentTime += engine::Clock::Current().DeltaTime();
    // With seconds at 1 and frames of 0.25 s, the fourth frame reaches exactly 1 and does not
    // fire; the fifth does. The press is ended before Raise, so IsPressing() is already false for
    // listeners and further holding counts for nothing.
    if (_currentTime > seconds) {
        _isPressing = false;
        if (onPressedOverSeconds) onPressedOverSeconds->Raise();
    }
}

namespace {
const bool g_registered = engine::reflect::Register<EditorButton>("Game::Scripts::UI::Editors::EditorButton")
                              .Base<engine::Component>()
                              .Field("seconds", &EditorButton::seconds)
                              .Field("onPressedOverSeconds", &EditorButton::onPressedOverSeconds);
}

}  // namespace Game::Scripts::UI::Editors
