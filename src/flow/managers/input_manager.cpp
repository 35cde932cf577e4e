#include "flow/managers/input_manager.h"

namespace VantorGame::Managers {

void InputManager::OnCreate() {
    Singleton<InputManager>::OnCreate();
}

// Work in progress: the touch reading and the selection test come with the input
// module and the event system.
void InputManager::OnFrame() {}

void InputManager::TouchCheck() {
    didFirstTouch = true;
    if (onFirstTouch) onFirstTouch->Raise();
}

namespace {
const bool g_registered = engine::reflect::Register<InputManager>("VantorGame::Managers::InputManager")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &InputManager::dontDestroy)
                              .Field("onFirstTouch", &InputManager::onFirstTouch)
                              .Method("OnLevelLoad", &InputManager::OnLevelLoad);
}

}  // namespace VantorGame::Managers
