// The hole's centre in a ground area: once the area's hole has been opened it
// copies the player's ground-plane position every frame, and the rim of the hole
// (HoleMovement, on the same object) is placed around it after the frame.
#pragma once

#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "mining/player.h"

namespace Game::Scripts::Play::MineIdle {

class HoleCenter : public engine::Component {
public:
    // Set once the area's hole is open and a minimal wait has passed; never cleared.
    bool isFollowing = false;

    // Starts MoveWithDelayCoroutine on this component.
    void MoveWithDelay();
    // Waits the smallest positive time, then starts following.
    engine::time::Routine MoveWithDelayCoroutine();
    // Waits the smallest positive time, then takes the live level's player.
    engine::time::Routine AddPlayerCoroutine();

    // The player followed; none until AddPlayerCoroutine has run.
    Player* FollowedPlayer() const { return _playerTransform.Get(); }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::Ref<Player> _playerTransform;
};

}  // namespace Game::Scripts::Play::MineIdle
