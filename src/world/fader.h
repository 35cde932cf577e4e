// Makes a piece of scenery nearly transparent while the follow camera (the
// collider tagged "FollowerCam") is inside its trigger volume, and brings it
// back when the camera leaves. Fades tween the alpha of each renderer's own
// material copy, so other objects sharing the material keep their look; the
// materials must be transparent for the fade to show.
#pragma once

#include <vector>

#include "engine/render/render.h"
#include "engine/scene/scene.h"

namespace Game::Scripts::Play {

class Fader : public engine::Component {
public:
    // Root of the renderers to fade; empty: this object.
    engine::Ref<engine::Transform> container;

    // Collects the renderers that fade: those on the root and below it
    // (inactive ones included), in hierarchy order, but for renderers whose
    // object or descendants carry a particle system or a world text. Runs at
    // the first frame; renderers added later fade only after another call.
    void GetAllRenderers();
    // Responses: fade to 1 or to 0.2, over 1 second.
    void SetRendererAlpha1();
    void SetRendererAlpha0();

    const std::vector<engine::Ref<engine::Renderer>>& Renderers() const { return _renderers; }

protected:
    void OnFirstFrame() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void SetRendererAlphas(float alpha);
    // Starts a tween of every kept renderer's material alpha to `alpha`; tweens
    // already running on a material go on, so the later one ends last.
    void SetAlpha(float alpha, float duration);
    static bool CheckRendererComponents(const engine::Renderer& renderer);

    std::vector<engine::Ref<engine::Renderer>> _renderers;
};

}  // namespace Game::Scripts::Play
