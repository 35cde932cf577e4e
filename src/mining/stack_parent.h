// The parent of one stack of blocks. It learns the stack's slots at its first
// frame (lowest first) and, when a block dies, slides the blocks above the gap
// down into the freed slots; decorations carried by the new lowest block are
// detached and dropped by the height of the gap.
#pragma once

#include <vector>

#include "engine/scene/scene.h"

namespace Game::Scripts::Play::MineIdle {

class Blocks;

class StackParent : public engine::Component {
public:
    static constexpr float kSettleDelay = 0.2f;    // seconds before the blocks move
    static constexpr float kSettleSeconds = 0.5f;  // length of each move

    // Run-time state from the first frame on (not data: a copy of a stack starts without them).
    std::vector<engine::Ref<Blocks>> blocksList;   // the living blocks, lowest first
    std::vector<engine::Vector3> positions;        // slots' local positions, lowest first; never shortened

    // Called by a dying block of this stack.
    void RemoveElement(Blocks& block);

protected:
    void OnFirstFrame() override;
};

}  // namespace Game::Scripts::Play::MineIdle
