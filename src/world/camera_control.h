// Switches the live view among the follower cameras: each call hands out the
// next priority (11, 12, 13, ...), so the camera named last is the live one,
// also when it is named twice.
#pragma once

#include <cstdint>
#include <vector>

#include "core/utilities/singleton.h"
#include "engine/camera/camera.h"

namespace Game::Scripts::Play {

class CameraControl : public VantorGame::Utilities::Singleton<CameraControl> {
public:
    // Indexed by camera step. Their own starting priorities must be below 11
    // for the first UpdateCamera to take the view.
    std::vector<engine::Ref<engine::VirtualCamera>> followerCameras;

    // Response: followerCameras[step] becomes the live camera. `step` must be a
    // valid index.
    void UpdateCamera(int step);

    // The last priority handed out; starts at 10 and only grows.
    std::int32_t Priority() const { return _priority; }

private:
    std::int32_t _priority = 10;
};

}  // namespace Game::Scripts::Play
