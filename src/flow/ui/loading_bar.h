// The splash screen's loading bar: it shows how far the scene load that the
// splash started has come.
#pragma once

#include "engine/ui/ui.h"

namespace Game::Scripts::UI {

class LoadingBar : public engine::Component {
public:
    // Filled from 0 to 1 with the load (an image with a fill method).
    engine::Ref<engine::Image> fill;

protected:
    void OnFrame() override;
};

}  // namespace Game::Scripts::UI
