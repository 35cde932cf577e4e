// The movable hole of one ground area. The vertices of the area's ground mesh
// that lie within `radius` of the hole centre when the area is prepared are the
// rim; while the hole is open, every late frame places the rim around the hole
// centre's current position (which follows the player), so the opening travels
// over the ground and what stands above it falls through. Closing collapses the
// rim to one point and the ground is whole again. Each hole-size step widens the
// opening by 1.2 in the ground plane.
//
// The rim is found once per area; a late frame writes only the rim's vertices, to
// the render mesh and to the collider, which follow at a cost that grows with the
// rim, not with the ground.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "mining/hole_center.h"

namespace Game::Scripts::Play::MineIdle {

class HoleMovement : public engine::Component {
public:
    // Set in the template: the ground's renderer (its mesh is deformed), the
    // ground's collider, the rim's reach, and the transform whose position is the
    // hole centre (its parent in the mesh's coordinates).
    engine::Ref<engine::MeshRenderer> meshFilter;
    engine::Ref<engine::MeshCollider> meshCollider;
    float radius = 0;
    engine::Ref<engine::Transform> holeCenter;

    // Mean of the rim's offsets from the hole centre at preparation.
    engine::Vector3 _midPoint{0, 0, 0};
    // Set once the area has become the current area (by Ground.OpenHole).
    bool isSelected = false;
    int holeVerticesCount = 0;

    // Finds the rim and leaves the hole closed. Once per area, right after its
    // template is instantiated, before it is moved.
    void StartCalculation();
    void OpenHole();
    void CloseHole();
    // Response to the hole-size track's event: widens the current area's hole.
    void OnExtendHole();
    // Brings the open offsets up to the track's current step (never narrower).
    void ScaleHole();

    // For tests and tools: the rim's vertex indices (ascending), the open offsets,
    // the offsets applied now, and whether late frames place the rim.
    const std::vector<std::uint32_t>& HoleVertices() const { return _holeVertices; }
    const std::vector<engine::Vector3>& OpenedOffsets() const { return _openedOffsets; }
    const std::vector<engine::Vector3>& AppliedOffsets() const { return *_offsets; }
    bool IsStopped() const { return _isStopped; }
    int CalculatedScale() const { return _calculatedScale; }

protected:
    void OnLateFrame() override;

private:
    void FindHoleVertices();
    void CalculateMidPoint();
    void CalculatePointsScaling();
    static engine::Vector3 OffsetPoints(engine::Vector3 offsetVector, engine::Vector3 midPoint);
    void UpdateHoleVerticesPosition();
    // The collider takes the ground's mesh, as it would share it.
    void ShareMeshWithCollider();

    std::vector<std::uint32_t> _holeVertices;
    // The base offsets: the first list _offsets points at.
    std::vector<engine::Vector3> _baseOffsets;
    // The list applied now: _baseOffsets, _openedOffsets or _closedOffsets itself.
    std::vector<engine::Vector3>* _offsets = &_baseOffsets;
    std::vector<engine::Vector3> _openedOffsets;
    // Grows by one rim's worth at every close; only the first rim's worth is read.
    std::vector<engine::Vector3> _closedOffsets;
    engine::Ref<HoleCenter> _holeMovemment;
    engine::Ref<engine::Mesh> _mesh;  // the renderer's own copy
    bool _isStopped = true;
    // What the rim was last placed from: the centre, the offsets list, its
    // widening steps and length (the closed list grows at each close).
    struct Applied {
        engine::Vector3 centre;
        const std::vector<engine::Vector3>* offsets;
        int scale;
        std::size_t count;
        bool operator==(const Applied&) const = default;
    };
    std::optional<Applied> _applied;
    int _scaleStep = 0;
    int _calculatedScale = 0;
    std::vector<engine::Vector3> _rimPositions;  // reused by every late frame
};

}  // namespace Game::Scripts::Play::MineIdle
