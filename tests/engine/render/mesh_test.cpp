/*
 * Checks mesh geometry on the CPU: the built-in shapes' winding and sizes, the grid's layout, and
 * what happens when vertices are edited in place. An edit goes through EditVertices, which hands
 * out writable vertices and widens a dirty range; TakeDirtyRange returns that range and empties
 * it, so a renderer can upload just the changed part. Normals don't follow an edit by themselves:
 * RecalculateNormals has to be called after the positions are written, for the whole mesh or for a
 * list of moved vertices. The last test covers a renderer's switch from a shared mesh to its own
 * copy.
 */
#include <algorithm>
#include <random>

#include <gmock/gmock.h>

#include "engine/render/render.h"

namespace {

using engine::Vector3;

// Every primitive is wound so that its triangles face along its normals: the
// normals recomputed from the winding agree with the authored ones.
TEST(Mesh, PrimitivesAreWoundTowardsTheirNormals) {
    for (auto p : {engine::Primitive::Cube, engine::Primitive::Plane, engine::Primitive::Cylinder,
                   engine::Primitive::Sphere, engine::Primitive::Quad}) {
        SCOPED_TRACE(static_cast<int>(p));
        auto mesh = engine::Mesh::Make(p);
        ASSERT_GT(mesh->Indices().size(), 0u);
        for (size_t t = 0; t < mesh->Indices().size(); t += 3) {
            const auto& a = mesh->Vertices()[mesh->Indices()[t]];
            const auto& b = mesh->Vertices()[mesh->Indices()[t + 1]];
            const auto& c = mesh->Vertices()[mesh->Indices()[t + 2]];
            const Vector3 face = glm::cross(b.position - a.position, c.position - a.position);
            // Triangles at a pole have two corners in the same place, so they have no area and no
            // direction to compare.
            if (glm::length(face) < 1e-7f) continue;  // sphere poles
            // The sum isn't normalised because its sign is all that matters: positive means the
            // face and its corner normals point to the same side.
            ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << t / 3;
        }
    }
}

// The default shapes are a cube of side 1, a cylinder 2 high with radius 0.5, and a flat plane 10
// by 10, each centred on the origin.
TEST(Mesh, PrimitiveSizes) {
    auto cube = engine::Mesh::Make(engine::Primitive::Cube);
    EXPECT_EQ(cube->BoundsMin(), Vector3(-0.5f));
    EXPECT_EQ(cube->BoundsMax(), Vector3(0.5f));
    auto cylinder = engine::Mesh::Make(engine::Primitive::Cylinder);
    EXPECT_FLOAT_EQ(cylinder->BoundsMax().y, 1);
    EXPECT_NEAR(cylinder->BoundsMax().x, 0.5f, 1e-5f);
    auto plane = engine::Mesh::Make(engine::Primitive::Plane);
    EXPECT_EQ(plane->BoundsMax(), Vector3(5, 0, 5));
}

TEST(Mesh, GridVerticesRunInRowsAlongX) {
    // 4 by 2 cells need 5 * 3 = 15 vertices, and each cell is two triangles, or 6 indices.
    auto grid = engine::Mesh::Grid({4, 2}, 4, 2);
    ASSERT_EQ(grid->VertexCount(), 15u);
    EXPECT_EQ(grid->Indices().size(), 4u * 2 * 6);
    // Vertex (i, j) is at index j * (cellsX + 1) + i.
    EXPECT_EQ(grid->Vertices()[0].position, Vector3(-2, 0, -1));
    // Row 1, column 3 is index 8: x is -2 + 3 = 1 and z is -1 + 1 = 0.
    EXPECT_EQ(grid->Vertices()[1 * 5 + 3].position, Vector3(1, 0, 0));
    EXPECT_EQ(grid->Vertices()[14].position, Vector3(2, 0, 1));
}

TEST(Mesh, EditedRangesMergeUntilTaken) {
    auto grid = engine::Mesh::Grid({1, 1}, 3, 3);
    const auto version = grid->Version();
    // The height is written after EditVertices has returned, so the bounds can't be settled inside
    // that call; they are checked further down.
    grid->EditVertices(4, 2)[0].position.y = 1;
    grid->EditVertices(10, 1)[0].position.y = -2;
    EXPECT_EQ(grid->Version(), version);  // no full upload
    // Vertices 4 to 5 and 10 merge into one span from 4 up to but not including 11: start 4, count
    // 7. The untouched 6 to 9 are included.
    EXPECT_EQ(grid->TakeDirtyRange(), std::make_pair(size_t{4}, size_t{7}));
    EXPECT_EQ(grid->TakeDirtyRange().second, 0u);
    // Edits widen the bounds.
    EXPECT_FLOAT_EQ(grid->BoundsMax().y, 1);
    EXPECT_FLOAT_EQ(grid->BoundsMin().y, -2);
}

TEST(Mesh, RecalculateNormalsFollowsDeformation) {
    auto grid = engine::Mesh::Grid({2, 2}, 2, 2);
    // Lift the +x edge: the surface tilts, its normals lean towards -x.
    for (int j = 0; j < 3; ++j) grid->EditVertices(j * 3 + 2, 1)[0].position.y = 1;
    grid->RecalculateNormals();
    EXPECT_LT(grid->Vertices()[4].normal.x, -0.1f);
    EXPECT_GT(grid->Vertices()[4].normal.y, 0.5f);
}

// The hole moves a few vertices of a large ground every frame: their normals
// must come out as a whole-mesh pass gives them, for a cost of their neighbourhood.
TEST(Mesh, NormalsRecalculatedAroundMovedVerticesEqualTheWholeMeshPass) {
    auto partial = engine::Mesh::Grid({10, 10}, 20, 20);
    auto whole = engine::Mesh::Grid({10, 10}, 20, 20);
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(5);
    std::uniform_int_distribution<std::uint32_t> vertex(
        0, static_cast<std::uint32_t>(partial->VertexCount() - 1));
    std::uniform_real_distribution<float> height(-1, 1);
    for (int round = 0; round < 5; ++round) {
        std::vector<std::uint32_t> moved;
        for (int i = 0; i < 12; ++i) moved.push_back(vertex(random));
        // A repeated vertex must not have its triangles added twice. It also gets a second height
        // below, and the later one wins in both meshes.
        moved.push_back(moved.front());  // listed twice
        for (auto v : moved) {
            const float y = height(random);
            partial->EditVertices(v, 1)[0].position.y = y;
            whole->EditVertices(v, 1)[0].position.y = y;
        }
        // Discards the range left by the position edits, so the one taken after the normals shows
        // what that pass touched.
        partial->TakeDirtyRange();
        partial->RecalculateNormals(moved);
        whole->RecalculateNormals();
        for (size_t v = 0; v < whole->VertexCount(); ++v) {
            // Compared exactly, with no tolerance. Rounding depends on the order of float
            // additions, so the partial pass has to add up a vertex's triangles as the full pass
            // does.
            ASSERT_EQ(partial->Vertices()[v].normal, whole->Vertices()[v].normal)
                << "round " << round << ", vertex " << v;
        }
        // Only the neighbourhood is uploaded again.
        const auto [first, count] = partial->TakeDirtyRange();
        // A row has 21 vertices, so a neighbour is at most 22 indices away, one row and one
        // column. The 22 is added on the left because these are unsigned and the smallest index
        // minus 22 could wrap around. The end is exclusive, hence 23 in the next check.
        EXPECT_GE(first + 22, *std::min_element(moved.begin(), moved.end()));
        EXPECT_LE(first + count, *std::max_element(moved.begin(), moved.end()) + 23);
    }
    // A new geometry links its own triangles.
    partial->Set(std::vector<engine::Vertex>(whole->Vertices().begin(), whole->Vertices().begin() + 3),
                 {0, 1, 2});
    partial->EditVertices(2, 1)[0].position = {0, 0, 0};
    partial->EditVertices(1, 1)[0].position = {0, 0, 1};
    partial->EditVertices(0, 1)[0].position = {1, 0, 0};
    const std::uint32_t moved[] = {1};
    // Listing vertex 1 is enough to update all three corners, as they share its triangle. The new
    // positions make the face point down, and links kept from the old grid would refer to vertices
    // that no longer exist.
    partial->RecalculateNormals(moved);
    for (const auto& v : partial->Vertices()) EXPECT_EQ(v.normal, Vector3(0, -1, 0));
}

TEST(MeshRenderer, OwnMeshIsACopyLeavingTheSharedOneAlone) {
    engine::World world;
    auto* r = world.CreateObject("Ground").AddComponent<engine::MeshRenderer>();
    r->primitive = engine::Primitive::Plane;
    const engine::Mesh* shared = r->DrawnMesh();
    // Compares addresses: the renderer draws the built-in mesh itself, so an edit there would
    // reach whatever else draws it.
    ASSERT_EQ(shared, &engine::Mesh::Builtin(engine::Primitive::Plane));
    // From this call on DrawnMesh returns the copy, and edits to it leave the built-in plane flat.
    engine::Mesh& own = r->OwnMesh();
    EXPECT_EQ(r->DrawnMesh(), &own);
    own.EditVertices(0, 1)[0].position.y = 3;
    EXPECT_EQ(shared->Vertices()[0].position.y, 0);
    EXPECT_EQ(own.VertexCount(), shared->VertexCount());
}

}  // namespace
