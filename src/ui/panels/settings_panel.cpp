/*
 * Shows the two switches from PersistManager's stored values and flips those values on a tap; the
 * panel keeps no copy of its own. Opening refreshes both marks before the object becomes active.
 * Closing takes two steps: the button starts the animation, and the animation's end calls
 * IsFinishAnimation, which tells the listener. Hiding the panel is not done here but left to that
 * report.
 */
#include "ui/panels/settings_panel.h"

#include "flow/managers/persist_manager.h"
#include "services/feedback/feedback_manager.h"

namespace Game::Scripts::UI {

namespace {

using VantorGame::Managers::PersistManager;

// The off mark: the first child of the switch's image.
void ShowOffMark(const engine::Ref<engine::Image>& image, bool off) {
    // An unset image or one without children has no mark to switch; the count is tested before
    // Child(0) is asked for.
    if (!image || image->GetTransform().ChildCount() == 0) return;
    image->GetTransform().Child(0).Owner().SetActive(off);
}

void Click() {
    Services::FeedbackManager::Instance()->PlaySound();
}

}  // namespace

void SettingsPanel::Display() {
    if (animator) animator->SetTrigger("Open");
    // Both marks are brought up to date before Panel::Display, so the panel does not appear with
    // marks from an earlier opening.
    UpdateHapticButtonState();
    UpdateSoundButtonState();
    Panel::Display();
}

void SettingsPanel::CloseButtonTapped() {
    // Does not report to the listener: doing so here would announce the close while the animation
    // is still to play.
    if (animator) animator->SetTrigger("Close");
}

void SettingsPanel::IsFinishAnimation() {
    if (listener) listener->SettingsPanelCloseButtonTapped(*this);
    Click();
}

void SettingsPanel::HapticButtonTapped() {
    PersistManager* persist = PersistManager::Instance();
    // The call without an argument reads the setting and the one with an argument writes it, so
    // this line stores the opposite of the current value.
    persist->HapticsEnabled(!persist->HapticsEnabled());
    UpdateHapticButtonState();
    Click();
}

void SettingsPanel::SoundButtonTapped() {
    PersistManager* persist = PersistManager::Instance();
    persist->SoundsEnabled(!persist->SoundsEnabled());
    // Reads the setting back instead of reusing the flipped value, so the mark follows what
    // PersistManager holds.
    UpdateSoundButtonState();
    Click();
}

void SettingsPanel::UpdateHapticButtonState() {
    // Negated because the mark means off: haptics enabled passes false and hides it, haptics
    // disabled passes true and shows it.
    ShowOffMark(hapticButtonImage, !PersistManager::Instance()->HapticsEnabled());
}

void SettingsPanel::UpdateSoundButtonState() {
    ShowOffMark(soundButtonImage, !PersistManager::Instance()->SoundsEnabled());
}

namespace {
const bool g_registered = engine::reflect::Register<SettingsPanel>("Game::Scripts::UI::SettingsPanel")
                              .Base<Panel>()
                              .Field("hapticButtonImage", &SettingsPanel::hapticButtonImage)
                              .Field("soundButtonImage", &SettingsPanel::soundButtonImage)
                              .Field("animator", &SettingsPanel::animator)
                              .Method("CloseButtonTapped", &SettingsPanel::CloseButtonTapped)
                              .Method("IsFinishAnimation", &SettingsPanel::IsFinishAnimation)
                              .Method("HapticButtonTapped", &SettingsPanel::HapticButtonTapped)
                              .Method("SoundButtonTapped", &SettingsPanel::SoundButtonTapped);
}

}  // namespace Game::Scripts::UI
