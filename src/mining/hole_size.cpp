/*
 * Keeps one replaceable function as the source of the hole-size step and answers 0 while none is
 * set.
 */
#include "mining/hole_size.h"

namespace Game::Scripts::Play::MineIdle {

namespace {
std::function<int()>& Source() {
    static std::function<int()> source;
    return source;
}
}  // namespace

int HoleSizeStep() {
    return Source() ? Source()() : 0;
}

void SetHoleSizeStepSource(std::function<int()> source) {
    Source() = std::move(source);
}

}  // namespace Game::Scripts::Play::MineIdle
