// An engine over temporary data with an event system and a canvas for the
// developer pages' widgets; each frame is 0.02 s.
#pragma once

#include "support/scene_test.h"

namespace devtools_testing {

class DevtoolsTest : public sinkhole::test::SceneTest {
protected:
    DevtoolsTest() : SceneTest("devtools", R"({"tags": ["Player"], "scenes": ["T"]})") {}

    // `objects`: JSON nodes (comma-separated) at the scene's root; `widgets`:
    // nodes under the canvas "Canvas".
    void StartScene(const std::string& objects, const std::string& widgets = "") {
        Launch(R"({"name": "EventSystem", "components": [{"type": "EventSystem"}]},
            {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280]}],
             "children": [)" + widgets + "]}" +
               (objects.empty() ? "" : ", " + objects));
    }
    static std::string Label(const char* name) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
    }

    std::string TextOf(const std::string& path) { return Object(path).GetComponent<engine::Text>()->text; }
    template <class T>
    T& Get(const std::string& path) {
        return *Object(path).GetComponent<T>();
    }
};

}  // namespace devtools_testing
