#include "flow/ui/loading_bar.h"

#include "flow/managers/load_async_manager.h"

namespace Game::Scripts::UI {

void LoadingBar::OnFrame() {
    // The splash asks for the manager at its first frame; until then nothing loads.
    auto* manager = engine::World::Current().FindFirst<VantorGame::Managers::LoadAsyncManager>();
    if (fill) fill->SetFillAmount(manager ? manager->Progress() : 0.0f);
}

namespace {
const bool g_registered = engine::reflect::Register<LoadingBar>("Game::Scripts::UI::LoadingBar")
                              .Base<engine::Component>()
                              .Field("fill", &LoadingBar::fill);
}

}  // namespace Game::Scripts::UI
