/*
 * Opens, moves and closes a hole in a ground mesh by rewriting the positions of a fixed set of rim
 * vertices. StartCalculation must run first: it takes the mesh, picks the rim with its offsets and
 * leaves the hole closed. OpenHole and CloseHole then switch _offsets between the opened and the
 * closed list, and UpdateHoleVerticesPosition turns centre plus offset into vertex positions for
 * mesh and collider alike. Widening edits only the opened list, so a step taken while the hole is
 * closed shows at the next opening.
 */
#include "mining/hole_movement.h"

#include <algorithm>

#include "economy/incremental/incremental_controller.h"

namespace Game::Scripts::Play::MineIdle {

using engine::Vector3;

void HoleMovement::StartCalculation() {
    _holeMovemment = GetComponent<HoleCenter>();
    if (!meshFilter || !meshCollider || !holeCenter || !_holeMovemment) {
        engine::log::Error("mining",
                           "hole '{}' needs meshFilter, meshCollider, holeCenter and a HoleCenter beside it; "
                           "it stays shut",
                           Owner().Path());
        return;
    }
    // The renderer's own instance, so the template's shared mesh stays untouched.
    _mesh = &meshFilter->OwnMesh();
    // Forgetting the last placement makes the CloseHole below write the rim even if nothing it
    // compares has changed.
    _applied.reset();
    // The collider needs the mesh's vertex numbering before CloseHole, which addresses both by the
    // same indices.
    ShareMeshWithCollider();
    FindHoleVertices();
    CalculateMidPoint();
    CloseHole();
}

void HoleMovement::ShareMeshWithCollider() {
    const auto vertices = _mesh->Vertices();
    const auto indices = _mesh->Indices();
    const auto held = meshCollider->Vertices();
    const auto triangles = meshCollider->Triangles();
    // The sizes are compared first because std::equal reads as many elements from the second range
    // as the first one has.
    const bool same = held.size() == vertices.size() && triangles.size() == indices.size() &&
                      std::equal(held.begin(), held.end(), vertices.begin(),
                                 [](const Vector3& a, const engine::Vertex& b) { return a == b.position; }) &&
                      std::equal(triangles.begin(), triangles.end(), indices.begin(),
                                 [](int a, std::uint32_t b) { return static_cast<std::uint32_t>(a) == b; });
    if (same) return;
    std::vector<Vector3> positions(vertices.size());
    std::transform(vertices.begin(), vertices.end(), positions.begin(),
                   [](const engine::Vertex& v) { return v.position; });
    meshCollider->SetMesh(positions, indices);
}

void HoleMovement::FindHoleVertices() {
    const Vector3 c = holeCenter->LocalPosition();
    const Vector3 world = holeCenter->Position();
    const auto vertices = _mesh->Vertices();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vector3 v = vertices[i].position;
        // The full distance: a vertex above or below the centre can be out of reach.
        if (glm::length(c - v) < radius) {
            // Indices are stored in ascending order, so front and back later bound the span to
            // edit.
            _holeVertices.push_back(static_cast<std::uint32_t>(i));
            // UpdateHoleVerticesPosition adds the centre's world position back, so an unmoved
            // centre gives exactly v again.
            _baseOffsets.push_back(v - world);
            _openedOffsets.push_back(v - world);
        }
    }
    holeVerticesCount = static_cast<int>(_holeVertices.size());
    _rimPositions.resize(_holeVertices.size());
}

void HoleMovement::CalculateMidPoint() {
    Vector3 sum(0, 0, 0);
    for (const Vector3& o : *_offsets) sum += o;
    // An empty rim has no mean; zero keeps every later step a harmless no-op.
    _midPoint = _offsets->empty() ? Vector3(0, 0, 0) : sum / static_cast<float>(_offsets->size());
}

Vector3 HoleMovement::OffsetPoints(Vector3 o, Vector3 m) {
    // Distances from the midpoint grow by 1.2 in x and z, and the height is kept: with m.x = 1, an
    // o.x of 3 becomes 1 + 2 * 1.2 = 3.4.
    return {m.x + (o.x - m.x) * 1.2f, o.y, m.z + (o.z - m.z) * 1.2f};
}

void HoleMovement::CalculatePointsScaling() {
    // Scaling about the mean leaves the mean where it was, so _midPoint stays valid after any
    // number of steps.
    for (Vector3& o : _openedOffsets) o = OffsetPoints(o, _midPoint);
    ++_calculatedScale;
}

void HoleMovement::ScaleHole() {
    auto* tracks = Game::Scripts::Play::Idle::IncrementalController::Instance();
    // Only the steps not yet applied are run: going from step 1 to 3 scales twice, by 1.44 in all.
    _scaleStep = tracks->CurrentStep(tracks->holeSizeAmount);
    while (_calculatedScale < _scaleStep) CalculatePointsScaling();
}

void HoleMovement::UpdateHoleVerticesPosition() {
    if (!_mesh || !meshCollider || !holeCenter || _holeVertices.empty()) return;
    const Vector3 c = holeCenter->Position();
    // The same centre and offsets put every vertex where it already is: leave
    // the mesh untouched, so a still hole (the game paused) costs no upload and
    // the drawn scene can be kept as it is.
    const Applied now{c, _offsets, _calculatedScale, _offsets->size()};
    if (_applied && *_applied == now) return;
    _applied = now;
    // Only the range from the lowest to the highest rim index is edited: for indices 4, 7 and 9 it
    // starts at 4 and holds 6 vertices, and vertex 7 is span[3].
    const std::size_t first = _holeVertices.front();
    const auto span = _mesh->EditVertices(first, _holeVertices.back() - first + 1);
    const std::vector<Vector3>& offsets = *_offsets;
    for (std::size_t i = 0; i < _holeVertices.size(); ++i) {
        engine::Vertex& v = span[_holeVertices[i] - first];
        // The height comes from the vertex itself, so the y of an offset has no effect here.
        v.position = {c.x + offsets[i].x, v.position.y, c.z + offsets[i].z};
        _rimPositions[i] = v.position;
    }
    // The physics shape follows in the same frame.
    meshCollider->SetVertices(_holeVertices, _rimPositions);
}

void HoleMovement::OpenHole() {
    // Catches up on steps that arrived while this area was not selected.
    ScaleHole();
    _offsets = &_openedOffsets;
    _isStopped = false;
    if (_holeMovemment) engine::time::Start(*_holeMovemment, _holeMovemment->MoveWithDelayCoroutine());
}

void HoleMovement::CloseHole() {
    // With the midpoint as every offset, all rim vertices meet at one x and z.
    _closedOffsets.insert(_closedOffsets.end(), _openedOffsets.size(), _midPoint);
    _offsets = &_closedOffsets;
    // Placed here at once, because late frames skip the rim as soon as _isStopped is set.
    UpdateHoleVerticesPosition();
    _isStopped = true;
}

void HoleMovement::OnExtendHole() {
    if (isSelected) ScaleHole();
}

void HoleMovement::OnLateFrame() {
    if (!_isStopped) UpdateHoleVerticesPosition();
}

namespace {
const bool g_registered =
    engine::reflect::Register<HoleMovement>("Game::Scripts::Play::MineIdle::HoleMovement")
        .Base<engine::Component>()
        .Field("meshFilter", &HoleMovement::meshFilter)
        .Field("meshCollider", &HoleMovement::meshCollider)
        .Field("radius", &HoleMovement::radius)
        .Field("holeCenter", &HoleMovement::holeCenter)
        .Field("isSelected", &HoleMovement::isSelected)
        .Method("StartCalculation", &HoleMovement::StartCalculation)
        .Method("OpenHole", &HoleMovement::OpenHole)
        .Method("CloseHole", &HoleMovement::CloseHole)
        .Method("OnExtendHole", &HoleMovement::OnExtendHole)
        .Method("ScaleHole", &HoleMovement::ScaleHole);
}

}  // namespace Game::Scripts::Play::MineIdle
