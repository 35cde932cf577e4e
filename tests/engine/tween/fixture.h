// A world with one object and a tween manager, plus a float the tests animate.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace tween_tests {

namespace tw = engine::tween;

class TweenFixture : public ::testing::Test {
  protected:
    engine::World world;
    engine::Tweens tweens;
    engine::SceneObject& obj = world.CreateObject("Mover");
    engine::Transform& transform = obj.GetTransform();

    float value = 0;
    std::vector<std::string> journal;

    // A linear tween of `value`, the easiest curve to check by hand.
    tw::TweenHandle Value(float to, float duration) {
        auto t = tw::To([this] { return value; }, [this](float v) { value = v; }, to, duration);
        t->SetEase(tw::Ease::Linear);
        return t;
    }

    // `seconds` of scaled and real time in steps of `step`.
    void Run(float seconds, float step = 0.125f) {
        const int steps = static_cast<int>(seconds / step + 0.5f);
        for (int i = 0; i < steps; ++i) tweens.Update(step, step);
    }

    std::function<void()> Note(std::string entry) {
        return [this, entry] { journal.push_back(entry); };
    }
};

// Vectors compared component by component within a tolerance.
inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b,
                                       float eps = 1e-4f) {
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), engine::Vector3(eps))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

}  // namespace tween_tests
