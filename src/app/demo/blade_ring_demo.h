// The blade-ring demo scene's own component. DemoPurchases buys steps of the
// upgrade tracks at set times of game time (as a player taking the offers
// would), and logs under the tag "demo" what the play does with them: blocks
// dying under the blades and the skills and going down the hole, the texts
// that rise there, the skills' blasts and drills, and the ring's blades. The character is steered by the
// command line's pilot (--autoplay).
#pragma once

#include <unordered_set>
#include <vector>

#include "economy/incremental/ui_incremental.h"
#include "engine/scene/scene.h"
#include "mining/blocks.h"

namespace MiningDemo {

class DemoPurchases : public engine::Component {
public:
    // Entry i: at game time at[i] seconds, one step of tracks[i].
    std::vector<float> at;
    std::vector<engine::Ref<Game::Scripts::Play::Idle::UIIncremental>> tracks;
    // Seconds between summary lines.
    float logEvery = 5;

protected:
    void OnFrame() override;

private:
    void Watch();

    std::size_t next_ = 0;
    double nextLog_ = 0;
    // Living blocks seen so far, and what became of them.
    std::vector<engine::Ref<Game::Scripts::Play::MineIdle::Blocks>> living_;
    std::vector<engine::Ref<Game::Scripts::Play::MineIdle::Blocks>> dying_;
    std::unordered_set<engine::ObjectId> seen_;
    std::unordered_set<engine::ObjectId> shownTexts_;  // the texts up last frame
    int died_ = 0, gone_ = 0, texts_ = 0, effects_ = 0;
};

}  // namespace MiningDemo
