/*
 * Collects key presses into currentPassword, mirrors them as stars, and on okay checks them
 * against the stored hash. A match toggles the developer panel's page; a mismatch flashes
 * wrongEffect for a short time. The game is paused while this page is enabled, which is why the
 * flash is timed in real seconds.
 */
#include "devtools/editors/editor_login.h"

#include "devtools/editors/editor_login_settings.h"
#include "devtools/editors/editor_panel.h"
#include "flow/managers/game_manager.h"
#include "services/feedback/feedback_manager.h"
#include "ui/menu_manager.h"

namespace Game::Scripts::UI::Editors {

using Services::FeedbackManager;
using VantorGame::Managers::GameManager;

void EditorLogin::OnEnable() {
    // A flash cut short by closing the panel must not stay on.
    if (wrongEffect) wrongEffect->Owner().SetActive(false);
    GameManager::Instance()->PauseGame();
}

void EditorLogin::OnDisable() {
    GameManager::Instance()->ResumeGame();
}

// Adds one star per press but the whole of number, while OnRemoveButton takes one character from
// each. The two stay equally long only if each key passes a single character.
void EditorLogin::OnPressedKey(const std::string& number) {
    if (virtualPassword) virtualPassword->text += '*';
    currentPassword += number;
    FeedbackManager::Instance()->OnEnemyKill();
}

void EditorLogin::OnRemoveButton() {
    if (currentPassword.empty()) return;
    if (virtualPassword && !virtualPassword->text.empty()) virtualPassword->text.pop_back();
    currentPassword.pop_back();
    FeedbackManager::Instance()->OnEnemyKill();
}

void EditorLogin::OnOkayButton() {
    std::string typed;
    // The swap empties currentPassword before the check, so a right and a wrong entry both leave
    // the page ready for a new one.
    typed.swap(currentPassword);
    if (virtualPassword) virtualPassword->text.clear();
    const bool right = EditorLoginSettings::Current()->passwordHash.Verify(typed);
    if (!right) {
        FeedbackManager::Instance()->OnLevelFail();
        if (wrongEffect) {
            // An earlier flash is stopped first; its routine would otherwise hide the effect in
            // the middle of the new flash.
            _wrongEffect.Stop();
            _wrongEffect = engine::time::Start(*this, ShowWrongEffect());
        }
        return;
    }
    // The cast gives null both when the menu manager has no panel and when it holds another type;
    // either way the error below is logged.
    auto* panel = dynamic_cast<EditorPanel*>(MenuManager::Instance()->EditorPanel());
    if (panel) {
        panel->TogglePage();
    } else {
        engine::log::Error("devtools", "'{}': the menu manager has no developer panel to open", Owner().Path());
    }
    FeedbackManager::Instance()->OnEnemyKill();
}

engine::time::Routine EditorLogin::ShowWrongEffect() {
    wrongEffect->Owner().SetActive(true);
    co_await engine::time::WaitRealSeconds(kWrongEffectSeconds);
    // The reference is tested again because it may have been cleared during the wait.
    if (wrongEffect) wrongEffect->Owner().SetActive(false);
}

namespace {
const bool g_registered = engine::reflect::Register<EditorLogin>("Game::Scripts::UI::Editors::EditorLogin")
                              .Base<engine::Component>()
                              .Field("virtualPassword", &EditorLogin::virtualPassword)
                              .Field("wrongEffect", &EditorLogin::wrongEffect)
                              .Method("OnPressedKey", &EditorLogin::OnPressedKey)
                              .Method("OnRemoveButton", &EditorLogin::OnRemoveButton)
                              .Method("OnOkayButton", &EditorLogin::OnOkayButton);
}

}  // namespace Game::Scripts::UI::Editors
