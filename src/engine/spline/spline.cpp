// Splines measured by arc length, and the component that rides one.
#include <algorithm>
#include <cmath>

#include "engine/spline/spline.h"
#include "engine/time/time.h"

namespace engine {

namespace {

const bool g_registered = [] {
    reflect::RegisterEnum<SplineEnd>(
        "engine::SplineEnd",
        {{"Stop", SplineEnd::Stop}, {"Loop", SplineEnd::Loop}, {"PingPong", SplineEnd::PingPong}});
    reflect::Register<Spline>("engine::Spline")
        .Base<Component>()
        .Field("points", &Spline::points)
        .Field("closed", &Spline::closed)
        .Field("curved", &Spline::curved)
        .Method("Length", &Spline::Length);
    reflect::Register<SplineFollower>("engine::SplineFollower")
        .Base<Component>()
        .Field("spline", &SplineFollower::spline)
        .Field("speed", &SplineFollower::speed)
        .Field("distance", &SplineFollower::distance)
        .Field("playOnCreate", &SplineFollower::playOnCreate)
        .Field("end", &SplineFollower::end)
        .Field("faceDirection", &SplineFollower::faceDirection)
        .Method("Play", &SplineFollower::Play)
        .Method("Pause", &SplineFollower::Pause)
        .Method("SetSpeed", &SplineFollower::SetSpeed)
        .Method("IsPlaying", &SplineFollower::IsPlaying);
    return true;
}();

// Samples per segment of a curve: enough that the arc length is within a
// fraction of a percent of the true one for the gentle curves of level paths.
constexpr int kCurveSamples = 48;

}  // namespace

// ---------------------------------------------------------------------------
// Spline

Vector3 Spline::LocalAt(size_t segment, float t) const {
    // Needs at least one point; Refresh returns before calling this on an empty path.
    const size_t n = points.size();
    auto at = [&](long i) -> Vector3 {
        // A closed path wraps in both directions: with 4 points, index -1 becomes 3 and index 4
        // becomes 0. An open one clamps, so -1 becomes 0 and 4 becomes 3.
        if (closed) return points[static_cast<size_t>((i % static_cast<long>(n) + n) % n)];
        return points[static_cast<size_t>(std::clamp<long>(i, 0, static_cast<long>(n) - 1))];
    };
    const long i = static_cast<long>(segment);
    const Vector3 p1 = at(i), p2 = at(i + 1);
    if (!curved) return p1 + (p2 - p1) * t;
    // Catmull-Rom through p1 and p2; the ends of an open path repeat their point.
    const Vector3 p0 = at(i - 1), p3 = at(i + 2);
    const float t2 = t * t, t3 = t2 * t;
    // At t = 0 the sum reduces to p1 and at t = 1 to p2, so neighbouring segments meet exactly at
    // the shared point.
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// Rebuilds the table of samples that every distance query reads. It is called at the start of
// those queries rather than on change, because points and the flags are public and can be edited
// without notice.
void Spline::Refresh() const {
    const std::uint64_t version = GetTransform().Version();
    // The samples are world positions, so moving the object makes them stale just as editing the
    // points does; the transform's version catches that.
    if (!samples_.empty() && cachedPoints_ == points && cachedClosed_ == closed && cachedCurved_ == curved &&
        cachedTransform_ == version)
        return;
    cachedPoints_ = points;
    cachedClosed_ = closed;
    cachedCurved_ = curved;
    cachedTransform_ = version;
    samples_.clear();
    const Transform& t = GetTransform();
    if (points.empty()) return;
    samples_.push_back({0, t.TransformPoint(points[0])});
    if (points.size() == 1) return;
    // Measured in world space, so a scaled spline object gives world speeds.
    const size_t segments = closed ? points.size() : points.size() - 1;
    // One step measures a straight segment exactly. A closed curve of 3 points has 3 segments and
    // so 1 + 3 * 48 = 145 samples.
    const int steps = curved ? kCurveSamples : 1;
    for (size_t s = 0; s < segments; ++s) {
        // Starts at 1 because the segment's first point is already stored as the end of the
        // previous one.
        for (int k = 1; k <= steps; ++k) {
            const Vector3 p = t.TransformPoint(LocalAt(s, static_cast<float>(k) / steps));
            // Running totals never decrease, which the binary search in PositionAt relies on.
            const float d = samples_.back().distance + glm::length(p - samples_.back().position);
            samples_.push_back({d, p});
        }
    }
}

float Spline::Length() const {
    Refresh();
    return samples_.empty() ? 0 : samples_.back().distance;
}

Vector3 Spline::PositionAt(float distance) const {
    Refresh();
    if (samples_.empty()) return GetTransform().Position();
    if (samples_.size() == 1 || distance <= 0) return samples_.front().position;
    if (distance >= samples_.back().distance) return samples_.back().position;
    // The distance lies strictly between the first and last samples here, so the result is neither
    // begin nor end and the sample before it exists. With samples at 0, 2 and 5, distance 3 falls
    // a third of the way from 2 to 5.
    auto it = std::upper_bound(samples_.begin(), samples_.end(), distance,
                               [](float d, const Sample& s) { return d < s.distance; });
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const float span = b.distance - a.distance;
    return span > 0 ? a.position + (b.position - a.position) * ((distance - a.distance) / span) : a.position;
}

Vector3 Spline::DirectionAt(float distance) const {
    const float length = Length();
    if (length <= 0) return math::Forward;
    // The direction comes from two positions a little either side of the distance. A path of
    // length 5 uses a step of 0.005; from length 10 up it stays 0.01. At an end, one side is
    // clamped and the difference becomes one-sided.
    const float step = std::min(0.01f, length * 0.001f);
    const float d = std::clamp(distance, 0.0f, length);
    const float lo = std::max(0.0f, d - step), hi = std::min(length, d + step);
    const Vector3 v = PositionAt(hi) - PositionAt(lo);
    const float l = glm::length(v);
    // The two positions can coincide, for instance where the path doubles back; dividing by zero
    // is avoided by answering Forward.
    return l > 0 ? v / l : math::Forward;
}

// ---------------------------------------------------------------------------
// SplineFollower

void SplineFollower::OnCreate() {
    // Set at creation, so a pause asked for by another component's first-frame
    // hook sticks whatever order the hooks run in.
    playing_ = playOnCreate;
}

void SplineFollower::OnFirstFrame() {
    // Done even when paused, so the object starts on the path at its distance.
    Place();
}

void SplineFollower::Place() {
    if (!spline) return;
    GetTransform().SetPosition(spline->PositionAt(distance));
    // Multiplying by direction_ turns the object round on the way back of a ping-pong.
    if (faceDirection)
        GetTransform().SetRotation(math::LookRotation(spline->DirectionAt(distance) * direction_));
}

void SplineFollower::OnFrame() {
    if (!playing_ || !spline) return;
    const float length = spline->Length();
    auto* clock = Clock::TryCurrent();
    const float dt = clock ? clock->DeltaTime() : 0;
    distance += speed * dt * direction_;
    // A path without length has a single place to be, and fmod by zero would give NaN.
    if (length <= 0) {
        distance = 0;
    } else if (end == SplineEnd::Loop) {
        // fmod keeps the sign, hence the correction below: on a length of 10, 23 becomes 3, while
        // -13 becomes -3 and then 7.
        distance = std::fmod(distance, length);
        if (distance < 0) distance += length;
    } else if (end == SplineEnd::PingPong) {
        // Reflect off either end, as often as one frame's travel needs.
        for (int guard = 0; guard < 8 && (distance > length || distance < 0); ++guard) {
            // On a length of 10, 12 becomes 8 and -3 becomes 3, each time with the direction
            // reversed.
            distance = distance > length ? 2 * length - distance : -distance;
            direction_ = -direction_;
        }
        // Catches travel so long that eight reflections did not bring it back into range.
        distance = std::clamp(distance, 0.0f, length);
    } else {
        // playing_ stays true at the end, so reversing the speed sets the object moving again.
        distance = std::clamp(distance, 0.0f, length);
    }
    Place();
}

}  // namespace engine
