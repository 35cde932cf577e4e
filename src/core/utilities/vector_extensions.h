// Component replacement and offsets of vectors, nearest points on axes and lines,
// a validity test, and the launch velocity of a ballistic shot.
//
// The With... family is called in physics and frame ticks: pure value functions,
// inline, no allocation. Nothing here throws; CalculateShootPhysics logs instead.
#pragma once

#include <cmath>

#include "engine/base/base.h"

namespace VantorGame::Utilities::Extensions {

class VectorExtensions {
public:
    using Vector2 = engine::Vector2;
    using Vector3 = engine::Vector3;

    static Vector2 XY(const Vector3& v) { return {v.x, v.y}; }

    static Vector3 WithX(const Vector3& v, float x) { return {x, v.y, v.z}; }
    static Vector3 WithY(const Vector3& v, float y) { return {v.x, y, v.z}; }
    static Vector3 WithZ(const Vector3& v, float z) { return {v.x, v.y, z}; }
    static Vector2 WithX(const Vector2& v, float x) { return {x, v.y}; }
    static Vector2 WithY(const Vector2& v, float y) { return {v.x, y}; }
    // A 2-vector lifted to 3 with the given z.
    static Vector3 WithZ(const Vector2& v, float z) { return {v.x, v.y, z}; }

    static Vector3 WithAddX(const Vector3& v, float x) { return {v.x + x, v.y, v.z}; }
    static Vector3 WithAddY(const Vector3& v, float y) { return {v.x, v.y + y, v.z}; }
    static Vector3 WithAddZ(const Vector3& v, float z) { return {v.x, v.y, v.z + z}; }
    static Vector2 WithAddX(const Vector2& v, float x) { return {v.x + x, v.y}; }
    static Vector2 WithAddY(const Vector2& v, float y) { return {v.x, v.y + y}; }

    // True when any component is not a number or infinite.
    static bool IsNaNOrInfinity(const Vector3& v) {
        return !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z);
    }

    // Projection of `point` on the axis through the origin. Unless isNormalized the
    // direction is normalised first; one of length at most 0.00001 counts as zero.
    static Vector3 NearestPointOnAxis(Vector3 axisDirection, const Vector3& point, bool isNormalized);
    // Projection of `point` on the line through `pointOnLine` along `lineDirection`.
    static Vector3 NearestPointOnLine(Vector3 lineDirection, const Vector3& point, const Vector3& pointOnLine,
                                      bool isNormalized);

    // The velocity that carries a body from objectPosition to targetPosition when
    // launched at initAngle degrees of elevation under the physics world's gravity
    // (its length is used). An angle of exactly 0 gives the zero vector. A target
    // too high to reach at that angle gives not-a-number components (see
    // IsNaNOrInfinity). Without a physics world it logs an error and gives zero.
    static Vector3 CalculateShootPhysics(const Vector3& objectPosition, const Vector3& targetPosition,
                                         float initAngle);
    // The same under the given gravity.
    static Vector3 CalculateShootPhysics(const Vector3& objectPosition, const Vector3& targetPosition,
                                         float initAngle, const Vector3& gravity);
};

}  // namespace VantorGame::Utilities::Extensions
