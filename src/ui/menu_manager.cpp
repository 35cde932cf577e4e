/*
 * Level events and button reports come in here and go out as panel visibility, pauses and level
 * requests. OnFirstFrame connects the panels that accept a listener; their buttons then call the
 * overridden interface methods, while the level responses are registered by name for reflection.
 * Buttons that change the level only ask LevelManager, and the panels follow when OnLevelLoad is
 * called. An empty panel reference is skipped throughout.
 */
#include "ui/menu_manager.h"

#include "flow/level/level_manager.h"
#include "flow/managers/game_manager.h"

namespace Game::Scripts::UI {

namespace {

using Game::Scripts::LevelManagement::Level;
using Game::Scripts::LevelManagement::LevelManager;
using VantorGame::Managers::GameManager;

template <class P>
void Show(const engine::Ref<P>& panel) {
    if (panel) panel->Display();
}
template <class P>
void Conceal(const engine::Ref<P>& panel) {
    if (panel) panel->Hide();
}
template <class L, class P>
void Listen(const engine::Ref<P>& panel, L* listener) {
    // The cast gives null both for an empty reference and for a panel that is not a ListenedPanel
    // of this interface, so either is passed over. Callers name L explicitly, which converts the
    // manager to the matching interface.
    if (auto* listened = dynamic_cast<ListenedPanel<L>*>(panel.Get())) listened->listener = listener;
}

}  // namespace

void MenuManager::OnFirstFrame() {
    Listen<IGamePanel>(gamePanel, this);
    Listen<ISettingsPanel>(settingsPanel, this);
    Listen<ILevelFailedPanel>(levelFailedPanel, this);
    Listen<ILevelSucceededPanel>(levelSucceededPanel, this);
    Listen<ITutorialPanel>(tutorialPanel, this);
    Listen<IEditorPanel>(editorPanel, this);
}

void MenuManager::HideAllPanels() {
    Conceal(gamePanel);
    Conceal(settingsPanel);
    Conceal(levelSucceededPanel);
    Conceal(levelFailedPanel);
    Conceal(tutorialPanel);
    Conceal(editorPanel);
}

void MenuManager::OnLevelLoad() {
    HideAllPanels();
    // The progress is set while the panel is still hidden, so it appears with the new level's
    // starting value and not the last one's.
    if (gamePanel) gamePanel->UpdateProgressBar(0.05f);
    Show(gamePanel);
    Show(tutorialPanel);
}

void MenuManager::OnLevelStart() {
    Conceal(tutorialPanel);
}

void MenuManager::OnLevelSuccess() {
    HideAllPanels();
    Show(levelSucceededPanel);
}

void MenuManager::OnLevelFail() {
    HideAllPanels();
    Show(levelFailedPanel);
}

void MenuManager::GamePanelSettingsButtonTapped(UI::GamePanel&) {
    GameManager::Instance()->PauseGame();
    // Hidden until SettingsPanelCloseButtonTapped shows it again; the two handlers must stay a
    // pair, as must the pause and the resume.
    if (gamePanel) gamePanel->DisplaySettingsButton(false);
    Conceal(tutorialPanel);
    Show(settingsPanel);
}

void MenuManager::SettingsPanelCloseButtonTapped(UI::SettingsPanel&) {
    GameManager::Instance()->ResumeGame();
    Conceal(settingsPanel);
    if (gamePanel) gamePanel->DisplaySettingsButton(true);
    // Before the first touch the tutorial comes back.
    const Level* level = LevelManager::Instance()->CurrentLevel();
    // Opening the settings hid the tutorial, so it has to be restored here. A level in state
    // Loaded gets it back; with no current level, or in a state past these two, it stays hidden.
    if (level && (level->state == Level::State::NotLoaded || level->state == Level::State::Loaded)) {
        Show(tutorialPanel);
    }
}

void MenuManager::GamePanelEditorButtonTapped(UI::GamePanel&) {
    Show(editorPanel);
}

void MenuManager::EditorPanelCloseButtonTapped(Editors::EditorPanel&) {
    Conceal(editorPanel);
}

void MenuManager::EditorPanelLoadLevelButtonTapped(Editors::EditorPanel&, int levelIdx) {
    // The developer panel is not hidden here, because HideAllPanels covers it when the load
    // reaches OnLevelLoad.
    LevelManager::Instance()->LoadLevel(levelIdx);
}

void MenuManager::LevelFailedPanelTryAgainButtonTapped(UI::LevelFailedPanel&) {
    LevelManager::Instance()->RestartCurrentLevel();
}

void MenuManager::LevelSucceededPanelNextButtonTapped(UI::LevelSucceededPanel&) {
    LevelManager::Instance()->LoadNextLevel();
}

namespace {
const bool g_registered = [] {
    engine::reflect::Register<MenuManager>("Game::Scripts::UI::MenuManager")
        .Base<engine::Component>()
        .Field("dontDestroy", &MenuManager::dontDestroy)
        .Field("gamePanel", &MenuManager::gamePanel)
        .Field("settingsPanel", &MenuManager::settingsPanel)
        .Field("levelFailedPanel", &MenuManager::levelFailedPanel)
        .Field("levelSucceededPanel", &MenuManager::levelSucceededPanel)
        .Field("tutorialPanel", &MenuManager::tutorialPanel)
        .Field("editorPanel", &MenuManager::editorPanel)
        .Method("OnLevelLoad", &MenuManager::OnLevelLoad)
        .Method("OnLevelStart", &MenuManager::OnLevelStart)
        .Method("OnLevelSuccess", &MenuManager::OnLevelSuccess)
        .Method("OnLevelFail", &MenuManager::OnLevelFail);
    // A bought buff hands itself to the game panel's offer, one library down.
    Play::Idle::BuffOpener::GamePanelOffer() = []() -> Play::Idle::BuffOpener* {
        // Stored as a function, so the manager and its panel are looked up at each call and not
        // during static initialisation, when the scene's panels are not yet there. The result is
        // null when there is no game panel or it has no opener.
        UI::GamePanel* panel = MenuManager::Instance()->GamePanel();
        return panel ? panel->buffsOpener.Get() : nullptr;
    };
    return true;
}();
}  // namespace

}  // namespace Game::Scripts::UI
