// camera: virtual cameras. Each VirtualCamera is a pose the main camera may
// take (following a target at its FollowOffsetBody's offset, looking at
// another); the CameraBrain on the main camera takes the live one's pose each
// frame, blending when the live camera changes. The Engine steps every enabled
// brain in the Animators stage. Components, registered for data files.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace engine {

class FollowOffsetBody;

// A camera position the brain may take. The live camera is the enabled one
// with the highest priority; among equals, the one raised most recently (its
// priority set, or enabled, last).
class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<Transform> follow;  // moved to by the follow-offset body
    Ref<Transform> lookAt;  // looked at, when set; else the camera keeps its rotation
    float fieldOfView = 0;  // degrees; 0 leaves the lens as it is

    int Priority() const { return priority; }
    // Also raises the camera among those of the same priority.
    void SetPriority(int value);
    // The body on this camera's object, or nullptr.
    FollowOffsetBody* Body() const;
    bool IsLive() const;
    // Counts raises, for ties.
    std::uint64_t RaisedAt() const { return raisedAt_; }

    // Moves this camera's own object to where it wants the lens: its follow
    // target plus the body's offset, facing lookAt. The brain calls it.
    void UpdatePose(float dt);

protected:
    void OnEnable() override;

private:
    friend class CameraBrain;
    void NoticeChange();
    std::uint64_t raisedAt_ = 0;
    int seenPriority_ = 0;
    bool placed_ = false;
};

// The follow-offset body of a virtual camera: keeps it at `followOffset` from
// its follow target.
class FollowOffsetBody : public Component {
public:
    Vector3 followOffset{0, 5, -10};
    bool targetSpace = false;  // the offset turns with the target
    float damping = 0;         // seconds to close most of a gap; 0: rigid

    Vector3 Offset() const { return followOffset; }
    void SetOffset(const Vector3& offset) { followOffset = offset; }
    // Where the camera goes for a target at `targetPosition` turned by `targetRotation`.
    Vector3 DesiredPosition(const Vector3& targetPosition, const Quaternion& targetRotation) const;
};

// On the main camera: each frame (after the late-frame hooks) it takes the
// live virtual camera's pose, blending over blendSeconds (eased in and out)
// when the live camera changes. The first live camera is cut to.
class CameraBrain : public Component {
public:
    float blendSeconds = 0.5f;
    tween::Ease blendEase = tween::Ease::InOutQuad;
    bool ignoreTimeScale = false;  // blends and damping in real time

    VirtualCamera* LiveCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    // 0..1 through the blend under way (1 when none).
    float BlendProgress() const;
    // One frame of the brain. The Engine runs every live brain of its world.
    void Step(float scaledSeconds, float realSeconds);

protected:
    void OnDisable() override;

private:
    VirtualCamera* ChooseLive() const;
    Ref<VirtualCamera> live_;
    bool blending_ = false;
    float blendElapsed_ = 0;
    Vector3 fromPosition_{0, 0, 0};
    Quaternion fromRotation_{1, 0, 0, 0};
    float fromFieldOfView_ = 60;
};

}  // namespace engine
