#include <algorithm>

#include "engine/ui/internal.h"
#include "engine/ui/ui.h"

namespace engine {

std::vector<EventSystem*> EventSystem::All() {
    std::vector<EventSystem*> out = detail::ui::Alive(detail::ui::Live<EventSystem>());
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
    detail::ui::Enlist(detail::ui::Live<EventSystem>(), this);
}

void EventSystem::OnDisable() {
    detail::ui::Delist(detail::ui::Live<EventSystem>(), this);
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
