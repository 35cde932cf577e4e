// An engine over temporary data with an event system and a canvas for the
// developer pages' widgets; each frame is 0.02 s.
#pragma once

#include <gmock/gmock.h>

#include "support/test_engine.h"

namespace devtools_testing {

class DevtoolsTest : public testing::Test {
protected:
    DevtoolsTest()
        : env(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + std::string("-") +
              testing::UnitTest::GetInstance()->current_test_info()->name()) {
        env.Write("project", R"({"tags": ["Player"], "scenes": ["T"]})");
    }

    // `objects`: JSON nodes (comma-separated) at the scene's root; `widgets`:
    // nodes under the canvas "Canvas".
    void StartScene(const std::string& objects, const std::string& widgets = "") {
        env.Write("T", R"({"scene": [{"name": "EventSystem", "components": [{"type": "EventSystem"}]},
            {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280]}],
             "children": [)" + widgets + "]}" +
                           (objects.empty() ? "" : ", " + objects) + "]}");
        engine::Engine& e = env.Start();
        ASSERT_TRUE(e.GetAssets().LoadProject(e.GetWorld()));
        ASSERT_TRUE(e.Start(0));
    }
    static std::string Label(const char* name) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) env.Get().Step(0.02f);
    }
    engine::SceneObject& Object(const std::string& path) {
        engine::SceneObject* o = env.Get().GetWorld().FindObject(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    std::string TextOf(const std::string& path) { return Object(path).GetComponent<engine::Text>()->text; }
    template <class T>
    T& Get(const std::string& path) {
        return *Object(path).GetComponent<T>();
    }

    sinkhole::test::TestEngine env;
};

}  // namespace devtools_testing
