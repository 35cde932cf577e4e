/*
 * Checks that lists of constraint flags are added to, removed from or put in place of the flags a
 * rigidbody already has. One body goes through all the steps in turn, so each expectation builds
 * on the flags left by the step before.
 */
#include <gmock/gmock.h>

#include "core/utilities/rigidbody_extensions.h"
#include "support/test_engine.h"

using engine::RigidbodyConstraints;
using VantorGame::Utilities::Extensions::RigidbodyExtensions;

namespace {

TEST(RigidbodyExtensions, SetAndClearFlags) {
    sinkhole::test::TestEngine env("core");
    engine::Engine& e = env.Start();
    auto* body = e.GetWorld().CreateObject("Body").AddComponent<engine::Rigidbody>();
    body->SetConstraints(RigidbodyConstraints::FreezeRotationY);

    // Rotation Y was set directly and is not in this list; it must survive, which shows that the
    // flags are added and not assigned.
    RigidbodyExtensions::FreezeConstraints(
        *body, {RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionZ});
    EXPECT_EQ(body->Constraints(), RigidbodyConstraints::FreezeRotationY |
                                       RigidbodyConstraints::FreezePositionX |
                                       RigidbodyConstraints::FreezePositionZ);
    // Rotation X was never frozen. Clearing it must leave it clear, which toggling the bits would
    // not do.
    RigidbodyExtensions::UnfreezeConstraints(
        *body, {RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezeRotationX});
    EXPECT_EQ(body->Constraints(),
              RigidbodyConstraints::FreezeRotationY | RigidbodyConstraints::FreezePositionZ);
    // Position Z is still frozen here and must be dropped, since this call replaces the whole set.
    // The empty list below therefore ends with no constraints.
    RigidbodyExtensions::FreezeConstraintsOnly(*body, {RigidbodyConstraints::FreezeRotation});
    EXPECT_EQ(body->Constraints(), RigidbodyConstraints::FreezeRotation);
    const std::vector<RigidbodyConstraints> none;
    RigidbodyExtensions::FreezeConstraintsOnly(*body, none);
    EXPECT_EQ(body->Constraints(), RigidbodyConstraints::None);
}

}  // namespace
