/*
 * Defines the journal's prefix search and registers Probe so that it can be created by name.
 */
#include "support/probe.h"

namespace sinkhole::test {

Journal* Probe::defaultJournal = nullptr;

std::vector<std::string> Journal::With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        // Searching back from position 0 matches only at the start; an empty prefix matches every
        // entry.
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

namespace {
const bool g_registered =
    engine::reflect::Register<Probe>("Tests::Probe").Base<engine::Component>().Field("label", &Probe::label);
}

}  // namespace sinkhole::test
