#include <algorithm>

#include "engine/ui/ui.h"

namespace engine {

EventSystem* EventSystem::Current() {
    const World* world = World::TryCurrent();
    return world ? world->Live<EventSystem>().First() : nullptr;
}

void EventSystem::SetSelected(SceneObject* object) {
    SceneObject* old = selected_.Get();
    if (old == object) return;
    selected_ = Ref<SceneObject>(object);
    // Leaving an input field ends its edit; entering one starts it.
    if (old) {
        if (auto* field = old->GetComponent<InputField>()) field->DeactivateInputField();
    }
    if (object) {
        if (auto* field = object->GetComponent<InputField>()) field->ActivateInputField();
    }
}

}  // namespace engine
