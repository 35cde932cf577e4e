/*
 * Pins the object's world height to yPos in each late frame and leaves x and z as they are.
 */
#include "mining/position_setter.h"

namespace Game::Scripts::Play::MineIdle {

void PositionSetter::OnExtendHole() {
    ++_increaseStep;
    // The step is raised before the read, so the first extension takes entry 1. Past the end yPos
    // keeps its value: with three entries, the third extension changes nothing.
    if (static_cast<std::size_t>(_increaseStep) < plusList.size())
        yPos = plusList[static_cast<std::size_t>(_increaseStep)];
}

void PositionSetter::OnLateFrame() {
    engine::Transform& t = GetTransform();
    const engine::Vector3 p = t.Position();
    t.SetPosition({p.x, yPos, p.z});
}

namespace {
const bool g_registered =
    engine::reflect::Register<PositionSetter>("Game::Scripts::Play::MineIdle::PositionSetter")
        .Base<engine::Component>()
        .Field("yPos", &PositionSetter::yPos)
        .Field("plusList", &PositionSetter::plusList)
        .Method("OnExtendHole", &PositionSetter::OnExtendHole);
}

}  // namespace Game::Scripts::Play::MineIdle
