// Setting and clearing a rigid body's freeze flags (a bit set) from a list of
// flags. Nothing here throws.
#pragma once

#include <initializer_list>
#include <span>

#include "engine/physics/physics.h"

namespace VantorGame::Utilities::Extensions {

class RigidbodyExtensions {
public:
    using Flags = engine::RigidbodyConstraints;

    // constraints = constraints OR each given flag.
    static void FreezeConstraints(engine::Rigidbody& rigidbody, std::span<const Flags> rigidbodyConstraints);
    // constraints = OR of the given flags only; the others are cleared.
    static void FreezeConstraintsOnly(engine::Rigidbody& rigidbody,
                                      std::span<const Flags> rigidbodyConstraints);
    // constraints = constraints AND NOT each given flag.
    static void UnfreezeConstraints(engine::Rigidbody& rigidbody,
                                    std::span<const Flags> rigidbodyConstraints);

    static void FreezeConstraints(engine::Rigidbody& rigidbody,
                                  std::initializer_list<Flags> rigidbodyConstraints) {
        FreezeConstraints(rigidbody,
                          std::span<const Flags>(rigidbodyConstraints.begin(), rigidbodyConstraints.size()));
    }
    static void FreezeConstraintsOnly(engine::Rigidbody& rigidbody,
                                      std::initializer_list<Flags> rigidbodyConstraints) {
        FreezeConstraintsOnly(
            rigidbody, std::span<const Flags>(rigidbodyConstraints.begin(), rigidbodyConstraints.size()));
    }
    static void UnfreezeConstraints(engine::Rigidbody& rigidbody,
                                    std::initializer_list<Flags> rigidbodyConstraints) {
        UnfreezeConstraints(
            rigidbody, std::span<const Flags>(rigidbodyConstraints.begin(), rigidbodyConstraints.size()));
    }
};

}  // namespace VantorGame::Utilities::Extensions
