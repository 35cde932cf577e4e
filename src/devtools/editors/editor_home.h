// The developer panel's page area after login: shows one of its pages at a
// time, the first each time it opens, and keeps the game paused while enabled.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene.h"

namespace Game::Scripts::UI::Editors {

struct Page {
    std::string viewName;
    engine::Ref<engine::SceneObject> view;
    static void Describe(engine::reflect::RecordBuilder<Page>& b);
};

class EditorHome : public engine::Component {
public:
    std::vector<Page> views;  // at least one
    engine::Ref<engine::SceneObject> activeView;

    // Response: shows page `index` of views.
    void OnPageChange(int index);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void UpdatePage();
};

}  // namespace Game::Scripts::UI::Editors
