// The registry of the seven upgrade tracks, read by the mining play: the first
// four are the growth tracks, the last three the damage skills. A track's value
// of 0 means no step has been applied yet (the blade readers then use their
// built-in defaults).
//
//   auto* tracks = IncrementalController::Instance();
//   float scale = tracks->GetIncrementalValue(tracks->sawSize);
//   int steps = tracks->CurrentStep(tracks->holeSizeAmount);
#pragma once

#include "core/utilities/singleton.h"
#include "economy/incremental/ui_incremental.h"

namespace Game::Scripts::Play::Idle {

class IncrementalController : public VantorGame::Utilities::Singleton<IncrementalController> {
public:
    engine::Ref<UIIncremental> sawSize;               // blade size: the blades' scale
    engine::Ref<UIIncremental> speedIncremental;      // blade-ring speed: its turning speed
    engine::Ref<UIIncremental> holeSizeAmount;        // hole size: the hole's growth steps (CurrentStep)
    engine::Ref<UIIncremental> powerIncremental;      // blade power: damage, and the saw model by CurrentStep
    engine::Ref<UIIncremental> bombIncremental;       // bomb: the effect's value, cooldown on its badge
    engine::Ref<UIIncremental> drillIncremental;      // drill: cooldown on its badge
    engine::Ref<UIIncremental> shockwaveIncremental;  // shock wave: the effect's value, cooldown on its badge

    // The track's current value. An empty track field (a scene without that
    // track) reads as 0, as a track with nothing applied, after one warning.
    float GetIncrementalValue(const engine::Ref<UIIncremental>& relatedIncrementalUI);
    // The track's steps bought; 0 for an empty track field, likewise.
    int CurrentStep(const engine::Ref<UIIncremental>& relatedIncrementalUI);

private:
    bool Present(const engine::Ref<UIIncremental>& track);
    bool _reportedEmpty = false;
};

}  // namespace Game::Scripts::Play::Idle
