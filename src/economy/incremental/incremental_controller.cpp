/*
 * Answers value and step queries for upgrade tracks, reading straight from the track each time and
 * keeping no copy. Both queries pass through Present, which turns an empty reference into a 0
 * result instead of a dereference.
 */
#include "economy/incremental/incremental_controller.h"

namespace Game::Scripts::Play::Idle {

bool IncrementalController::Present(const engine::Ref<UIIncremental>& track) {
    if (track) return true;
    // One flag serves all tracks and both queries, so callers that ask every frame do not flood
    // the log. After an empty sawSize has been reported, an empty drillIncremental reads as 0
    // silently.
    if (!_reportedEmpty) {
        _reportedEmpty = true;
        engine::log::Warning("economy", "'{}' was asked for an upgrade track it does not hold; it reads as 0",
                             Owner().Path());
    }
    return false;
}

float IncrementalController::GetIncrementalValue(const engine::Ref<UIIncremental>& relatedIncrementalUI) {
    return Present(relatedIncrementalUI) ? relatedIncrementalUI->standartIncremental.Value() : 0.0f;
}

int IncrementalController::CurrentStep(const engine::Ref<UIIncremental>& relatedIncrementalUI) {
    return Present(relatedIncrementalUI) ? relatedIncrementalUI->CurrentStep() : 0;
}

namespace {
// A new track needs its own Field line here as well as its member; dontDestroy is inherited from
// the singleton base.
const bool g_registered =
    engine::reflect::Register<IncrementalController>("Game::Scripts::Play::Idle::IncrementalController")
        .Base<engine::Component>()
        .Field("dontDestroy", &IncrementalController::dontDestroy)
        .Field("sawSize", &IncrementalController::sawSize)
        .Field("speedIncremental", &IncrementalController::speedIncremental)
        .Field("holeSizeAmount", &IncrementalController::holeSizeAmount)
        .Field("powerIncremental", &IncrementalController::powerIncremental)
        .Field("bombIncremental", &IncrementalController::bombIncremental)
        .Field("drillIncremental", &IncrementalController::drillIncremental)
        .Field("shockwaveIncremental", &IncrementalController::shockwaveIncremental);
}

}  // namespace Game::Scripts::Play::Idle
