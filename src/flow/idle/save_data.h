// A camera-offset store that keeps nothing: offsets are not kept between launches.
#pragma once

#include <string>

#include "core/utilities/singleton.h"

namespace Game::Scripts::Play {

class SaveData : public VantorGame::Utilities::Singleton<SaveData> {
public:
    void SetCameraOffset(const std::string& cameraID, engine::Vector3 offset) {}
    // Always (1, 1, 1).
    engine::Vector3 GetCameraOffset(const std::string& cameraID) const { return {1, 1, 1}; }
};

}  // namespace Game::Scripts::Play
