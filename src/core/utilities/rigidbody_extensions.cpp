/*
 * Each function folds the listed flags into one mask and hands it to the body in a single
 * SetConstraints call, so no half-built mask is ever set.
 */
#include "core/utilities/rigidbody_extensions.h"

namespace VantorGame::Utilities::Extensions {

void RigidbodyExtensions::FreezeConstraints(engine::Rigidbody& rigidbody,
                                            std::span<const Flags> rigidbodyConstraints) {
    Flags constraints = rigidbody.Constraints();
    for (Flags flag : rigidbodyConstraints) constraints = constraints | flag;
    rigidbody.SetConstraints(constraints);
}

void RigidbodyExtensions::FreezeConstraintsOnly(engine::Rigidbody& rigidbody,
                                                std::span<const Flags> rigidbodyConstraints) {
    // Starting from None, not from the current mask, means an empty list clears the body's flags.
    Flags constraints = Flags::None;
    for (Flags flag : rigidbodyConstraints) constraints = constraints | flag;
    rigidbody.SetConstraints(constraints);
}

void RigidbodyExtensions::UnfreezeConstraints(engine::Rigidbody& rigidbody,
                                              std::span<const Flags> rigidbodyConstraints) {
    Flags constraints = rigidbody.Constraints();
    // Clearing a flag that is not set changes nothing, so repeats have no effect.
    for (Flags flag : rigidbodyConstraints) constraints = constraints & ~flag;
    rigidbody.SetConstraints(constraints);
}

}  // namespace VantorGame::Utilities::Extensions
