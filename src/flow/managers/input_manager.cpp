#include "flow/managers/input_manager.h"

#include "flow/managers/universal_input.h"

namespace VantorGame::Managers {

void InputManager::OnCreate() {
    Singleton<InputManager>::OnCreate();
    FindJoystick();
}

// A joystick later in the scene file is created after this manager, so the
// look-up at creation misses it; by the first frame every object of the scene
// has been created.
void InputManager::OnFirstFrame() {
    FindJoystick();
}

void InputManager::FindJoystick() {
    if (!joystick) joystick = engine::Joystick::Find("Movement");
}

void InputManager::OnFrame() {
    using VantorGame::Utilities::UniversalInput;
    if (didFirstTouch) return;
    if (UniversalInput::touchCount() >= 1) {
        if (UniversalInput::GetTouch(0).phase == engine::TouchPhase::Began) TouchCheck();
        return;
    }
    // A player on a keyboard steers with the arrows or WASD: the first key they
    // press is their first touch.
    if (engine::Input::Current().AnyKeyDown()) TouchCheck();
}

void InputManager::TouchCheck() {
    // The event system has already routed this frame's press: a touch on a
    // selected widget is the widget's, not the level's.
    if (auto* events = engine::EventSystem::Current()) {
        engine::SceneObject* selected = events->SelectedObject();
        if (selected && selected->GetComponent<engine::RectTransform>()) return;
    }
    didFirstTouch = true;
    engine::log::Info("input", "first touch");
    if (onFirstTouch) {
        onFirstTouch->Raise();
    } else {
        engine::log::Error("input", "'{}' has no onFirstTouch event to raise", Name());
    }
}

void InputManager::SetJoystickActive(bool state) {
    FindJoystick();
    if (!joystick) return;
    if (state) {
        joystick->SetEnabled(true);
    } else if (joystick->IsActiveAndEnabled()) {
        joystick->SetEnabled(false);
    }
}

namespace {
const bool g_registered = engine::reflect::Register<InputManager>("VantorGame::Managers::InputManager")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &InputManager::dontDestroy)
                              .Field("onFirstTouch", &InputManager::onFirstTouch)
                              .Field("joystick", &InputManager::joystick)
                              .Method("OnLevelLoad", &InputManager::OnLevelLoad)
                              .Method("SetJoystickActive", &InputManager::SetJoystickActive);
}

}  // namespace VantorGame::Managers
