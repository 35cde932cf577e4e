// The chain of ground areas. Three live areas at a time: the one left last
// (old), the one being played (current) and the one prepared behind it (new).
// When the current area is cleared its pad is shown; standing on it long enough
// walks the player onto the new area, shifts the world back so that area stands
// at z = 0, removes the old one and prepares a further one. The number of areas
// passed is saved, so a new run continues the cycle of the area templates
// "Levels/0" ... "Levels/12".
#pragma once

#include <string>

#include "core/utilities/singleton.h"
#include "engine/time/time.h"
#include "mining/ground.h"

namespace Game::Scripts::Play::MineIdle {

class GroundController : public VantorGame::Utilities::Singleton<GroundController> {
public:
    // The number of area templates in the cycle.
    static constexpr int kAreaCount = 13;

    // The save identifier of the area index (the key is uniqueId + "unit").
    std::string uniqueId = "GroundController";

    // A dying block of an area that is or was current counts here.
    void ChangeScoreAmount();
    // The player has stood on the pad long enough: on to the next area.
    void OnSetNewLevels();

    // For tests and tools.
    Ground* CurrentGround() const { return _currentGround.Get(); }
    Ground* NewGround() const { return _newGround.Get(); }
    Ground* OldGround() const { return _oldGround.Get(); }
    int ScoreAmount() const { return _scoreAmount; }
    int Index() const { return _index; }
    // Whether the current area's count has been taken (0.5 s after the first area shows).
    bool IsCountTaken() const { return _isCountTaken; }
    // "Levels/{k}" instantiated at the template's own pose, or nullptr (reported).
    static Ground* LoadArea(int k);

protected:
    void OnFirstFrame() override;

private:
    engine::time::Routine InstantiateLevel();
    void CreateNewGroundArea();
    void SetClampValues(bool isPassing);
    void InstantiateNewAreas();
    void MovePlatform();
    void CalculateScoreAmount();
    // Steps 1 to 3 of both ways of making an area current: the old area goes, the
    // current one becomes old, the prepared one (or area a) becomes current.
    void ShiftAreas(int a);

    engine::Ref<Ground> _currentGround;
    engine::Ref<Ground> _newGround;
    engine::Ref<Ground> _oldGround;
    int _scoreAmount = 0;
    int _index = 0;
    // Whether _scoreAmount has been taken from the current area yet; before it is,
    // a dying block of that area is counted on the area itself, so the count taken
    // later leaves it out.
    bool _isCountTaken = false;
    int _diedBeforeCount = 0;
};

}  // namespace Game::Scripts::Play::MineIdle
