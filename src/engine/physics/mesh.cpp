// The deformable triangle mesh: Bullet's quantised tree, refitted exactly along
// the paths from moved triangles to the root.
//
// Bullet's own partial refit recomputes whole subtrees chosen by their old
// bounds and never touches the nodes above them, so a triangle that grows out of
// its subtree is missed by queries. Here every leaf of a touched triangle is
// recomputed, and its parent, and so on up while the bounds change, deepest
// level first, so each node is recomputed once and the tree bounds exactly what
// the mesh holds now. The cost grows with the moved triangles times the depth,
// not with the mesh.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "engine/physics/internal.h"

namespace engine::detail {

namespace {

// Lets the refit set the shape's local box (its broadphase bounds) directly;
// Bullet would otherwise scan every vertex.
class RefittableMeshShape : public btBvhTriangleMeshShape {
public:
    using btBvhTriangleMeshShape::btBvhTriangleMeshShape;
    void SetLocalAabb(const btVector3& mn, const btVector3& mx) {
        m_localAabbMin = mn;
        m_localAabbMax = mx;
    }
};

// A tree copied array by array (Bullet's own copy goes node by node, which for
// a 10,000-vertex ground is most of what a copy costs). Copies of a built tree
// are of this type, and so are their copies.
class CopyableBvh final : public btOptimizedBvh {
public:
    explicit CopyableBvh(const btOptimizedBvh& built) : btOptimizedBvh(built) {}
    CopyableBvh(const CopyableBvh& o) : btOptimizedBvh() { CopyFrom(o); }
    CopyableBvh& operator=(const CopyableBvh&) = delete;
    // Becomes a copy of `o`, in the memory it holds where that is enough.
    void CopyFrom(const CopyableBvh& o) {
        m_bvhAabbMin = o.m_bvhAabbMin;
        m_bvhAabbMax = o.m_bvhAabbMax;
        m_bvhQuantization = o.m_bvhQuantization;
        m_bulletVersion = o.m_bulletVersion;
        m_curNodeIndex = o.m_curNodeIndex;
        m_useQuantization = o.m_useQuantization;
        m_traversalMode = o.m_traversalMode;
        m_subtreeHeaderCount = o.m_subtreeHeaderCount;
        Whole(m_leafNodes, o.m_leafNodes);
        Whole(m_contiguousNodes, o.m_contiguousNodes);
        Whole(m_quantizedLeafNodes, o.m_quantizedLeafNodes);
        Whole(m_quantizedContiguousNodes, o.m_quantizedContiguousNodes);
        Whole(m_SubtreeHeaders, o.m_SubtreeHeaders);
    }

private:
    template <class T>
    static void Whole(btAlignedObjectArray<T>& to, const btAlignedObjectArray<T>& from) {
        static_assert(std::is_trivially_copyable_v<T>);
        to.resizeNoInitialize(from.size());
        if (from.size() > 0) std::memcpy(&to[0], &from[0], sizeof(T) * static_cast<std::size_t>(from.size()));
    }
};

// As Bullet's build does: a flat triangle still gets a box of some thickness.
void PadFlat(btVector3& mn, btVector3& mx) {
    constexpr btScalar kMin = btScalar(0.002), kHalf = btScalar(0.001);
    for (int i = 0; i < 3; ++i) {
        if (mx[i] - mn[i] < kMin) {
            mx[i] += kHalf;
            mn[i] -= kHalf;
        }
    }
}

bool SameBox(const btQuantizedBvhNode& n, const unsigned short* mn, const unsigned short* mx) {
    return n.m_quantizedAabbMin[0] == mn[0] && n.m_quantizedAabbMin[1] == mn[1] &&
           n.m_quantizedAabbMin[2] == mn[2] && n.m_quantizedAabbMax[0] == mx[0] &&
           n.m_quantizedAabbMax[1] == mx[1] && n.m_quantizedAabbMax[2] == mx[2];
}

// Bullet's view of our copy of the geometry.
btIndexedMesh Part(const std::vector<float>& positions, const std::vector<int>& indices) {
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(positions.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(positions.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    return part;
}

}  // namespace

// What moving vertices never changes: the triangles and the tree's links. Copies
// of a tree share it.
struct MeshShape::Topology {
    std::vector<int> indices;
    int nodeCount = 0;
    std::vector<int> parent;       // per node, -1 for the root
    std::vector<int> depth;        // per node
    std::vector<int> subtreeOf;    // per node: index of the subtree header rooted there, or -1
    std::vector<int> leafOf;       // per triangle: its leaf node
    std::vector<int> vertexStart;  // per vertex + 1: start of its triangles in vertexTris
    std::vector<int> vertexTris;
};

struct MeshShape::Data {
    std::shared_ptr<Topology> topo;  // written only while the tree is built
    btTriangleIndexVertexArray array;
    // A copied tree is ours (a built one belongs to the shape); it outlives the shape.
    std::unique_ptr<CopyableBvh> ownBvh;
    std::unique_ptr<RefittableMeshShape> shape;
    btOptimizedBvh* bvh = nullptr;
    btVector3 rangeMin, rangeMax;      // where vertices may go without a rebuild
    std::vector<std::uint32_t> stamp;  // per node: the refit that queued it
    std::uint32_t currentStamp = 0;
    std::vector<std::vector<int>> levels;  // queued nodes by depth
    std::vector<std::size_t> moved;        // positions of the current move that change a vertex
    unsigned short regionLo[3]{}, regionHi[3]{};  // quantised box round the touched triangles
    int deepestQueued = -1;
    bool rootChanged = false;
};

MeshShape::~MeshShape() = default;

btBvhTriangleMeshShape& MeshShape::Shape() {
    return *d_->shape;
}

std::unique_ptr<MeshShape> MeshShape::Build(std::span<const Vector3> vertices, std::span<const int> triangles,
                                            std::string& error) {
    if (triangles.empty()) {
        error = "the mesh has no triangles";
        return nullptr;
    }
    if (triangles.size() % 3 != 0) {
        error = fmt::format("{} triangle indices is not a multiple of three", triangles.size());
        return nullptr;
    }
    for (int i : triangles) {
        if (i < 0 || static_cast<std::size_t>(i) >= vertices.size()) {
            error = fmt::format("triangle index {} is out of range ({} vertices)", i, vertices.size());
            return nullptr;
        }
    }
    std::unique_ptr<MeshShape> m(new MeshShape());
    m->d_ = std::make_unique<Data>();
    Data& d = *m->d_;
    d.topo = std::make_shared<Topology>();
    m->positions_.resize(vertices.size() * 3);
    btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
        mx(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        m->positions_[3 * i] = vertices[i].x;
        m->positions_[3 * i + 1] = vertices[i].y;
        m->positions_[3 * i + 2] = vertices[i].z;
        mn.setMin(ToBt(vertices[i]));
        mx.setMax(ToBt(vertices[i]));
    }
    d.topo->indices.assign(triangles.begin(), triangles.end());

    const btIndexedMesh part = Part(m->positions_, d.topo->indices);
    d.array.addIndexedMesh(part, PHY_INTEGER);
    // Bullet would otherwise find the box with six passes over every triangle.
    d.array.setPremadeAabb(mn, mx);

    // Room for the vertices to travel before the 16-bit quantisation runs out:
    // half the mesh's largest extent on every side (at least one unit).
    const btVector3 extent = mx - mn;
    const btScalar pad =
        std::max(btScalar(1), btScalar(0.5) * std::max({extent.x(), extent.y(), extent.z()}));
    d.rangeMin = mn - btVector3(pad, pad, pad);
    d.rangeMax = mx + btVector3(pad, pad, pad);
    d.shape = std::make_unique<RefittableMeshShape>(&d.array, true, d.rangeMin, d.rangeMax, true);
    d.bvh = d.shape->getOptimizedBvh();
    // The build's own leaf list is read by nothing afterwards (queries and the
    // refit walk the tree's nodes); dropping it halves what a copy copies.
    d.bvh->getLeafNodeArray().clear();

    // Links the refit walks: parents and depths from the depth-first layout (the
    // left child follows its parent; the right one follows the left subtree).
    const auto& nodes = d.bvh->getQuantizedNodeArray();
    const int leaves = part.m_numTriangles;
    d.topo->nodeCount = 2 * leaves - 1;
    d.topo->parent.assign(d.topo->nodeCount, -1);
    d.topo->depth.assign(d.topo->nodeCount, 0);
    d.topo->subtreeOf.assign(d.topo->nodeCount, -1);
    d.topo->leafOf.assign(leaves, -1);
    d.stamp.assign(d.topo->nodeCount, 0);
    int maxDepth = 0;
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const btQuantizedBvhNode& n = nodes[i];
        maxDepth = std::max(maxDepth, d.topo->depth[i]);
        if (n.isLeafNode()) {
            d.topo->leafOf[n.getTriangleIndex()] = i;
            continue;
        }
        const int left = i + 1;
        const int right = nodes[left].isLeafNode() ? left + 1 : left + nodes[left].getEscapeIndex();
        for (int c : {left, right}) {
            d.topo->parent[c] = i;
            d.topo->depth[c] = d.topo->depth[i] + 1;
            stack.push_back(c);
        }
    }
    d.levels.resize(maxDepth + 1);
    // The broadphase box is the root's from now on, as after every refit.
    d.shape->SetLocalAabb(d.bvh->unQuantize(nodes[0].m_quantizedAabbMin),
                          d.bvh->unQuantize(nodes[0].m_quantizedAabbMax));
    const auto& subtrees = d.bvh->getSubtreeInfoArray();
    for (int s = 0; s < subtrees.size(); ++s) d.topo->subtreeOf[subtrees[s].m_rootNodeIndex] = s;

    // Each vertex's triangles, as compressed rows.
    d.topo->vertexStart.assign(vertices.size() + 1, 0);
    for (int v : triangles) ++d.topo->vertexStart[v + 1];
    for (std::size_t v = 0; v < vertices.size(); ++v) d.topo->vertexStart[v + 1] += d.topo->vertexStart[v];
    d.topo->vertexTris.resize(triangles.size());
    std::vector<int> fill(d.topo->vertexStart.begin(), d.topo->vertexStart.end() - 1);
    for (std::size_t t = 0; t < triangles.size() / 3; ++t) {
        for (int k = 0; k < 3; ++k) {
            const int v = triangles[3 * t + k];
            // A triangle that uses one vertex twice is listed once for it.
            if (k > 0 && triangles[3 * t] == v) continue;
            if (k > 1 && triangles[3 * t + 1] == v) continue;
            d.topo->vertexTris[fill[v]++] = static_cast<int>(t);
        }
    }
    // Rows of degenerate triangles were listed short: close the gaps.
    std::vector<int> compact;
    compact.reserve(d.topo->vertexTris.size());
    std::vector<int> start(vertices.size() + 1, 0);
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        start[v] = static_cast<int>(compact.size());
        for (int k = d.topo->vertexStart[v]; k < fill[v]; ++k) compact.push_back(d.topo->vertexTris[k]);
    }
    start[vertices.size()] = static_cast<int>(compact.size());
    d.topo->vertexStart = std::move(start);
    d.topo->vertexTris = std::move(compact);
    return m;
}

std::unique_ptr<MeshShape> MeshShape::Clone(std::unique_ptr<MeshShape> spare) const {
    const Data& from = *d_;
    std::unique_ptr<MeshShape> m(new MeshShape());
    m->d_ = std::make_unique<Data>();
    Data& d = *m->d_;
    if (spare) {
        // Only its buffers are taken; its shape never owned the tree.
        m->positions_ = std::move(spare->positions_);
        d.stamp = std::move(spare->d_->stamp);
        d.ownBvh = std::move(spare->d_->ownBvh);
        spare.reset();
    }
    m->positions_.assign(positions_.begin(), positions_.end());
    d.topo = from.topo;
    d.array.addIndexedMesh(Part(m->positions_, d.topo->indices), PHY_INTEGER);
    d.array.setPremadeAabb(from.shape->getLocalAabbMin(), from.shape->getLocalAabbMax());
    d.rangeMin = from.rangeMin;
    d.rangeMax = from.rangeMax;
    if (d.ownBvh && from.ownBvh) {
        d.ownBvh->CopyFrom(*from.ownBvh);
    } else {
        d.ownBvh = from.ownBvh ? std::make_unique<CopyableBvh>(*from.ownBvh) : std::make_unique<CopyableBvh>(*from.bvh);
    }
    d.bvh = d.ownBvh.get();
    d.shape = std::make_unique<RefittableMeshShape>(&d.array, true, d.rangeMin, d.rangeMax, false);
    d.shape->setOptimizedBvh(d.bvh);
    d.shape->SetLocalAabb(from.shape->getLocalAabbMin(), from.shape->getLocalAabbMax());
    d.stamp.assign(from.stamp.size(), 0);
    d.levels.resize(from.levels.size());
    return m;
}

bool MeshShape::IsCopy() const {
    return d_->ownBvh != nullptr;
}

bool MeshShape::Holds(std::span<const Vector3> vertices, std::span<const int> triangles) const {
    if (vertices.size() != VertexCount() ||
        !std::equal(triangles.begin(), triangles.end(), d_->topo->indices.begin(), d_->topo->indices.end()))
        return false;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (positions_[3 * i] != vertices[i].x || positions_[3 * i + 1] != vertices[i].y ||
            positions_[3 * i + 2] != vertices[i].z)
            return false;
    }
    return true;
}

namespace {
// Mixes the geometry's sizes and bits; equal geometry gives equal hashes. Long
// arrays are sampled at evenly spaced words: the hash only picks the entries
// that Holds then compares whole, and a whole pass over a 10,000-vertex ground
// (one dependent multiply per word) would cost more than that comparison.
std::uint64_t HashOf(std::span<const Vector3> vertices, std::span<const int> triangles) {
    constexpr std::size_t kSamples = 2048;
    std::uint64_t h = 0x243f6a8885a308d3ull ^ (vertices.size() * 31 + triangles.size());
    auto mix = [&h](const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        const std::size_t words = bytes / 8;
        const std::size_t stride = std::max<std::size_t>(1, words / kSamples);
        for (std::size_t k = 0; k < words; k += stride) {
            std::uint64_t w;
            std::memcpy(&w, p + 8 * k, 8);
            h = (h ^ w) * 0x9e3779b97f4a7c15ull;
            h ^= h >> 29;
        }
        for (std::size_t i = words * 8; i < bytes; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    };
    mix(vertices.data(), vertices.size_bytes());
    mix(triangles.data(), triangles.size_bytes());
    return h;
}
}  // namespace

std::unique_ptr<MeshShape> MeshShapeCache::Build(std::span<const Vector3> vertices,
                                                 std::span<const int> triangles, std::string& error,
                                                 bool& copied) {
    copied = false;
    if (triangles.empty()) return MeshShape::Build(vertices, triangles, error);
    const std::uint64_t hash = HashOf(vertices, triangles);
    for (Entry& e : entries_) {
        if (e.hash == hash && e.built->Holds(vertices, triangles)) {
            e.used = ++clock_;
            copied = true;
            return e.built->Clone(std::move(spare_));
        }
    }
    auto built = MeshShape::Build(vertices, triangles, error);
    if (!built) return built;
    if (entries_.size() >= kCapacity) {
        entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                        [](const Entry& a, const Entry& b) { return a.used < b.used; }));
    }
    entries_.push_back({hash, built->Clone(), ++clock_});
    return built;
}

void MeshShapeCache::Recycle(std::unique_ptr<MeshShape> shape) {
    // One is kept, and only a copied one: a built tree belongs to its shape.
    if (shape && shape->IsCopy()) spare_ = std::move(shape);
}

// Recomputes the leaves of the vertex's triangles and queues their parents.
void MeshShape::Touch(std::uint32_t vertex) {
    Data& d = *d_;
    auto& nodes = d.bvh->getQuantizedNodeArray();
    for (int k = d.topo->vertexStart[vertex]; k < d.topo->vertexStart[vertex + 1]; ++k) {
        const int t = d.topo->vertexTris[k];
        const int leaf = d.topo->leafOf[t];
        if (d.stamp[leaf] == d.currentStamp) continue;
        d.stamp[leaf] = d.currentStamp;
        btQuantizedBvhNode& node = nodes[leaf];
        btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
            mx(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
        for (int c = 0; c < 3; ++c) {
            const float* p = &positions_[3 * static_cast<std::size_t>(d.topo->indices[3 * t + c])];
            const btVector3 v(p[0], p[1], p[2]);
            mn.setMin(v);
            mx.setMax(v);
        }
        PadFlat(mn, mx);
        unsigned short qmn[3], qmx[3];
        d.bvh->quantizeWithClamp(qmn, mn, 0);
        d.bvh->quantizeWithClamp(qmx, mx, 1);
        for (int a = 0; a < 3; ++a) {
            d.regionLo[a] = std::min({d.regionLo[a], node.m_quantizedAabbMin[a], qmn[a]});
            d.regionHi[a] = std::max({d.regionHi[a], node.m_quantizedAabbMax[a], qmx[a]});
        }
        if (SameBox(node, qmn, qmx)) continue;
        std::copy(qmn, qmn + 3, node.m_quantizedAabbMin);
        std::copy(qmx, qmx + 3, node.m_quantizedAabbMax);
        const int p = d.topo->parent[leaf];
        if (p < 0) {
            d.rootChanged = true;
        } else if (d.stamp[p] != d.currentStamp) {
            d.stamp[p] = d.currentStamp;
            d.levels[d.topo->depth[p]].push_back(p);
            d.deepestQueued = std::max(d.deepestQueued, d.topo->depth[p]);
        }
    }
}

// Recomputes the queued inner nodes, deepest level first, passing changes upward.
void MeshShape::Finish() {
    Data& d = *d_;
    auto& nodes = d.bvh->getQuantizedNodeArray();
    auto& subtrees = d.bvh->getSubtreeInfoArray();
    for (int level = d.deepestQueued; level >= 0; --level) {
        auto& queue = d.levels[level];
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const int i = queue[q];
            btQuantizedBvhNode& node = nodes[i];
            const btQuantizedBvhNode& l = nodes[i + 1];
            const btQuantizedBvhNode& r = l.isLeafNode() ? nodes[i + 2] : nodes[i + 1 + l.getEscapeIndex()];
            unsigned short mn[3], mx[3];
            for (int a = 0; a < 3; ++a) {
                mn[a] = std::min(l.m_quantizedAabbMin[a], r.m_quantizedAabbMin[a]);
                mx[a] = std::max(l.m_quantizedAabbMax[a], r.m_quantizedAabbMax[a]);
            }
            if (SameBox(node, mn, mx)) continue;
            std::copy(mn, mn + 3, node.m_quantizedAabbMin);
            std::copy(mx, mx + 3, node.m_quantizedAabbMax);
            if (d.topo->subtreeOf[i] >= 0) subtrees[d.topo->subtreeOf[i]].setAabbFromQuantizeNode(node);
            const int p = d.topo->parent[i];
            if (p < 0) {
                d.rootChanged = true;
            } else if (d.stamp[p] != d.currentStamp) {
                d.stamp[p] = d.currentStamp;
                d.levels[level - 1].push_back(p);
            }
        }
        queue.clear();
    }
    d.deepestQueued = -1;
    if (d.rootChanged) {
        const btQuantizedBvhNode& root = nodes[0];
        if (d.topo->subtreeOf[0] >= 0) subtrees[d.topo->subtreeOf[0]].setAabbFromQuantizeNode(root);
        d.shape->SetLocalAabb(d.bvh->unQuantize(root.m_quantizedAabbMin),
                              d.bvh->unQuantize(root.m_quantizedAabbMax));
        d.rootChanged = false;
    }
}

bool MeshShape::Move(std::span<const std::uint32_t> indices, std::span<const Vector3> positions,
                     btVector3& regionMin, btVector3& regionMax) {
    return Apply([&](std::size_t i) { return indices[i]; }, positions, regionMin, regionMax);
}

bool MeshShape::MoveRange(std::size_t first, std::span<const Vector3> positions, btVector3& regionMin,
                          btVector3& regionMax) {
    return Apply([&](std::size_t i) { return static_cast<std::uint32_t>(first + i); }, positions, regionMin,
                 regionMax);
}

// A vertex written with the position it has is not moved: the hole writes the
// whole array every frame, and refitting, dropping contacts and waking bodies
// over all of it would cost milliseconds and make resting stacks creep.
template <class IndexOf>
bool MeshShape::Apply(IndexOf indexOf, std::span<const Vector3> positions, btVector3& regionMin,
                      btVector3& regionMax) {
    Data& d = *d_;
    auto& moved = d.moved;
    moved.clear();
    // One pass finds the vertices that change, refuses a move out of range before
    // anything is written, and gathers the box round their places before and
    // after: it runs for every rim vertex of every frame, so the axes are
    // written out and the bounds held in locals, which the compiler keeps in
    // registers (an array indexed by axis stayed in memory).
    const float minX = d.rangeMin.x(), minY = d.rangeMin.y(), minZ = d.rangeMin.z();
    const float maxX = d.rangeMax.x(), maxY = d.rangeMax.y(), maxZ = d.rangeMax.z();
    float loX = BT_LARGE_FLOAT, loY = BT_LARGE_FLOAT, loZ = BT_LARGE_FLOAT;
    float hiX = -BT_LARGE_FLOAT, hiY = -BT_LARGE_FLOAT, hiZ = -BT_LARGE_FLOAT;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float* p = &positions_[3 * static_cast<std::size_t>(indexOf(i))];
        const float x = positions[i].x, y = positions[i].y, z = positions[i].z;
        if (p[0] == x && p[1] == y && p[2] == z) continue;
        if (!(x >= minX && x <= maxX && y >= minY && y <= maxY && z >= minZ && z <= maxZ)) return false;
        loX = std::min(loX, std::min(p[0], x));
        loY = std::min(loY, std::min(p[1], y));
        loZ = std::min(loZ, std::min(p[2], z));
        hiX = std::max(hiX, std::max(p[0], x));
        hiY = std::max(hiY, std::max(p[1], y));
        hiZ = std::max(hiZ, std::max(p[2], z));
        moved.push_back(i);
    }
    regionMin.setValue(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    regionMax.setValue(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    movedMin_.setValue(loX, loY, loZ);
    movedMax_.setValue(hiX, hiY, hiZ);
    ++d.currentStamp;
    if (moved.empty()) return true;
    // Every vertex first, then the triangles: a triangle may have several moved corners.
    for (std::size_t i : moved) {
        float* p = &positions_[3 * static_cast<std::size_t>(indexOf(i))];
        p[0] = positions[i].x;
        p[1] = positions[i].y;
        p[2] = positions[i].z;
    }
    // The region is gathered in the tree's quantised units, where a bound is an
    // integer min or max, and turned into the local box once: unquantising every
    // touched leaf (two divisions an axis) was a fifth of a move's cost.
    std::fill(std::begin(d.regionLo), std::end(d.regionLo), std::numeric_limits<unsigned short>::max());
    std::fill(std::begin(d.regionHi), std::end(d.regionHi), 0);
    for (std::size_t i : moved) Touch(indexOf(i));
    Finish();
    if (d.regionLo[0] <= d.regionHi[0]) {
        regionMin = d.bvh->unQuantize(d.regionLo);
        regionMax = d.bvh->unQuantize(d.regionHi);
    }
    return true;
}

bool MeshShape::TriangleMoved(int t) const {
    const Data& d = *d_;
    return t >= 0 && static_cast<std::size_t>(t) < d.topo->leafOf.size() &&
           d.stamp[d.topo->leafOf[t]] == d.currentStamp && d.currentStamp != 0;
}

std::string MeshShape::Validate() const {
    const Data& d = *d_;
    const auto& nodes = d.bvh->getQuantizedNodeArray();
    auto contains = [](const btQuantizedBvhNode& outer, const unsigned short* mn, const unsigned short* mx) {
        for (int a = 0; a < 3; ++a) {
            if (outer.m_quantizedAabbMin[a] > mn[a] || outer.m_quantizedAabbMax[a] < mx[a]) return false;
        }
        return true;
    };
    for (std::size_t v = 0; v < VertexCount(); ++v) {
        const btVector3 p(positions_[3 * v], positions_[3 * v + 1], positions_[3 * v + 2]);
        for (int i = 0; i < 3; ++i) {
            if (!(p[i] >= d.rangeMin[i] && p[i] <= d.rangeMax[i])) {
                return fmt::format("vertex {} lies outside the tree's range", v);
            }
        }
    }
    for (int i = 0; i < d.topo->nodeCount; ++i) {
        const btQuantizedBvhNode& n = nodes[i];
        if (n.isLeafNode()) {
            const int t = n.getTriangleIndex();
            btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT),
                mx(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
            for (int c = 0; c < 3; ++c) {
                const float* p = &positions_[3 * static_cast<std::size_t>(d.topo->indices[3 * t + c])];
                mn.setMin(btVector3(p[0], p[1], p[2]));
                mx.setMax(btVector3(p[0], p[1], p[2]));
            }
            unsigned short qmn[3], qmx[3];
            d.bvh->quantizeWithClamp(qmn, mn, 0);
            d.bvh->quantizeWithClamp(qmx, mx, 1);
            if (!contains(n, qmn, qmx)) return fmt::format("leaf {} does not bound triangle {}", i, t);
            continue;
        }
        const btQuantizedBvhNode& l = nodes[i + 1];
        const btQuantizedBvhNode& r = l.isLeafNode() ? nodes[i + 2] : nodes[i + 1 + l.getEscapeIndex()];
        if (!contains(n, l.m_quantizedAabbMin, l.m_quantizedAabbMax) ||
            !contains(n, r.m_quantizedAabbMin, r.m_quantizedAabbMax)) {
            return fmt::format("node {} does not bound its children", i);
        }
    }
    const btVector3 rootMin = d.bvh->unQuantize(nodes[0].m_quantizedAabbMin);
    const btVector3 rootMax = d.bvh->unQuantize(nodes[0].m_quantizedAabbMax);
    const btVector3 shapeMin = d.shape->getLocalAabbMin(), shapeMax = d.shape->getLocalAabbMax();
    for (int a = 0; a < 3; ++a) {
        if (shapeMin[a] > rootMin[a] + btScalar(1e-4) || shapeMax[a] < rootMax[a] - btScalar(1e-4)) {
            return "the shape's bounds do not cover its tree";
        }
    }
    return {};
}

}  // namespace engine::detail
