// Components that keep a scene object with a target: PlayerFollower eases toward
// the target's depth (z) on every physics step, TopViewFollower snaps to the
// target's position after every frame, MoveParent rides along with the spline
// rider tagged "Follower" while the level is being played.
#pragma once

#include "engine/scene/scene.h"
#include "engine/spline/spline.h"

namespace Game::Scripts::Play::ThirdPerson {

class PlayerFollower : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    // Fraction of the remaining depth covered per second (times the step, at most all of it).
    float moveTime = 3.0f;

protected:
    void OnPhysicsStep() override;

private:
    engine::Vector3 _position{0, 0, 0};
};

class TopViewFollower : public engine::Component {
public:
    engine::Ref<engine::Transform> target;

protected:
    void OnLateFrame() override;
};

class MoveParent : public engine::Component {
public:
    // Carried by the data; the motion does not read it.
    float followingDelay = 0;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void RunInfinite();

    engine::Ref<engine::SceneObject> _followingObject;
    engine::Ref<engine::SplineFollower> _followingController;
};

}  // namespace Game::Scripts::Play::ThirdPerson
