// The physics module's inside: the Bullet objects behind the components and the
// world that keeps them in step. Only the module's .cpp files include this.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <map>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/base/pool.h"
#include "engine/physics/physics.h"

namespace engine::detail {

inline btVector3 ToBt(const Vector3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quaternion& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}
// The angle of the turn from one rotation to the other, the short way round.
inline btScalar AngleBetween(const btQuaternion& a, const btQuaternion& b) {
    return 2 * std::acos(std::min(btScalar(1), std::fabs(a.dot(b))));
}
// The same pose within what transforms keep of floats.
inline bool Near(const btTransform& a, const btTransform& b) {
    constexpr btScalar kEps = btScalar(1e-5);
    if ((a.getOrigin() - b.getOrigin()).length2() > kEps * kEps) return false;
    const btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::fabs(std::fabs(qa.dot(qb)) - btScalar(1)) < kEps;
}

struct ColliderEntry;
struct BodyEntry;
struct PhysicsImpl;
struct WatchedObject;
class MeshShape;

// An even move from one pose to another: along a line, turning the short way round.
struct Motion {
    btVector3 from{0, 0, 0}, to{0, 0, 0};
    btQuaternion start = btQuaternion::getIdentity();
    btVector3 axis{1, 0, 0};
    btScalar angle = 0;  // radians, 0..pi

    Motion() = default;
    Motion(const btTransform& a, const btTransform& b)
        : from(a.getOrigin()), to(b.getOrigin()), start(a.getRotation()) {
        btQuaternion turn = start.inverse() * b.getRotation();
        if (turn.w() < 0) turn = -turn;
        const btVector3 v(turn.x(), turn.y(), turn.z());
        const btScalar s = v.length();
        if (s > btScalar(1e-7)) {
            axis = v / s;
            angle = 2 * std::atan2(s, turn.w());
        }
    }
    btTransform At(btScalar t) const {
        const btQuaternion r = angle > 0 ? start * btQuaternion(axis, angle * t) : start;
        return btTransform(r, from.lerp(to, t));
    }
};

// What the user pointer of each of our Bullet objects leads to. The pair filter
// and the ray queries decide from it alone.
struct Proxy {
    ColliderEntry* collider = nullptr;  // static or trigger object: its collider; a body's own object: null
    BodyEntry* body = nullptr;          // the rigid body the object is (or moves with); null when static
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;  // belongs to a non-kinematic body
    bool inert = false;    // a body with no solid collider: pairs with nothing
    // The least width of the object's shape in any direction; 0 for meshes, which
    // the swept test of fast triggers leaves out.
    btScalar thickness = 0;
};
inline Proxy* ProxyOf(const btCollisionObject& o) {
    return static_cast<Proxy*>(o.getUserPointer());
}

// The entries come and go with their components, an area's worth at a time:
// their memory comes from the engine's pool of small blocks.
struct ColliderEntry : pool::Pooled {
    PhysicsImpl* impl = nullptr;
    Collider* component = nullptr;
    std::size_t index = 0;      // in PhysicsImpl::colliders
    BodyEntry* body = nullptr;  // the rigid body it moves with; null when static
    // The scaled shape without the centre offset; null while the collider has no
    // usable geometry (an empty or broken mesh).
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshShape> mesh;  // mesh colliders: the deformable tree that `shape` wraps
    // Its own Bullet object, for static colliders and triggers. Solid colliders of
    // a rigid body live inside the body's shape instead.
    std::unique_ptr<btCollisionObject> object;
    Proxy proxy;
    bool geometryDirty = true;  // size, centre or mesh changed
    bool attachDirty = true;    // the owning rigid body may have changed
    bool moved = false;         // transform changed since the last step (set during Sync)
    bool awake = false;         // tested against sleeping bodies in the coming step
    bool trigger = false;
    bool reportedBadMesh = false;
    bool queued = false;  // in PhysicsImpl::changedColliders
    WatchedObject* watch = nullptr;
    std::uint64_t transformVersion = ~0ull;
    std::uint64_t layerVersion = ~0ull;
    std::uint64_t chain = 0;  // identity of the ancestor chain: reparenting can change the body
    // A trigger its kinematic body carried far this step (see Sweep): how the
    // body moved since the last step, how the trigger moved relative to it, and
    // how far any point of the shape travelled in between.
    struct Sweep {
        btTransform from, to;      // the trigger's poses at the last step and this one
        btTransform bodyFrom;      // its body's pose at the last step
        btScalar reach = 0;        // farthest point of its shape from the body's origin
        btScalar spanTurn = 0;     // the longest turn a span may take (see kSweepStray)
        btVector3 boxMin, boxMax;  // round the whole path, the object's broadphase box for the step
    } sweep;
    bool swept = false;    // in PhysicsImpl::sweeping
    btScalar counted = 0;  // its least width as counted in PhysicsImpl::looseWidths (0: not)
    btScalar radius = 0;   // of a sphere round the shape, from the collider's origin
    btQuaternion rotation = btQuaternion::getIdentity();  // world's, as a quaternion
    Vector3 scale{0, 0, 0};                               // lossy scale the shape was built for
    btTransform world = btTransform::getIdentity();       // centre offset included
    btTransform local = btTransform::getIdentity();  // relative to the body's object, for solids of a body

    bool NeedsObject() const { return shape && (body == nullptr || trigger); }
    bool IsSolidOfBody() const { return body != nullptr && !trigger; }
};

struct BodyEntry : pool::Pooled {
    PhysicsImpl* impl = nullptr;
    Rigidbody* component = nullptr;
    std::size_t index = 0;  // in PhysicsImpl::bodies
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    Proxy proxy;
    std::vector<ColliderEntry*> colliders;  // attached: solids and triggers
    std::vector<ColliderEntry*> solids;     // in the order of the body's shape children
    bool dirty = true;                      // colliders, shapes or settings changed: rebuild before the step
    bool inWorld = false;
    bool queued = false;  // in PhysicsImpl::changedBodies
    WatchedObject* watch = nullptr;
    bool wasActive = false;
    bool hasPendingVelocity = false;
    std::uint64_t transformVersion = ~0ull;
    std::uint64_t layerVersion = ~0ull;
    btVector3 velocityBefore{0, 0, 0};
};

// The registered components of one scene object, told by the object when it
// moved or changed layer, so that a step visits what changed and nothing else.
struct WatchedObject final : ObjectWatcher, pool::Pooled {
    PhysicsImpl* impl = nullptr;
    SceneObject* object = nullptr;
    std::vector<ColliderEntry*> colliders;
    BodyEntry* body = nullptr;
    void PlacementChanged(SceneObject&) override;
    void LayerChanged(SceneObject&) override { QueueAll(); }
    void QueueAll();
};

// A triangle mesh whose vertices move in place (mesh.cpp). It keeps its own copy
// of the geometry, which Bullet reads, and the tree links the refit needs.
class MeshShape {
public:
    // Null when the mesh is empty or its indices are out of range (`error` says why).
    static std::unique_ptr<MeshShape> Build(std::span<const Vector3> vertices, std::span<const int> triangles,
                                            std::string& error);
    ~MeshShape();

    btBvhTriangleMeshShape& Shape();
    std::size_t VertexCount() const { return positions_.size() / 3; }
    // Moves vertices and refits the tree along the paths from their triangles to
    // the root; a vertex given the position it has is left alone. `regionMin/Max`
    // receive the local box around the moved triangles' leaves before and after
    // (their quantised boxes, so up to a quantisation step and a flat leaf's
    // padding wider; empty, min above max, when nothing moved). False when a vertex would leave the
    // tree's quantisation range: nothing moved, and the caller builds a new MeshShape.
    bool Move(std::span<const std::uint32_t> indices, std::span<const Vector3> positions,
              btVector3& regionMin, btVector3& regionMax);
    bool MoveRange(std::size_t first, std::span<const Vector3> positions, btVector3& regionMin,
                   btVector3& regionMax);
    // Whether a vertex of triangle `t` moved in the last Move or MoveRange.
    bool TriangleMoved(int t) const;
    // The local box round the vertices the last Move or MoveRange moved, at their
    // places before and after (empty, min above max, when nothing moved).
    void MovedVertexBox(btVector3& min, btVector3& max) const {
        min = movedMin_;
        max = movedMax_;
    }
    // Every node bounds its children and every leaf its triangle; "" when so.
    std::string Validate() const;
    // A copy with its own geometry and tree, as this one is now; the memory of
    // `spare` (a shape no longer in use), when given, is used again for it.
    std::unique_ptr<MeshShape> Clone(std::unique_ptr<MeshShape> spare = nullptr) const;
    // Whether its tree is its own, made by Clone (a built tree belongs to its shape).
    bool IsCopy() const;
    // Whether it holds exactly this geometry.
    bool Holds(std::span<const Vector3> vertices, std::span<const int> triangles) const;

private:
    MeshShape() = default;
    struct Topology;
    struct Data;
    template <class IndexOf>
    bool Apply(IndexOf indexOf, std::span<const Vector3> positions, btVector3& regionMin,
               btVector3& regionMax);
    void Touch(std::uint32_t vertex);
    void Finish();
    std::unique_ptr<Data> d_;
    std::vector<float> positions_;
    btVector3 movedMin_{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    btVector3 movedMax_{-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
};

// Trees built before, kept as they were built, by their geometry: a mesh collider
// given geometry that this world has built a tree for (another instance of the
// same template, say) gets a copy of that tree instead of a new build (a copy
// takes a fraction of a millisecond for a 10,000-vertex ground, a build about
// nine). The least recently used of more than kCapacity entries is dropped; an
// entry of a 10,000-vertex ground holds about 2 MB.
class MeshShapeCache {
public:
    static constexpr std::size_t kCapacity = 16;
    // As MeshShape::Build, from a kept tree when there is one (`copied` says so).
    std::unique_ptr<MeshShape> Build(std::span<const Vector3> vertices, std::span<const int> triangles,
                                     std::string& error, bool& copied);
    std::size_t Size() const { return entries_.size(); }
    // Takes a shape that is no longer used (its collider left or was given new
    // geometry), whose memory the next copy uses again: a ground leaving as
    // another arrives hands its 2 MB over instead of freeing them.
    void Recycle(std::unique_ptr<MeshShape> shape);

private:
    struct Entry {
        std::uint64_t hash = 0;
        std::unique_ptr<MeshShape> built;
        std::uint64_t used = 0;
    };
    std::vector<Entry> entries_;
    std::unique_ptr<MeshShape> spare_;
    std::uint64_t clock_ = 0;
};

// A fast trigger's path is tested in spans short enough that no point of it
// strays farther than this from the straight line between a span's ends (so a
// collider that close to the path may count as touched), and in at most
// kSweepSpans spans per step (see the physics header's "Fast triggers").
inline constexpr btScalar kSweepStray = btScalar(0.01);
inline constexpr int kSweepSpans = 32;

// From this many changed colliders and bodies on, a step's broadphase finds
// the new pairs in one pass (see PhysicsImpl::Step).
inline constexpr std::size_t kManyPlaced = 64;

// Decides which Bullet objects may pair (see the physics header's "Contacts").
struct PairFilter : btOverlapFilterCallback {
    const PhysicsImpl* impl = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsImpl {
    explicit PhysicsImpl(PhysicsWorld& owner);
    ~PhysicsImpl();

    // -- Registration and change pick-up (registration.cpp)
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void MeshMoved(ColliderEntry& e, std::span<const std::uint32_t> indices, std::size_t first,
                   std::span<const Vector3> positions);
    // What a step must look at: entries whose component, object or placement
    // changed since the last step. The rest is not visited.
    void Queue(ColliderEntry& e);
    void Queue(BodyEntry& b);
    void Watch(ColliderEntry& e);
    void Watch(BodyEntry& b);
    void Unwatch(WatchedObject*& watch, ColliderEntry* e, BodyEntry* b);
    void Sync();
    void SyncCollider(ColliderEntry& e);
    void SyncBody(BodyEntry& b);
    void Reattach(ColliderEntry& e);
    void RebuildShape(ColliderEntry& e);
    void UpdateObject(ColliderEntry& e);
    void RebuildBody(BodyEntry& b);
    void RemoveBodyFromWorld(BodyEntry& b);
    void RemoveObject(ColliderEntry& e);
    void ApplyCommands(BodyEntry& b);
    BodyEntry* FindBody(const Collider& c) const;
    static Vector3 CentreOf(const Collider& c);
    void SetFilter(btCollisionObject& o, const Proxy& p) const;
    void Refresh(btCollisionObject& o);
    btCollisionObject* Holder(const ColliderEntry& e) const;
    // Takes a trigger its kinematic body carried from `from` for the swept test,
    // when it moved far enough for a step's end poses to miss what it crossed.
    void QueueSweep(ColliderEntry& e, const btTransform& from, const btQuaternion& fromRotation);
    // Keeps looseWidths in step with the collider's shape and body.
    void Recount(ColliderEntry& e);

    // -- The step (world.cpp)
    void Step(float seconds);
    void WriteBack();
    // Wakes the dynamic bodies whose boxes overlap the given one. With
    // `dropContactsWith`, their cached contact points against that object go too:
    // those on triangles `moved` reports as just moved, or all when it is null.
    void WakeIn(const btVector3& aabbMin, const btVector3& aabbMax,
                const btCollisionObject* dropContactsWith = nullptr, const MeshShape* moved = nullptr);
    void WakeAround(const btCollisionObject& o);
    ColliderEntry* ColliderOf(const btCollisionObject& o, int childIndex) const;
    bool LayersCollide(int a, int b) const { return (matrix[a] >> b) & 1u; }

    // -- Contact reports (contacts.cpp)
    void Report();

    // -- Validation (validation.cpp)
    std::string ValidateCollider(const ColliderEntry& e) const;
    std::string ValidateBody(const BodyEntry& b) const;

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    std::array<std::uint32_t, NameTable::kMaxLayers> matrix{};
    bool matrixChanged = false;
    btVector3 gravity{0, -9.81f, 0};
    float stepSeconds = 0.02f;
    std::uint64_t steps = 0;

    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    // Shapes replaced during a Sync stay alive until its end (bodies may still point at them).
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<MeshShape>> retiredMeshes;
    std::vector<ColliderEntry*> changedColliders;
    std::vector<BodyEntry*> changedBodies;
    std::vector<BodyEntry*> rebuiltBodies;  // in this Sync
    std::unordered_map<const SceneObject*, std::unique_ptr<WatchedObject>, std::hash<const SceneObject*>,
                       std::equal_to<>, pool::Allocator<std::pair<const SceneObject* const, std::unique_ptr<WatchedObject>>>>
        watched;
    const WatchedObject* quiet = nullptr;  // moved by WriteBack, which keeps it in step itself
    MeshShapeCache meshCache;
    std::vector<ColliderEntry*> awakeObjects;
    std::vector<ColliderEntry*> sweeping;  // this step's, see QueueSweep
    // The least widths of the convex colliders that are static or on dynamic
    // bodies, which fast triggers are swept against: a trigger that moves less
    // than it and the thinnest of them are wide together needs no sweep.
    // Counted by width: an area's blocks share a handful of widths.
    std::map<btScalar, int> looseWidths;

    // Pairs touching as of the last step, by collider ids (lower first), sorted.
    struct Pair {
        ObjectId a = 0, b = 0;
        Collider* ca = nullptr;
        Collider* cb = nullptr;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    std::vector<Pair> triggerPairs;
    std::vector<Pair> solidPairs;
    void ForgetPairs(ObjectId id);
    // Report's working lists, kept between steps for their memory (contacts.cpp).
    struct ReportScratch;
    struct ScratchDeleter {
        void operator()(ReportScratch* s) const;
    };
    std::unique_ptr<ReportScratch, ScratchDeleter> scratch;
    // Adds to `touching` (sorted, the step's own trigger pairs) those that the
    // queued triggers touched between the steps (contacts.cpp).
    void Sweep(std::vector<Pair>& touching);
};

}  // namespace engine::detail
