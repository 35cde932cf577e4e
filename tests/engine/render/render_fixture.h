// A world and an offscreen target for drawing tests. Skips (with the reason)
// only when no GL context at all can be made.
#pragma once

#include <cstdlib>

#include <gmock/gmock.h>

#include "engine/render/render.h"

namespace render_test {

using engine::Vector2;
using engine::Vector3;
using engine::Colour;

class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

    void SetUp() override {
        // Mesa writes its shader cache from a worker thread that can still be
        // busy at exit, where the sanitizer build's leak checker trips over it.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        if (auto opened = graphics.OpenOffscreen(kWidth, kHeight); !opened)
            GTEST_SKIP() << "no GL context can be made here: " << opened.Error();
    }

    // A camera at the origin looking along +z.
    engine::Camera& AddCamera(Colour background = {0, 0, 1, 1}) {
        auto& o = world.CreateObject("Camera");
        auto* c = o.AddComponent<engine::Camera>();
        c->background = background;
        return *c;
    }

    engine::MeshRenderer& AddMesh(engine::Primitive primitive, Vector3 position, Colour colour,
                                  float scale = 1, bool lit = false) {
        auto& o = world.CreateObject("Mesh");
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetLocalScale(Vector3(scale));
        auto* r = o.AddComponent<engine::MeshRenderer>();
        r->primitive = primitive;
        r->MaterialInstance().lit = lit;
        r->MaterialInstance().colour = colour;
        return *r;
    }

    engine::Bitmap Draw() {
        graphics.Draw(world);
        return graphics.ReadFrame();
    }

    engine::World world;
    engine::Graphics graphics;
};

// Colour of a pixel (x from the left, y from the TOP), compared with a tolerance.
MATCHER_P2(NearColour, expected, tolerance, "") {
    const Colour d = glm::abs(arg - expected);
    if (d.r > tolerance || d.g > tolerance || d.b > tolerance || d.a > tolerance) {
        *result_listener << "is (" << arg.r << ", " << arg.g << ", " << arg.b << ", " << arg.a << ")";
        return false;
    }
    return true;
}

}  // namespace render_test
