/*
 * Turns transforms towards or away from a target and finds transforms by name in a hierarchy. The
 * overloads taking a transform or a scene object reduce the target to its position and forward to
 * the overload taking a point, so the towards and away directions are each worked out in one
 * place. The searches return pointers to the transforms in the hierarchy itself, not copies, and
 * one search builds on the other.
 */
#include "core/utilities/transform_extensions.h"

#include <deque>

namespace VantorGame::Utilities::Extensions {

using engine::Quaternion;
using engine::Vector3;

void TransformExtensions::LookAt(Transform& self, const SceneObject& target) {
    self.LookAt(target.GetTransform().Position(), engine::math::Up);
}

Quaternion TransformExtensions::GetLookAtRotation(const Transform& self, const Vector3& target) {
    return engine::math::LookRotation(target - self.Position(), engine::math::Up);
}
Quaternion TransformExtensions::GetLookAtRotation(const Transform& self, const Transform& target) {
    return GetLookAtRotation(self, target.Position());
}
Quaternion TransformExtensions::GetLookAtRotation(const Transform& self, const SceneObject& target) {
    return GetLookAtRotation(self, target.GetTransform().Position());
}

Quaternion TransformExtensions::GetLookAwayFromRotation(const Transform& self, const Vector3& target) {
    // The operands are swapped compared with GetLookAtRotation: with self at the origin and the
    // target at (0, 0, 5), the direction is (0, 0, -5).
    return engine::math::LookRotation(self.Position() - target, engine::math::Up);
}
Quaternion TransformExtensions::GetLookAwayFromRotation(const Transform& self, const Transform& target) {
    return GetLookAwayFromRotation(self, target.Position());
}
Quaternion TransformExtensions::GetLookAwayFromRotation(const Transform& self, const SceneObject& target) {
    return GetLookAwayFromRotation(self, target.GetTransform().Position());
}

void TransformExtensions::LookAwayFrom(Transform& self, const Vector3& target) {
    self.SetRotation(GetLookAwayFromRotation(self, target));
}
void TransformExtensions::LookAwayFrom(Transform& self, const Transform& target) {
    LookAwayFrom(self, target.Position());
}
void TransformExtensions::LookAwayFrom(Transform& self, const SceneObject& target) {
    LookAwayFrom(self, target.GetTransform().Position());
}

engine::Transform* TransformExtensions::FindDeepComponentInChildren(Transform& aParent,
                                                                    std::string_view aName) {
    std::deque<Transform*> queue{&aParent};
    while (!queue.empty()) {
        Transform* current = queue.front();
        queue.pop_front();
        if (current->Owner().Name() == aName) return current;
        // Children join the back of the queue, so nearer levels are tested first. If the first
        // child holds a grandchild X and the second child is itself X, the second child is
        // returned.
        for (size_t i = 0; i < current->ChildCount(); ++i) queue.push_back(&current->Child(i));
    }
    return nullptr;
}

std::vector<engine::Transform*> TransformExtensions::FindDeepComponentsInChildren(
    Transform& parent, std::string_view childName) {
    std::vector<Transform*> found;
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        Transform& child = parent.Child(i);
        if (child.Owner().Name() == childName) {
            found.push_back(&child);
        } else if (Transform* deep = FindDeepComponentInChildren(child, childName)) {
            // The search tests child again first, but its name has just failed to match, so a hit
            // here lies below it. A child holding two matches still adds one entry.
            found.push_back(deep);
        }
    }
    return found;
}

std::vector<engine::Transform*> TransformExtensions::GetChildren(Transform& parent) {
    return parent.Children();
}

}  // namespace VantorGame::Utilities::Extensions
