#include <algorithm>

#include "engine/ui/internal.h"
#include "engine/ui/ui.h"

namespace engine::ui {

std::vector<EventSystem*> EventSystem::All() {
    std::vector<EventSystem*> out = internal::Alive(internal::Live<EventSystem>());
    // Creation order: ids grow as objects are made.
    std::sort(out.begin(), out.end(),
              [](const EventSystem* a, const EventSystem* b) { return a->Id() < b->Id(); });
    return out;
}

EventSystem* EventSystem::Current() {
    const World* world = World::TryCurrent();
    for (EventSystem* e : All()) {
        if (!world || e->Owner().GetWorld() == world) return e;
    }
    return nullptr;
}

void EventSystem::OnEnable() {
    internal::Enlist(internal::Live<EventSystem>(), this);
}

void EventSystem::OnDisable() {
    internal::Delist(internal::Live<EventSystem>(), this);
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

}  // namespace engine::ui
