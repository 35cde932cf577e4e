/*
 * Links one area's blocks, hole and pad. GroundController calls StartCalculation once the area is
 * loaded, OpenHole when it becomes current and ActivateNextLevelPoint when its count runs out.
 * OpenHole also sets the flag that decides where later block deaths are counted.
 */
#include "mining/ground.h"

#include "mining/ground_controller.h"

namespace Game::Scripts::Play::MineIdle {

void Ground::CountBlockDeath() {
    // While the area is only prepared, deaths lower its own count: with 40 blocks and 3 deaths it
    // holds 37, and the controller takes 37 as the amount left to clear. After OpenHole the
    // controller does the counting.
    if (isSelected) {
        GroundController::Instance()->ChangeScoreAmount();
    } else {
        --blocksCount;
    }
}

void Ground::StartCalculation() {
    if (holeMovemment) {
        holeMovemment->StartCalculation();
    } else {
        engine::log::Error("mining", "area '{}' has no holeMovemment", Owner().Path());
    }
}

void Ground::OpenHole() {
    if (holeMovemment) {
        holeMovemment->isSelected = true;
        holeMovemment->OpenHole();
    }
    // Set even without a hole, so that block deaths still reach the controller and the area can be
    // cleared.
    isSelected = true;
}

void Ground::CloseHole() {
    if (holeMovemment) holeMovemment->CloseHole();
}

void Ground::ActivateNextLevelPoint() {
    if (nextLevelPoint) {
        nextLevelPoint->SetActive(true);
        engine::log::Info("mining", "area '{}' is cleared: its pad is shown", Owner().Name());
    } else {
        engine::log::Error("mining", "area '{}' is cleared but has no nextLevelPoint to show",
                           Owner().Path());
    }
}

void Ground::OnFirstFrame() {
    // A pad left active in the template is hidden here, at the area's first frame.
    if (nextLevelPoint) nextLevelPoint->SetActive(false);
}

namespace {
const bool g_registered = engine::reflect::Register<Ground>("Game::Scripts::Play::MineIdle::Ground")
                              .Base<engine::Component>()
                              .Field("holeMovemment", &Ground::holeMovemment)
                              .Field("instantiatePoint", &Ground::instantiatePoint)
                              .Field("startPoint", &Ground::startPoint)
                              .Field("nextLevelPoint", &Ground::nextLevelPoint)
                              .Field("isSelected", &Ground::isSelected)
                              .Field("clampX", &Ground::clampX)
                              .Field("clampZ", &Ground::clampZ)
                              .Method("StartCalculation", &Ground::StartCalculation)
                              .Method("OpenHole", &Ground::OpenHole)
                              .Method("CloseHole", &Ground::CloseHole)
                              .Method("ActivateNextLevelPoint", &Ground::ActivateNextLevelPoint)
                              .Method("IncreaseHole", &Ground::IncreaseHole);
}

}  // namespace Game::Scripts::Play::MineIdle
