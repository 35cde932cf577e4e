/*
 * Deforms a small ground mesh with a hole and compares vertex positions before and after.
 * StartCalculation picks the rim vertices round the centre and their mid point, OpenHole lets late
 * frames carry the rim along with the centre, and CloseHole draws it together. Bought size steps
 * reach the rim through OpenHole or OnExtendHole, the latter only while isSelected is set. Make
 * has to come first in the tests that use it, since it builds the scene and fills the fixture's
 * pointers.
 */
#include <cmath>

#include "mining/hole_movement.h"
#include "mining_fixture.h"

using Game::Scripts::Play::MineIdle::HoleMovement;
using namespace mining_testing;

namespace {

// One ground and its hole in a scene of their own: nothing follows anyone, so
// the tests move the hole centre by hand.
class HoleTest : public MiningTest {
protected:
    // Builds and launches the scene, then runs one frame before fetching the components. It does
    // not start or open the hole, so each test does that itself. The hole has no event listener
    // here, so buying a step does not widen it until the test calls OnExtendHole or OpenHole.
    void Make(const std::string& mesh, Vector3 holeAt, float radius) {
        WriteData();
        env.Write("Grounds/Probe", mesh);
        WriteScene(HoleSizeTrack() + R"(, {"name": "Area", "children": [
            {"name": "Surface", "components": [{"type": "MeshRenderer", "mesh": "Grounds/Probe"}, {"type": "MeshCollider"}]},
            {"name": "Hole", "position": )" +
                   fmt::format("[{}, {}, {}]", holeAt.x, holeAt.y, holeAt.z) +
                   R"(, "components": [{"type": "HoleCenter"},
              {"type": "HoleMovement", "meshFilter": "Area/Surface", "meshCollider": "Area/Surface",
               "radius": )" +
                   fmt::format("{}", radius) + R"(, "holeCenter": "Area/Hole"}]}]})");
        Launch();
        Frames(1);
        hole = env.Get().GetWorld().FindObject("Area/Hole")->GetComponent<HoleMovement>();
        mesh_ = hole->meshFilter.Get();
        collider = hole->meshCollider.Get();
    }
    // The drawn (deformed) mesh's vertex positions, and the collider's.
    std::vector<Vector3> Drawn() const {
        std::vector<Vector3> out;
        for (const auto& v : mesh_->DrawnMesh()->Vertices()) out.push_back(v.position);
        return out;
    }
    // Copied in the collider's own vertex order, which must match the drawn mesh for the two lists
    // to compare equal.
    std::vector<Vector3> Collided() const {
        return {collider->Vertices().begin(), collider->Vertices().end()};
    }
    void MoveCentre(Vector3 to) { hole->holeCenter->SetPosition(to); }

    HoleMovement* hole = nullptr;
    engine::MeshRenderer* mesh_ = nullptr;
    engine::MeshCollider* collider = nullptr;
};

TEST_F(HoleTest, TheRimIsWhatLiesStrictlyWithinRadiusCountingAllThreeAxes) {
    // Vertex: 0 at exactly the radius; 1 just inside; 2 inside in x-z but too high;
    // 3 inside in all three; 4 far out; 5 just inside below.
    Make(R"({"type": "Mesh", "vertices": [[1, 0, 0], [0.999, 0, 0], [0.6, 0.9, 0], [0.5, 0.5, 0.5], [4, 0, 4],
            [0, -0.2, -0.97]], "triangles": [0, 1, 4, 2, 3, 4, 3, 5, 4]})",
         Vector3(0), 1);
    hole->StartCalculation();
    // Vertex 2 is 1.08 away (the root of 0.36 + 0.81) and is left out, while vertex 3 at 0.87 and
    // vertex 5 at 0.99 are in. Indices are expected in mesh order.
    EXPECT_EQ(hole->HoleVertices(), (std::vector<std::uint32_t>{1, 3, 5}));
    EXPECT_EQ(hole->holeVerticesCount, 3);
    // The mid point is the plain mean of the rim: x is 1.499 / 3, about 0.4997, and y is 0.3 / 3 =
    // 0.1.
    EXPECT_NEAR(hole->_midPoint.x, (0.999f + 0.5f + 0) / 3, 1e-6);
    EXPECT_NEAR(hole->_midPoint.y, (0 + 0.5f - 0.2f) / 3, 1e-6);
}

TEST_F(HoleTest, StepsBoughtBeforeOpeningWidenAllAtOnceAboutTheMidPoint) {
    Make(GroundMesh(), Vector3(0.6f, 0, 0),
         1.0f);  // off centre: part of the ring, a mid point off the origin
    hole->StartCalculation();
    const std::vector<Vector3> base = hole->OpenedOffsets();
    const Vector3 m = hole->_midPoint;
    ASSERT_GT(base.size(), 3u);
    // With a mid point at zero, widening about it and widening about the centre would give the
    // same result, and the test could not tell them apart.
    ASSERT_GT(std::fabs(m.x), 0.1f);
    BuyHoleSteps(3);
    hole->isSelected = true;
    hole->OpenHole();
    EXPECT_EQ(hole->CalculatedScale(), 3);
    for (size_t i = 0; i < base.size(); ++i) {
        const Vector3 o = hole->OpenedOffsets()[i];
        // 1.728 is 1.2 cubed, one factor of 1.2 for each of the three steps. A vertex 0.5 from the
        // mid point ends 0.864 from it; heights are not scaled.
        EXPECT_NEAR(o.x, m.x + (base[i].x - m.x) * 1.728f, 1e-4);
        EXPECT_EQ(o.y, base[i].y);
        EXPECT_NEAR(o.z, m.z + (base[i].z - m.z) * 1.728f, 1e-4);
    }
    const std::vector<Vector3> widened = hole->OpenedOffsets();
    hole->OnExtendHole();  // the same step again
    // CalculatedScale remembers the steps already applied, so a repeated call must not multiply
    // the rim again.
    EXPECT_EQ(hole->OpenedOffsets(), widened);
    BuyHoleSteps(1);
    hole->OnExtendHole();
    EXPECT_EQ(hole->CalculatedScale(), 4);
}

TEST_F(HoleTest, ExtendingAnAreaThatIsNotCurrentWaitsUntilItOpens) {
    Make(GroundMesh(), Vector3(0), 1.2f);
    hole->StartCalculation();
    BuyHoleSteps(2);
    // isSelected is still false, so the two steps stay pending until OpenHole applies them.
    hole->OnExtendHole();
    EXPECT_EQ(hole->CalculatedScale(), 0);
    hole->isSelected = true;
    hole->OpenHole();
    EXPECT_EQ(hole->CalculatedScale(), 2);
}

TEST_F(HoleTest, EachLateFramePlacesTheRimRoundTheCentreAndTheColliderFollows) {
    Make(GroundMesh(), Vector3(0), 1.2f);
    hole->StartCalculation();
    hole->OpenHole();
    const std::vector<Vector3> before = Drawn();
    MoveCentre({2, 0.7f, -1.5f});  // the centre's height does not matter
    Frames(1);
    const std::vector<Vector3> after = Drawn();
    const auto& rim = hole->HoleVertices();
    // The whole opening is rim: its 32 vertices lie at distance 1, inside the radius of 1.2, and
    // the outer square is far beyond it.
    ASSERT_EQ(rim.size(), 32u);
    for (size_t i = 0; i < rim.size(); ++i) {
        const Vector3 o = hole->OpenedOffsets()[i];
        // Offsets are relative to the centre, so an offset of 1 in x ends at 3.
        EXPECT_NEAR(after[rim[i]].x, 2 + o.x, 1e-5);
        EXPECT_EQ(after[rim[i]].y, before[rim[i]].y);
        EXPECT_NEAR(after[rim[i]].z, -1.5f + o.z, 1e-5);
    }
    // Starting at rim.size() works because GroundMesh lists the 32 rim vertices first.
    for (size_t k = rim.size(); k < after.size(); ++k) EXPECT_EQ(after[k], before[k]);  // only the rim moves
    EXPECT_EQ(Collided(), after);                                                       // in the same frame
    EXPECT_EQ(engine::PhysicsWorld::Current().Validate(), "");
}

// A hole that stays where it is (the game paused) leaves its mesh untouched:
// nothing to upload, and the drawn scene can be kept.
TEST_F(HoleTest, AStillHoleLeavesItsMeshUntouchedUntilItMovesOrWidens) {
    Make(GroundMesh(), Vector3(0), 1.2f);
    hole->StartCalculation();
    hole->OpenHole();
    Frames(1);
    const engine::Mesh& mesh = *mesh_->DrawnMesh();
    // Taken after a frame with the hole open, so a first placement of the rim is not counted as an
    // edit.
    const auto edits = mesh.EditVersion();
    Frames(3);
    EXPECT_EQ(mesh.EditVersion(), edits);
    MoveCentre({0.5f, 0, 0});
    Frames(1);
    EXPECT_GT(mesh.EditVersion(), edits);
    const auto moved = mesh.EditVersion();
    const std::vector<Vector3> before = Drawn();
    BuyHoleSteps(1);
    hole->isSelected = true;
    // The centre does not move here, so a test for movement alone would leave the widened rim
    // undrawn.
    hole->OnExtendHole();  // widens the opened rim in place
    Frames(1);
    EXPECT_GT(mesh.EditVersion(), moved);
    EXPECT_NE(Drawn(), before);
}

TEST_F(HoleTest, ClosingPutsTheWholeRimOnOnePointAndAgainChangesNothing) {
    Make(GroundMesh(), Vector3(0.3f, 0, 0), 1.2f);
    hole->StartCalculation();
    hole->OpenHole();
    MoveCentre({1.5f, 0, 1});
    Frames(1);
    // The mid point is an offset from the centre, so the closing point is the centre's new x and z
    // plus this; each vertex keeps its height.
    const Vector3 m = hole->_midPoint;
    const std::vector<Vector3> open = Drawn();
    // Closing writes the mesh at once: it is read back below with no frame in between.
    hole->CloseHole();
    EXPECT_TRUE(hole->IsStopped());
    const std::vector<Vector3> closed = Drawn();
    for (std::uint32_t k : hole->HoleVertices()) {
        EXPECT_NEAR(closed[k].x, 1.5f + m.x, 1e-5);
        EXPECT_EQ(closed[k].y, open[k].y);
        EXPECT_NEAR(closed[k].z, 1 + m.z, 1e-5);
    }
    hole->CloseHole();
    EXPECT_EQ(Drawn(), closed);
    MoveCentre({-1, 0, -1});  // closed: later frames leave the rim where it is
    Frames(3);
    EXPECT_EQ(Drawn(), closed);
    EXPECT_EQ(Collided(), closed);
}

TEST_F(HoleTest, AnEmptyRimOpensWidensAndClosesNothing) {
    Make(GroundMesh(), Vector3(0), 0.5f);  // nothing within half a unit of the centre
    const std::vector<Vector3> flat = Drawn();
    hole->StartCalculation();
    // A mean over no vertices would divide by zero. NaN equals nothing, so the final comparison
    // with the flat mesh would fail if one reached a vertex.
    EXPECT_EQ(hole->holeVerticesCount, 0);
    BuyHoleSteps(2);
    hole->isSelected = true;
    hole->OpenHole();
    hole->OnExtendHole();
    MoveCentre({1, 0, 1});
    Frames(2);
    hole->CloseHole();
    EXPECT_EQ(Drawn(), flat);
}

TEST_F(HoleTest, ABodyRestingWhereTheOpeningArrivesFallsThroughWithinAFewSteps) {
    Make(GroundMesh(), Vector3(0), 1.2f);
    hole->StartCalculation();
    hole->OpenHole();
    auto& box = env.Get().GetWorld().CreateObject("Box");
    // Half the box's height is 0.3, so it starts resting on the ground. Its corners lie about 0.42
    // from its middle in x-z, well within the opening of radius 1 that arrives later.
    box.GetTransform().SetPosition({2.5f, 0.3f, 0});
    box.AddComponent<engine::BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    auto* body = box.AddComponent<engine::Rigidbody>();
    Frames(120);  // settles, and falls asleep
    ASSERT_NEAR(box.GetTransform().Position().y, 0.3f, 0.02f);
    // A sleeping body is the hard case: it has to be woken when the ground beneath it changes, or
    // it would hang over the opening.
    ASSERT_TRUE(body->IsSleeping());
    MoveCentre({2.5f, 0, 0});
    Frames(1);  // the late frame opens the ground under it
    Frames(3);
    EXPECT_LT(body->Velocity().y, -0.5f);
    Frames(20);
    // At -1 even the top of the box, 0.3 higher, is below the ground.
    EXPECT_LT(box.GetTransform().Position().y, -1.0f);
}

TEST_F(HoleTest, AMissingReferenceIsReportedAndTheHoleStaysShut) {
    WriteData();
    WriteScene(
        R"({"name": "Hole", "components": [{"type": "HoleCenter"}, {"type": "HoleMovement", "radius": 1}]})");
    Launch();
    Frames(1);
    auto* h = env.Get().GetWorld().FindObject("Hole")->GetComponent<HoleMovement>();
    engine::log::Capture log;
    // Neither call nor the frames after them may use the unset references; the hole reports them
    // and stays shut.
    h->StartCalculation();
    h->OpenHole();
    Frames(2);
    EXPECT_TRUE(
        log.Contains("hole 'Hole' needs meshFilter, meshCollider, holeCenter and a HoleCenter beside it"));
}

}  // namespace
