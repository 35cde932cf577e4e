// The developer panel's device page: the device's model, type, name and
// graphics memory and the active scene, read when the page opens, and a frame
// rate readout: frames since the start over game time since the start, rounded
// up. While the game is paused frames are counted and game time stands still,
// so the readout keeps rising.
#pragma once

#include <string>

#include "engine/ui/ui.h"

namespace Game::Scripts::UI::Editors {

class EditorProfiler : public engine::Component {
public:
    engine::Ref<engine::Text> deviceModelText;
    engine::Ref<engine::Text> deviceTypeText;
    engine::Ref<engine::Text> deviceNameText;
    engine::Ref<engine::Text> graphicsMemorySizeText;  // megabytes
    engine::Ref<engine::Text> currentSceneText;
    engine::Ref<engine::Text> fpsText;

    float Fps() const { return _fps; }

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    std::string _deviceModel;
    std::string _deviceType;
    std::string _deviceName;
    std::string _graphicsMemorySize;
    std::string _currentScene;
    float _fps = 0;
};

}  // namespace Game::Scripts::UI::Editors
