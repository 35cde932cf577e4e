// Meshes: geometry on the CPU with a dirty range for cheap per-frame edits, and
// the built-in primitives. Triangles are wound so that cross(b - a, c - a)
// points out of their front (clockwise as seen from the front on screen).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/render/render.h"

namespace engine {

// Takes over both vectors, after asserting that the indices form whole triangles and stay inside
// the new vertex list.
void Mesh::Set(std::vector<Vertex> geometry, std::vector<std::uint32_t> indices) {
    ENGINE_ASSERT(indices.size() % 3 == 0, "mesh indices must come in threes");
    for ([[maybe_unused]] auto i : indices)
        ENGINE_ASSERT(i < geometry.size(), "mesh index past the last vertex");
    vertices_ = std::move(geometry);
    indices_ = std::move(indices);
    // An empty row table never has the n + 1 entries that the partial RecalculateNormals looks
    // for, so the next such call relinks vertices to triangles, even when the vertex count is
    // unchanged.
    triangleStart_.clear();
    // The version bump below stands for a full upload, so ranges recorded against the old geometry
    // are dropped.
    dirtyFirst_ = dirtyEnd_ = 0;
    ++version_;
    boundsDirty_ = true;
}

// Marks the range and the bounds stale before the caller has written anything. Ask for a new view
// for each round of writes: once TakeDirtyRange or a bounds query has run, later writes through an
// old view are not noticed.
std::span<Vertex> Mesh::EditVertices(size_t first, size_t count) {
    ENGINE_ASSERT(first + count <= vertices_.size(), "edited vertex range past the end of the mesh");
    if (count == 0) return {};
    MarkDirty(first, first + count);
    boundsDirty_ = true;
    return std::span<Vertex>(vertices_).subspan(first, count);
}

// Keeps one half-open range that covers every edit since the last take. Edits of [2, 4) and [10,
// 12) merge into [2, 12), so the untouched vertices between them count as dirty too.
void Mesh::MarkDirty(size_t first, size_t end) {
    // Equal ends mean an empty range, whose zeros must not enter the min below or every range
    // would stretch down to vertex 0.
    if (dirtyEnd_ == dirtyFirst_) {
        dirtyFirst_ = first;
        dirtyEnd_ = end;
    } else {
        dirtyFirst_ = std::min(dirtyFirst_, first);
        dirtyEnd_ = std::max(dirtyEnd_, end);
    }
    ++editVersion_;
}

// Hands out first and count, not first and end, and empties the range, so only one consumer can
// see each batch of edits.
std::pair<size_t, size_t> Mesh::TakeDirtyRange() {
    std::pair<size_t, size_t> out{dirtyFirst_, dirtyEnd_ - dirtyFirst_};
    dirtyFirst_ = dirtyEnd_ = 0;
    return out;
}

// Sums the unnormalised cross products of the triangles at each vertex. Their length is twice the
// triangle's area, so larger triangles weigh more: legs of 2 and 3 at a right angle add a vector
// of length 6.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> sums(vertices_.size(), Vector3(0));
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const auto a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        const Vector3 n = glm::cross(vertices_[b].position - vertices_[a].position,
                                     vertices_[c].position - vertices_[a].position);
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const float len = glm::length(sums[i]);
        // A vertex in no triangle, or one whose triangles cancel out, has no direction to
        // normalise and gets +y instead of a division by zero.
        vertices_[i].normal = len > 0 ? sums[i] / len : Vector3(0, 1, 0);
    }
    // Called for its marking alone, since the normals are already written.
    if (!vertices_.empty()) EditVertices(0, vertices_.size());
}

// Expects the new positions to be in place already. It gathers every vertex that shares a triangle
// with a moved one, then rebuilds each normal from all of that vertex's triangles, not just the
// moved ones. Duplicates in `moved` cost time but do not change the result.
void Mesh::RecalculateNormals(std::span<const std::uint32_t> moved) {
    if (moved.empty()) return;
    const size_t n = vertices_.size();
    if (triangleStart_.size() != n + 1) {
        // Rows in triangle order, so that each sum adds up as the whole-mesh pass does.
        triangleStart_.assign(n + 1, 0);
        // Counting one slot ahead lets the running sum turn counts into row starts. Indices 0 1 2
        // 0 2 3 over four vertices give starts 0, 2, 3, 5, 6.
        for (auto i : indices_) ++triangleStart_[i + 1];
        for (size_t v = 0; v < n; ++v) triangleStart_[v + 1] += triangleStart_[v];
        triangles_.resize(indices_.size());
        // A write cursor for each row, copied so that the starts themselves stay intact. The same
        // example fills triangles_ with 0 1, 0, 0 1, 1.
        std::vector<std::uint32_t> fill(triangleStart_.begin(), triangleStart_.end() - 1);
        for (size_t k = 0; k < indices_.size(); ++k) {
            triangles_[fill[indices_[k]]++] = static_cast<std::uint32_t>(k / 3);
        }
        visited_.assign(n, 0);
        visit_ = 0;
    }
    // A new stamp makes all old marks stale without clearing the array. When the counter wraps to
    // 0 the marks are wiped, because stamps from long ago could match again.
    if (++visit_ == 0) {
        std::fill(visited_.begin(), visited_.end(), 0);
        visit_ = 1;
    }
    // Every corner of a triangle that a moved vertex belongs to.
    around_.clear();
    for (auto m : moved) {
        ENGINE_ASSERT(m < n, "moved vertex past the last vertex");
        for (auto k = triangleStart_[m]; k < triangleStart_[m + 1]; ++k) {
            for (int c = 0; c < 3; ++c) {
                const auto v = indices_[3 * static_cast<size_t>(triangles_[k]) + c];
                if (visited_[v] == visit_) continue;
                visited_[v] = visit_;
                around_.push_back(v);
            }
        }
    }
    // Starts as an empty range, and stays so when no moved vertex belongs to a triangle; then
    // nothing is marked.
    size_t first = n, end = 0;
    for (auto v : around_) {
        Vector3 sum(0);
        for (auto k = triangleStart_[v]; k < triangleStart_[v + 1]; ++k) {
            const size_t t = 3 * static_cast<size_t>(triangles_[k]);
            const auto a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
            sum += glm::cross(vertices_[b].position - vertices_[a].position,
                              vertices_[c].position - vertices_[a].position);
        }
        const float len = glm::length(sum);
        vertices_[v].normal = len > 0 ? sum / len : Vector3(0, 1, 0);
        first = std::min<size_t>(first, v);
        end = std::max<size_t>(end, v + 1);
    }
    // Only normals changed: the bounds stand.
    if (first < end) MarkDirty(first, end);
}

Vector3 Mesh::BoundsMin() const {
    UpdateBounds();
    return boundsMin_;
}

Vector3 Mesh::BoundsMax() const {
    UpdateBounds();
    return boundsMax_;
}

// Does the work only on the first query after a change; the cached corners are mutable so that
// const callers can trigger it.
void Mesh::UpdateBounds() const {
    if (!boundsDirty_) return;
    boundsDirty_ = false;
    if (vertices_.empty()) {
        boundsMin_ = boundsMax_ = Vector3(0);
        return;
    }
    // Seeded from a real vertex, because starting at zero would pull the origin into the box: x
    // from 5 to 7 would come out as 0 to 7.
    boundsMin_ = boundsMax_ = vertices_[0].position;
    for (const auto& v : vertices_) {
        boundsMin_ = glm::min(boundsMin_, v.position);
        boundsMax_ = glm::max(boundsMax_, v.position);
    }
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Appends 24 vertices and 36 indices. Each face has four corners of its own, since a shared corner
// could hold only one normal and one uv.
void AddCube(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx) {
    struct Face {
        Vector3 n, u, w;
    };
    // u runs along the texture's x, w along its y; cross(w, u) = n.
    const std::array<Face, 6> faces{{{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                                     {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                     {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                     {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                     {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                     {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}}};
    for (const Face& f : faces) {
        const auto base = static_cast<std::uint32_t>(v.size());
        // Bottom-left, top-left, top-right, bottom-right in the face's u and w. The first
        // triangle's edges are then w and u + w, whose cross product is n, so the face points
        // outwards.
        const std::array<Vector2, 4> corners{{{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}}};
        for (const Vector2& c : corners) {
            v.push_back({f.n * 0.5f + f.u * c.x + f.w * c.y, f.n, c + Vector2(0.5f), {1, 1, 1, 1}});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// Quads between rows of a (columns + 1) x (rows + 1) vertex lattice, row j above row j - 1.
void AddLattice(std::vector<std::uint32_t>& idx, std::uint32_t base, int columns, int rows) {
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // From a, b is one row up, c is up and one along, d is one along. With 2 columns the
            // stride is 3 and the first quad is 0 3 4, 0 4 1. The caller must lay its vertices out
            // row by row from `base`.
            const std::uint32_t a = base + j * stride + i, b = a + stride, c = b + 1, d = a + 1;
            idx.insert(idx.end(), {a, b, c, a, c, d});
        }
    }
}

void AddCylinder(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx, int sides) {
    const auto side = static_cast<std::uint32_t>(v.size());
    for (int j = 0; j <= 1; ++j) {
        // Runs to `sides` inclusive: the last column repeats the first position with u = 1,
        // otherwise the closing quad would run the texture backwards to u = 0.
        for (int k = 0; k <= sides; ++k) {
            const float t = 2 * kPi * k / sides;
            const Vector3 n(std::cos(t), 0, std::sin(t));
            v.push_back({n * 0.5f + Vector3(0, j ? 1.0f : -1.0f, 0),
                         n,
                         {static_cast<float>(k) / sides, static_cast<float>(j)},
                         {1, 1, 1, 1}});
        }
    }
    AddLattice(idx, side, sides, 1);
    // The caps repeat the rim vertices because their normals point along y and their uvs map a
    // disc. With 6 sides the wall has 14 vertices and each cap 8.
    for (int cap = 0; cap < 2; ++cap) {
        const float y = cap ? 1.0f : -1.0f;
        const Vector3 n(0, y, 0);
        const auto centre = static_cast<std::uint32_t>(v.size());
        v.push_back({{0, y, 0}, n, {0.5f, 0.5f}, {1, 1, 1, 1}});
        for (int k = 0; k <= sides; ++k) {
            const float t = 2 * kPi * k / sides;
            const Vector2 p(std::cos(t) * 0.5f, std::sin(t) * 0.5f);
            v.push_back({{p.x, y, p.y}, n, p + Vector2(0.5f), {1, 1, 1, 1}});
        }
        for (int k = 0; k < sides; ++k) {
            const std::uint32_t a = centre + 1 + k, b = a + 1;
            // Going from a to b turns from +x towards +z, so centre, a, b faces down; the top cap
            // swaps them to face up.
            if (cap)
                idx.insert(idx.end(), {centre, b, a});
            else
                idx.insert(idx.end(), {centre, a, b});
        }
    }
}

void AddSphere(std::vector<Vertex>& v, std::vector<std::uint32_t>& idx, int segments) {
    // Half as many rings as segments keeps the angular steps equal, as with 24 segments and 12
    // rings of 15 degrees each.
    const int rings = std::max(4, segments / 2);
    const auto base = static_cast<std::uint32_t>(v.size());
    for (int j = 0; j <= rings; ++j) {
        // Starts at the south pole so that each row lies above the one before, as AddLattice needs
        // for outward winding. In the rows touching the poles one triangle of each quad collapses
        // to no area.
        const float lat = -kPi / 2 + kPi * j / rings;
        for (int k = 0; k <= segments; ++k) {
            const float lon = 2 * kPi * k / segments;
            const Vector3 n(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
            v.push_back({n * 0.5f,
                         n,
                         {static_cast<float>(k) / segments, static_cast<float>(j) / rings},
                         {1, 1, 1, 1}});
        }
    }
    AddLattice(idx, base, segments, rings);
}

}  // namespace

// Rows advance along +z and columns along +x, which makes AddLattice's triangles face +y. For size
// 10 and 10 cells, i = 3 gives t.x = 0.3 and x = -2.
std::unique_ptr<Mesh> Mesh::Grid(Vector2 size, int cellsX, int cellsZ) {
    ENGINE_ASSERT(cellsX > 0 && cellsZ > 0, "a grid needs at least one cell each way");
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    v.reserve(static_cast<size_t>(cellsX + 1) * (cellsZ + 1));
    for (int j = 0; j <= cellsZ; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            const Vector2 t(static_cast<float>(i) / cellsX, static_cast<float>(j) / cellsZ);
            v.push_back({{(t.x - 0.5f) * size.x, 0, (t.y - 0.5f) * size.y}, {0, 1, 0}, t, {1, 1, 1, 1}});
        }
    }
    AddLattice(idx, 0, cellsX, cellsZ);
    auto mesh = std::make_unique<Mesh>();
    mesh->Set(std::move(v), std::move(idx));
    return mesh;
}

// A `segments` of 0 picks the default for the shape, and other values are raised to its minimum,
// so a cylinder asked for 3 sides gets 6. None yields a mesh with no geometry.
std::unique_ptr<Mesh> Mesh::Make(Primitive primitive, int segments) {
    if (primitive == Primitive::Plane)
        return Grid({10, 10}, std::max(1, segments ? segments : 10), std::max(1, segments ? segments : 10));
    std::vector<Vertex> v;
    std::vector<std::uint32_t> idx;
    switch (primitive) {
        case Primitive::None:
            break;
        case Primitive::Cube:
            AddCube(v, idx);
            break;
        case Primitive::Cylinder:
            AddCylinder(v, idx, std::max(6, segments ? segments : 24));
            break;
        case Primitive::Sphere:
            AddSphere(v, idx, std::max(8, segments ? segments : 24));
            break;
        case Primitive::Quad:
            v = {{{-0.5f, -0.5f, 0}, {0, 0, -1}, {0, 0}, {1, 1, 1, 1}},
                 {{-0.5f, 0.5f, 0}, {0, 0, -1}, {0, 1}, {1, 1, 1, 1}},
                 {{0.5f, 0.5f, 0}, {0, 0, -1}, {1, 1}, {1, 1, 1, 1}},
                 {{0.5f, -0.5f, 0}, {0, 0, -1}, {1, 0}, {1, 1, 1, 1}}};
            idx = {0, 1, 2, 0, 2, 3};
            break;
        case Primitive::Plane:
            break;
    }
    auto mesh = std::make_unique<Mesh>();
    mesh->primitive = primitive;
    mesh->segments = segments;
    mesh->Set(std::move(v), std::move(idx));
    return mesh;
}

Mesh& Mesh::Builtin(Primitive primitive) {
    // Indexed by the enum's value, so a new Primitive needs another slot here.
    static std::array<std::unique_ptr<Mesh>, 6> builtins;
    // Each slot is filled on first request and then handed to every caller, so an edit to the
    // returned mesh shows wherever that primitive is used.
    auto& slot = builtins[static_cast<size_t>(primitive)];
    if (!slot) slot = Make(primitive);
    return *slot;
}

void Mesh::OnLoaded() {
    if (primitive != Primitive::None) {
        if (!vertices.empty())
            throw reflect::DataError("/vertices", "give a primitive or vertices, not both");
        auto made = Make(primitive, segments);
        // The spans are read-only views into `made`, so the geometry is copied before that mesh is
        // destroyed.
        Set(std::vector<Vertex>(made->Vertices().begin(), made->Vertices().end()),
            std::vector<std::uint32_t>(made->Indices().begin(), made->Indices().end()));
        return;
    }
    // With neither list given, the mesh stays empty and can be filled later through Set.
    if (vertices.empty() && triangles.empty()) return;
    if (triangles.size() % 3 != 0) {
        throw reflect::DataError(
            "/triangles", fmt::format("{} indices is not a whole number of triangles", triangles.size()));
    }
    std::vector<std::uint32_t> indices(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i) {
        // Checked here so that bad data is reported with its position in the list, before Set's
        // assertions see it. Triangles without any vertices fail at the first index.
        if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
            throw reflect::DataError(
                fmt::format("/triangles/{}", i),
                fmt::format("vertex index {} is out of range ({} vertices)", triangles[i], vertices.size()));
        }
        indices[i] = static_cast<std::uint32_t>(triangles[i]);
    }
    std::vector<Vertex> made(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) made[i].position = vertices[i];
    Set(std::move(made), std::move(indices));
    // Needs the geometry that Set has just stored; until then each vertex has the default normal.
    RecalculateNormals();
    vertices = {};
    triangles = {};
}

}  // namespace engine
