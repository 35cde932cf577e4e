/*
 * Registers Probe and its methods during static initialisation, so that scene data can create it
 * and call them by name.
 */
#include "engine/ui/fixture.h"

namespace ui_test {
namespace {
const bool registered = [] {
    engine::reflect::Register<Probe>("UiTests::Probe")
        .Base<engine::Component>()
        .Method("Poke", &Probe::Poke)
        .Method("Count", &Probe::Count)
        .Method("Say", &Probe::Say)
        .Method("Amount", &Probe::Amount);
    return true;
}();
}  // namespace
}  // namespace ui_test
