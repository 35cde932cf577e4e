/*
 * Passes taps on the panel's buttons up to its listener and writes values handed down by other
 * code into its texts, bar and child objects. UIController supplies the caption and progress,
 * which go on to LevelProgressBar; the currency amount is pulled from CollectibleManager whenever
 * the step installed at the end of the file runs. The currency text has two writers, the manager's
 * amount and the panel's own coin count, and shows whichever wrote last. Scene references are
 * tested before use, so a panel with some of them unset still serves the rest.
 */
#include "ui/panels/game_panel.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/sdk/device.h"
#include "services/feedback/feedback_manager.h"
#include "ui/menu_manager.h"
#include "ui/settings/developer_settings.h"
#include "world/collectible_manager.h"

namespace Game::Scripts::UI {

void GamePanel::OnFirstFrame() {
    Panel::OnFirstFrame();
    // The check runs once, after the base has linked the panels; a later change to the list shows
    // only if CheckSpecificDevice is called again.
    CheckSpecificDevice(Game::Settings::DeveloperSettings::Current()->deviceUniqueIds);
}

void GamePanel::CheckSpecificDevice(const std::vector<std::string>& deviceUniqueIds) {
    const auto* device = engine::DeviceInfo::TryCurrent();
    // With no current device the && stops before UniqueIdentifier and the result is false, so the
    // control is hidden, just as for an empty list. The comparison is exact, including the case of
    // letters.
    const bool developer = device && std::find(deviceUniqueIds.begin(), deviceUniqueIds.end(),
                                               device->UniqueIdentifier()) != deviceUniqueIds.end();
    if (deviceTest) deviceTest->SetActive(developer);
}

void GamePanel::SettingsButtonTapped() {
    if (listener) listener->GamePanelSettingsButtonTapped(*this);
    // Outside the listener test and after the report: the click sounds even when nobody listens.
    Services::FeedbackManager::Instance()->PlaySound();
}

void GamePanel::EditorButtonTapped() {
    if (listener) listener->GamePanelEditorButtonTapped(*this);
}

void GamePanel::UpdateLevelIndex(const std::string& displayingLevelText, int displayingLevelIndex) {
    if (levelIndexText) levelIndexText->text = displayingLevelText;
    // The bar gets the number, not the caption, because it works out the next level from it:
    // "LEVEL 4" with 4 leaves the bar showing 4 and 5.
    if (levelProgressBar) levelProgressBar->UpdateLevelIndex(displayingLevelIndex);
}

void GamePanel::UpdateProgressBar(float newProgress) {
    if (levelProgressBar) levelProgressBar->UpdateProgressBar(newProgress);
}

void GamePanel::DisplaySettingsButton(bool display) {
    if (settingsButton) settingsButton->Owner().SetActive(display);
}

void GamePanel::UpdateCollectibleBar() {
    // A whole amount held in a float, written in plain digits.
    const float amount = Play::Collectibles::CollectibleManager::Instance()->GetCollectibleType1Amount();
    if (collectibleBarText) collectibleBarText->text = fmt::format("{:.0f}", amount);
}

void GamePanel::OnCoinCollect() {
    // Counts even when there is no text to show it, and leaves CollectibleManager's amount alone.
    // With an authored start of 4 the first coin shows "5".
    ++coinIndex;
    if (collectibleBarText) collectibleBarText->text = std::to_string(coinIndex);
}

void GamePanel::OpenSkillArea() {
    if (buffsOpener) buffsOpener->Owner().SetActive(true);
}

namespace {
// The strings are the names reflection knows the members by; renaming a member in C++ does not
// change them, so both must be kept in step with whatever refers to them by name.
const bool g_registered = engine::reflect::Register<GamePanel>("Game::Scripts::UI::GamePanel")
                              .Base<Panel>()
                              .Field("settingsButton", &GamePanel::settingsButton)
                              .Field("levelIndexText", &GamePanel::levelIndexText)
                              .Field("levelProgressBar", &GamePanel::levelProgressBar)
                              .Field("deviceTest", &GamePanel::deviceTest)
                              .Field("buffsOpener", &GamePanel::buffsOpener)
                              .Field("collectibleBarText", &GamePanel::collectibleBarText)
                              .Field("coinIndex", &GamePanel::coinIndex)
                              .Method("SettingsButtonTapped", &GamePanel::SettingsButtonTapped)
                              .Method("EditorButtonTapped", &GamePanel::EditorButtonTapped)
                              .Method("UpdateProgressBar", &GamePanel::UpdateProgressBar)
                              .Method("DisplaySettingsButton", &GamePanel::DisplaySettingsButton)
                              .Method("OpenSkillArea", &GamePanel::OpenSkillArea)
                              .Method("UpdateCollectibleBar", &GamePanel::UpdateCollectibleBar)
                              .Method("OnCoinCollect", &GamePanel::OnCoinCollect);

// The currency manager sits below the menu flow: its refresh of the counter is
// a step installed here.
const bool g_currencyDisplay = [] {
    Play::Collectibles::CollectibleManager::CurrencyDisplay() = [] {
        // The panel is looked up at each refresh rather than captured, so the step may run while
        // there is no game panel and simply does nothing then.
        if (GamePanel* panel = MenuManager::Instance()->GamePanel()) panel->UpdateCollectibleBar();
    };
    // The value itself has no meaning: it gives the constant an initializer, which is what makes
    // the installation run during static initialization.
    return true;
}();
}

}  // namespace Game::Scripts::UI
