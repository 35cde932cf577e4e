/*
 * Makes a chosen follower camera live by giving it a priority above those handed out before; the
 * other cameras are not touched.
 */
#include "world/camera_control.h"

namespace Game::Scripts::Play {

void CameraControl::UpdateCamera(int step) {
    // The sign is tested before the cast, since a negative step would turn into a huge index.
    ENGINE_ASSERT(step >= 0 && static_cast<size_t>(step) < followerCameras.size(),
                  "UpdateCamera: step is not an index into followerCameras");
    engine::VirtualCamera* camera = followerCameras[static_cast<size_t>(step)].Get();
    // Raised before the camera is checked, so a call for an unset camera uses up a number: after
    // 11, a failed call takes 12 and the next camera gets 13. The view stays where it was
    // meanwhile.
    ++_priority;
    if (!camera) {
        engine::log::Error("world", "'{}': follower camera {} is not set (or was destroyed)", Owner().Path(), step);
        return;
    }
    camera->SetPriority(_priority);
}

namespace {
const bool g_registered = engine::reflect::Register<CameraControl>("Game::Scripts::Play::CameraControl")
                              .Base<engine::Component>()
                              .Field("dontDestroy", &CameraControl::dontDestroy)
                              .Field("followerCameras", &CameraControl::followerCameras)
                              .Method("UpdateCamera", &CameraControl::UpdateCamera);
}

}  // namespace Game::Scripts::Play
