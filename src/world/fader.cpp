/*
 * Caches the renderers below a root, then answers trigger events and the registered responses by
 * starting one alpha tween per cached renderer. The entry points differ only in target alpha and
 * duration: trigger fades take 0.7 seconds, commanded ones 1 second. Until GetAllRenderers has
 * run, the cache is empty and a fade does nothing.
 */
#include "world/fader.h"

#include "engine/physics/physics.h"
#include "engine/tween/tween.h"

namespace Game::Scripts::Play {

namespace {
constexpr const char* kFollowerCamTag = "FollowerCam";
constexpr float kCommandDuration = 1;
constexpr float kTriggerDuration = 0.7f;
}  // namespace

void Fader::OnFirstFrame() {
    GetAllRenderers();
}

void Fader::GetAllRenderers() {
    const engine::SceneObject& root = container ? container->Owner() : Owner();
    // Without this, a repeated call would list the same renderer twice and start two tweens on it.
    _renderers.clear();
    for (engine::Renderer* r : root.GetComponentsInChildren<engine::Renderer>(true)) {
        if (CheckRendererComponents(*r)) _renderers.emplace_back(r);
    }
}

bool Fader::CheckRendererComponents(const engine::Renderer& renderer) {
    const engine::SceneObject& o = renderer.Owner();
    // The search starts at the renderer's own object, so a text far below a mesh excludes that
    // mesh, while its siblings still fade.
    return !o.GetComponentInChildren<engine::ParticleSystem>(true) && !o.GetComponentInChildren<engine::WorldText>(true);
}

void Fader::SetRendererAlpha1() {
    SetAlpha(1, kCommandDuration);
}

void Fader::SetRendererAlpha0() {
    SetAlpha(0.2f, kCommandDuration);
}

void Fader::SetRendererAlphas(float alpha) {
    SetAlpha(alpha, kTriggerDuration);
}

void Fader::SetAlpha(float alpha, float duration) {
    for (const engine::Ref<engine::Renderer>& kept : _renderers) {
        // A renderer destroyed since the last collection is skipped; its entry stays until the
        // next one.
        if (!kept) continue;
        engine::Material& material = kept->MaterialInstance();
        // The material copy lives as long as its renderer: read and write it
        // through the reference, which reads as none once the renderer is gone.
        engine::Ref<engine::Renderer> renderer = kept;
        // Only the alpha channel is read and written, so a fade leaves the red, green and blue of
        // the material alone.
        engine::tween::To([renderer] { return renderer ? renderer->MaterialInstance().colour.a : 0.0f; },
                          [renderer](float a) {
                              if (renderer) renderer->MaterialInstance().colour.a = a;
                          },
                          alpha, duration)
            ->SetTarget(&material)
            .SetLink(renderer->Owner());
    }
}

void Fader::OnTriggerEnter(engine::Collider& other) {
    if (other.Owner().CompareTag(kFollowerCamTag)) SetRendererAlphas(0.1f);
}

void Fader::OnTriggerExit(engine::Collider& other) {
    // Fades to 1, not to the alpha from before the camera entered, so scenery that began
    // translucent ends opaque.
    if (other.Owner().CompareTag(kFollowerCamTag)) SetRendererAlphas(1);
}

namespace {
const bool g_registered = engine::reflect::Register<Fader>("Game::Scripts::Play::Fader")
                              .Base<engine::Component>()
                              .Field("container", &Fader::container)
                              .Method("GetAllRenderers", &Fader::GetAllRenderers)
                              .Method("SetRendererAlpha1", &Fader::SetRendererAlpha1)
                              .Method("SetRendererAlpha0", &Fader::SetRendererAlpha0);
}

}  // namespace Game::Scripts::Play
