// Virtual cameras, their follow-offset body, and the brain that puts the main
// camera where the live one wants it.
#include <algorithm>
#include <cmath>

#include "engine/camera/camera.h"
#include "engine/render/render.h"

namespace engine {

namespace {

// The initialiser calls the lambda while the program's statics are set up, which is what fills the
// registry. The strings are stored apart from the C++ names, so renaming a member does not rename
// its field.
const bool g_registered = [] {
    reflect::Register<VirtualCamera>("engine::VirtualCamera")
        .Base<Component>()
        .Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("fieldOfView", &VirtualCamera::fieldOfView).Range(0, 179)
        .Method("SetPriority", &VirtualCamera::SetPriority)
        .Method("IsLive", &VirtualCamera::IsLive);
    reflect::Register<FollowOffsetBody>("engine::FollowOffsetBody")
        .Base<Component>()
        .Field("followOffset", &FollowOffsetBody::followOffset)
        .Field("targetSpace", &FollowOffsetBody::targetSpace)
        .Field("damping", &FollowOffsetBody::damping);
    reflect::Register<CameraBrain>("engine::CameraBrain")
        .Base<Component>()
        .Field("blendSeconds", &CameraBrain::blendSeconds)
        .Field("blendEase", &CameraBrain::blendEase)
        .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
    return true;
}();

// One counter for every raise, so "most recently raised" orders all cameras.
std::uint64_t g_raises = 0;

}  // namespace

// ---------------------------------------------------------------------------
// VirtualCamera

void VirtualCamera::OnEnable() {
    // Taking the priority as already seen stops the next NoticeChange from counting a value set
    // before enabling as a second raise. Clearing placed_ makes the first pose after enabling jump
    // to its goal instead of drifting there from an old position.
    seenPriority_ = priority;
    raisedAt_ = ++g_raises;
    placed_ = false;
}

void VirtualCamera::SetPriority(int value) {
    priority = value;
    // Kept in step so that NoticeChange does not raise the camera again. Setting the value it
    // already has still raises it, whereas writing the same value to the field does not.
    seenPriority_ = value;
    raisedAt_ = ++g_raises;
}

void VirtualCamera::NoticeChange() {
    // Data and code may write the field directly; that raises it too.
    if (priority != seenPriority_) SetPriority(priority);
}

FollowOffsetBody* VirtualCamera::Body() const {
    return GetComponent<FollowOffsetBody>();
}

// Answers from what the brains chose in their last Step, so a new priority shows here only after a
// brain has stepped again.
bool VirtualCamera::IsLive() const {
    const World* world = Owner().GetWorld();
    if (!world) return false;
    for (CameraBrain* b : world->Live<CameraBrain>()) {
        if (b->LiveCamera() == this) return true;
    }
    return false;
}

void VirtualCamera::UpdatePose(float dt) {
    Transform& t = GetTransform();
    FollowOffsetBody* body = Body();
    if (body && follow) {
        const Vector3 goal = body->DesiredPosition(follow->Position(), follow->Rotation());
        // The gap left after a step is exp(-3 * dt / damping). With damping 1, one step of 1 s
        // leaves about 5%, and two steps of 0.5 s leave 22% of 22%, the same 5%. A negative dt
        // counts as 0 and moves nothing.
        if (body->damping > 0 && placed_) {
            // Frame-rate independent: the same gap closes in the same time.
            const float k = 1 - std::exp(-std::max(0.0f, dt) * 3.0f / body->damping);
            t.SetPosition(t.Position() + (goal - t.Position()) * k);
        } else {
            t.SetPosition(goal);
        }
    }
    // Set even when there is nothing to follow, so a target assigned later is approached with
    // damping rather than jumped to.
    placed_ = true;
    if (lookAt) {
        const Vector3 towards = lookAt->Position() - t.Position();
        // The length is squared, so this skips targets closer than about 0.00001 units, which give
        // no direction to face; the old rotation then stays. The position used is the one just set
        // above.
        if (glm::dot(towards, towards) > 1e-10f) t.SetRotation(math::LookRotation(towards));
    }
}

Vector3 FollowOffsetBody::DesiredPosition(const Vector3& targetPosition,
                                          const Quaternion& targetRotation) const {
    // With the default offset (0, 5, -10) and a target turned half round the y axis, target space
    // gives (0, 5, 10) from the target; otherwise the offset stays (0, 5, -10).
    return targetPosition + (targetSpace ? targetRotation * followOffset : followOffset);
}

// ---------------------------------------------------------------------------
// CameraBrain

void CameraBrain::OnDisable() {
    // With no live camera remembered, the first Step after enabling again cuts to its camera
    // instead of blending.
    live_ = nullptr;
    blending_ = false;
}

VirtualCamera* CameraBrain::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : Owner().GetWorld()->Live<VirtualCamera>()) {
        c->NoticeChange();
        // NoticeChange has to run before this comparison, because it may renew raisedAt_. Of two
        // cameras at priority 10 raised as numbers 3 and 7, the second wins.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->raisedAt_ > best->raisedAt_))
            best = c;
    }
    return best;
}

float CameraBrain::BlendProgress() const {
    if (!blending_ || blendSeconds <= 0) return 1;
    return std::clamp(blendElapsed_ / blendSeconds, 0.0f, 1.0f);
}

void CameraBrain::Step(float scaledSeconds, float realSeconds) {
    const float dt = ignoreTimeScale ? realSeconds : scaledSeconds;
    VirtualCamera* next = ChooseLive();
    // Every enabled camera moves, not just the chosen one, so a damped camera is already keeping
    // up with its target when it becomes live.
    for (VirtualCamera* c : Owner().GetWorld()->Live<VirtualCamera>()) c->UpdatePose(dt);
    if (!next) {
        live_ = nullptr;
        blending_ = false;
        return;
    }
    Transform& self = GetTransform();
    auto* lens = GetComponent<Camera>();
    if (next != live_.Get()) {
        // Blend from wherever the main camera is now, mid-blend included; the
        // first camera is cut to.
        blending_ = live_ != nullptr && blendSeconds > 0;
        blendElapsed_ = 0;
        fromPosition_ = self.Position();
        fromRotation_ = self.Rotation();
        fromFieldOfView_ = lens ? lens->fieldOfView : 60;
        live_ = next;
    }
    const Transform& goal = next->GetTransform();
    Vector3 position = goal.Position();
    Quaternion rotation = goal.Rotation();
    // A camera with no field of view of its own aims at the starting one, so the mix below leaves
    // the value constant.
    float fov = next->fieldOfView > 0 ? next->fieldOfView : fromFieldOfView_;
    if (blending_) {
        // Time is added before the weight is worked out, so the switching frame already moves:
        // with blendSeconds 0.5 and dt 0.1 it is at progress 0.2.
        blendElapsed_ += std::max(0.0f, dt);
        const float w = tween::Evaluate(blendEase, BlendProgress());
        position = glm::mix(fromPosition_, position, w);
        rotation = glm::slerp(fromRotation_, rotation, w);
        fov = fromFieldOfView_ + (fov - fromFieldOfView_) * w;
        if (blendElapsed_ >= blendSeconds) blending_ = false;
    }
    self.SetPositionAndRotation(position, rotation);
    // Once the blend is over, a camera whose field of view is 0 no longer writes to the lens,
    // which other code may then change.
    if (lens && (next->fieldOfView > 0 || blending_)) lens->fieldOfView = fov;
}

}  // namespace engine
