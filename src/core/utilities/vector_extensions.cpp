/*
 * Projects points on axes and lines, and works out the launch velocity of a shot. The shot
 * overload without a gravity argument takes it from the current physics world and passes it to the
 * other, which solves for the speed in a vertical plane and then turns the result towards the
 * target.
 */
#include "core/utilities/vector_extensions.h"

#include <algorithm>
#include <exception>

#include "engine/physics/physics.h"

namespace VantorGame::Utilities::Extensions {

using engine::Vector3;

namespace {

Vector3 Normalized(const Vector3& v) {
    const float length = glm::length(v);
    // Very short vectors give zero, since dividing by a length near 0 would give huge or
    // not-a-number components.
    return length > 1e-5f ? v / length : Vector3(0, 0, 0);
}

// Unsigned angle in degrees between two directions; 0 when either is (nearly) zero.
float Angle(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos gives not-a-number, so it is
    // clamped first.
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * 57.29578f;
}

}  // namespace

Vector3 VectorExtensions::NearestPointOnAxis(Vector3 axisDirection, const Vector3& point, bool isNormalized) {
    if (!isNormalized) axisDirection = Normalized(axisDirection);
    // This holds only for a unit direction. Passing (0, 2, 0) as already normalised with the point
    // (0, 3, 0) gives (0, 12, 0) instead of (0, 3, 0).
    return axisDirection * glm::dot(point, axisDirection);
}

Vector3 VectorExtensions::NearestPointOnLine(Vector3 lineDirection, const Vector3& point,
                                             const Vector3& pointOnLine, bool isNormalized) {
    if (!isNormalized) lineDirection = Normalized(lineDirection);
    return pointOnLine + lineDirection * glm::dot(point - pointOnLine, lineDirection);
}

Vector3 VectorExtensions::CalculateShootPhysics(const Vector3& objectPosition, const Vector3& targetPosition,
                                                float initAngle) {
    const engine::PhysicsWorld* physics = engine::PhysicsWorld::TryCurrent();
    if (!physics) {
        engine::log::Error("utilities",
                           "CalculateShootPhysics: there is no physics world to take the gravity from");
        return Vector3(0, 0, 0);
    }
    return CalculateShootPhysics(objectPosition, targetPosition, initAngle, physics->Gravity());
}

Vector3 VectorExtensions::CalculateShootPhysics(const Vector3& objectPosition, const Vector3& targetPosition,
                                                float initAngle, const Vector3& gravity) {
    try {
        if (initAngle == 0.0f) return Vector3(0, 0, 0);
        const float g = glm::length(gravity);
        const Vector3 horizontal(targetPosition.x - objectPosition.x, 0.0f,
                                 targetPosition.z - objectPosition.z);
        const float distance = glm::length(horizontal);
        const float heading = Angle(horizontal, engine::math::Forward);
        // Angle has no sign, so the side comes from x: a target at a smaller x gets a negative
        // turn.
        const float sign = targetPosition.x > objectPosition.x ? 1.0f : -1.0f;
        const float angle = initAngle * 0.017453292f;
        // With distance 10, equal heights, 45 degrees and gravity 10, the root is about 7.07 and
        // the speed 10.
        const float speed =
            (1.0f / std::cos(angle)) *
            std::sqrt(distance * distance * (g / 2.0f) /
                      ((objectPosition.y - targetPosition.y) + std::abs(distance) * std::tan(angle)));
        // The shot is built with y up and z ahead, then turned about the up axis by the signed
        // heading.
        const Vector3 local(0.0f, speed * std::sin(angle), speed * std::cos(angle));
        return engine::math::AngleAxis(sign * heading, engine::math::Up) * local;
    } catch (const std::exception& e) {
        engine::log::Error("utilities", "CalculateShootPhysics: {}", e.what());
        return Vector3(0, 0, 0);
    }
}

}  // namespace VantorGame::Utilities::Extensions
