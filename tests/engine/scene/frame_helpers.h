// Runs the World's frame stages by hand, for tests that need no clock.
#pragma once

#include "engine/scene/scene.h"

namespace sinkhole::test {

inline void StepWorld(engine::World& world) {
    world.BeginFrame(world.Frame() + 1);
    world.RunFirstFrames();
    world.RunPhysicsStepHooks();
    world.RunFrameHooks();
    world.RunLateFrameHooks();
    world.EndFrame(1.0f / 60.0f);
}

}  // namespace sinkhole::test
