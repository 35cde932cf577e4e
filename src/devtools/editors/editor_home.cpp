/*
 * Switches between developer pages and holds the game paused while enabled. OnEnable picks the
 * first page and OnPageChange picks by index; both only set activeView and leave the switching of
 * scene objects to UpdatePage. OnDisable resumes the game.
 */
#include "devtools/editors/editor_home.h"

#include "flow/managers/game_manager.h"

namespace Game::Scripts::UI::Editors {

using VantorGame::Managers::GameManager;

void EditorHome::OnEnable() {
    activeView = views.empty() ? nullptr : views.front().view;
    GameManager::Instance()->PauseGame();
    UpdatePage();
}

void EditorHome::OnDisable() {
    GameManager::Instance()->ResumeGame();
}

// Hides every listed view before showing the active one, so the order matters: the active view is
// normally in the list too and would otherwise end up hidden. If the chosen page has no view, all
// pages stay hidden.
void EditorHome::UpdatePage() {
    for (const Page& page : views) {
        if (page.view) page.view->SetActive(false);
    }
    if (activeView) activeView->SetActive(true);
}

// An index outside the list is logged and the present page stays up.
void EditorHome::OnPageChange(int index) {
    if (index < 0 || static_cast<size_t>(index) >= views.size()) {
        engine::log::Error("devtools", "'{}': no developer page {} (there are {})", Owner().Path(), index,
                           views.size());
        return;
    }
    activeView = views[static_cast<size_t>(index)].view;
    UpdatePage();
}

void Page::Describe(engine::reflect::RecordBuilder<Page>& b) {
    b.Field("viewName", &Page::viewName).Field("view", &Page::view);
}

namespace {
const bool g_registered = engine::reflect::Register<EditorHome>("Game::Scripts::UI::Editors::EditorHome")
                              .Base<engine::Component>()
                              .Field("views", &EditorHome::views)
                              .Required()
                              .Field("activeView", &EditorHome::activeView)
                              .Method("OnPageChange", &EditorHome::OnPageChange);
}

}  // namespace Game::Scripts::UI::Editors
