// A press-and-hold button: raises onPressedOverSeconds once a press has been
// held for strictly longer than `seconds` of scaled time (so it never fires
// while the game is paused). One hold raises it at most once; a release starts
// the next press from 0.
#pragma once

#include "core/events/events.h"
#include "engine/ui/ui.h"

namespace Game::Scripts::UI::Editors {

class EditorButton : public engine::Component, public engine::PointerDownHandler, public engine::PointerUpHandler {
public:
    float seconds = 1;
    engine::Ref<VantorGame::EventBroadcastSystem::Events::GameEvent> onPressedOverSeconds;

    void OnPointerDown(const engine::PointerEvent& data) override;
    void OnPointerUp(const engine::PointerEvent& data) override;

    bool IsPressing() const { return _isPressing; }

protected:
    void OnFrame() override;

private:
    bool _isPressing = false;
    float _currentTime = 0;
};

}  // namespace Game::Scripts::UI::Editors
