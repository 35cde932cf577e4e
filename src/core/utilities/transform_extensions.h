// Facing towards or away from a point, and searches of a transform's children by
// name (exact, case-sensitive). A target may be a point, a transform or a scene
// object; the point used is the target's world position. Rotations keep world up.
// Nothing here throws.
#pragma once

#include <string_view>
#include <vector>

#include "engine/scene/scene.h"

namespace VantorGame::Utilities::Extensions {

class TransformExtensions {
public:
    using Transform = engine::Transform;
    using SceneObject = engine::SceneObject;
    using Vector3 = engine::Vector3;
    using Quaternion = engine::Quaternion;

    // Turns `self` to face the target (the engine's look-at with world up).
    static void LookAt(Transform& self, const SceneObject& target);

    // The look rotation along (target - self's world position).
    static Quaternion GetLookAtRotation(const Transform& self, const Vector3& target);
    static Quaternion GetLookAtRotation(const Transform& self, const Transform& target);
    static Quaternion GetLookAtRotation(const Transform& self, const SceneObject& target);

    // The look rotation along (self's world position - target).
    static Quaternion GetLookAwayFromRotation(const Transform& self, const Vector3& target);
    static Quaternion GetLookAwayFromRotation(const Transform& self, const Transform& target);
    static Quaternion GetLookAwayFromRotation(const Transform& self, const SceneObject& target);

    // Sets self's world rotation to the look-away rotation.
    static void LookAwayFrom(Transform& self, const Vector3& target);
    static void LookAwayFrom(Transform& self, const Transform& target);
    static void LookAwayFrom(Transform& self, const SceneObject& target);

    // Breadth first from aParent itself (which may be the match): the shallowest
    // transform named aName, the first in child order among equals; nullptr if none.
    static Transform* FindDeepComponentInChildren(Transform& aParent, std::string_view aName);
    // For each direct child in order: the child itself when it has the name (its
    // subtree is not searched), else the breadth-first match inside it, if any. At
    // most one entry per direct child; `parent` itself is never tested.
    static std::vector<Transform*> FindDeepComponentsInChildren(Transform& parent,
                                                                std::string_view childName);
    // The direct children, in child order.
    static std::vector<Transform*> GetChildren(Transform& parent);
};

}  // namespace VantorGame::Utilities::Extensions
