// spline: paths through points measured by arc length (Spline), and the
// component that rides one (SplineFollower). Components, registered for data
// files.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/base.h"
#include "engine/scene/scene.h"

namespace engine {

// A path through points given in its object's local space: straight segments,
// or a Catmull-Rom curve through every point. Distances are arc lengths in
// world units.
class Spline : public Component {
public:
    std::vector<Vector3> points;
    bool closed = false;  // joins the last point back to the first
    bool curved = false;

    float Length() const;
    // The world point at `distance` along the path (clamped to 0..Length).
    Vector3 PositionAt(float distance) const;
    // The unit world direction of travel at `distance`.
    Vector3 DirectionAt(float distance) const;

private:
    void Refresh() const;
    Vector3 LocalAt(size_t segment, float t) const;
    struct Sample {
        float distance;
        Vector3 position;
    };
    mutable std::vector<Sample> samples_;
    mutable std::vector<Vector3> cachedPoints_;
    mutable bool cachedClosed_ = false, cachedCurved_ = false;
    mutable std::uint64_t cachedTransform_ = ~0ull;
};

enum class SplineEnd { Stop, Loop, PingPong };

// Moves its object along a spline at `speed` world units per scaled second.
class SplineFollower : public Component {
public:
    Ref<Spline> spline;
    float speed = 1;
    float distance = 0;  // where along the spline it is
    bool playOnCreate = true;
    SplineEnd end = SplineEnd::Loop;
    bool faceDirection = false;  // turns the object along the path

    void Play() { playing_ = true; }
    void Pause() { playing_ = false; }
    bool IsPlaying() const { return playing_; }
    void SetSpeed(float value) { speed = value; }
    // Puts the object at `distance` now.
    void Place();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool playing_ = false;
    float direction_ = 1;  // ping-pong
};

}  // namespace engine
