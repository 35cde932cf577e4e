// The settings panel: the sound and haptics switches. Its open and close
// animations run on its animator in real time (the game is paused while it is
// open); the close button only starts the closing animation, and the panel
// reports the close when that animation ends (IsFinishAnimation, an animation
// event), so the game resumes only then.
#pragma once

#include "engine/ui/ui.h"
#include "ui/panels/panel.h"

namespace Game::Scripts::UI {

class SettingsPanel : public ListenedPanel<ISettingsPanel> {
public:
    engine::Ref<engine::Image> hapticButtonImage;  // its first child is the off mark
    engine::Ref<engine::Image> soundButtonImage;   // likewise
    engine::Ref<engine::Animator> animator;        // triggers "Open" and "Close"

    // Sets "Open", shows each switch's state, then shows the panel.
    void Display() override;
    void CloseButtonTapped();
    // The end of the closing animation: reports the close, then clicks.
    void IsFinishAnimation();
    // Flip a switch (saved at once), show it, then click: so turning sound off
    // is silent and turning it on clicks.
    void HapticButtonTapped();
    void SoundButtonTapped();

private:
    void UpdateHapticButtonState();
    void UpdateSoundButtonState();
};

}  // namespace Game::Scripts::UI
