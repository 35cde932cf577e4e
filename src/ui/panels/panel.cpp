/*
 * Links each panel to its neighbours in the scene tree and shows or hides it by switching its
 * scene object.
 */
#include "ui/panels/panel.h"

namespace Game::Scripts::UI {

void Panel::OnFirstFrame() {
    children.clear();
    for (engine::Transform* child : GetTransform().Children()) {
        // Children without a Panel are skipped, so an index here is not a child index: with panels
        // at children 0 and 2, children[1] is child 2.
        if (auto* panel = child->Owner().GetComponent<Panel>()) children.emplace_back(panel);
    }
    engine::Transform* up = GetTransform().Parent();
    // Null at the root, and also when the object directly above has no Panel; the search goes no
    // higher.
    parent = up ? up->Owner().GetComponent<Panel>() : nullptr;
}

void Panel::Display() {
    Owner().SetActive(true);
}

void Panel::Hide() {
    Owner().SetActive(false);
}

namespace {
const bool g_registered = engine::reflect::Register<Panel>("Game::Scripts::UI::Panel")
                              .Base<engine::Component>()
                              .Method("Display", &Panel::Display)
                              .Method("Hide", &Panel::Hide);
}

}  // namespace Game::Scripts::UI
