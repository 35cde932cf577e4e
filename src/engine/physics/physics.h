// physics: rigid bodies, colliders, triggers and contact reports, on Bullet.
//
// Components: Rigidbody and the colliders BoxCollider, SphereCollider,
// CapsuleCollider and MeshCollider. A PhysicsWorld (one per Engine, reachable as
// PhysicsWorld::Current()) owns the Bullet world and every Bullet object; the
// components own only their settings. Components register with the current
// PhysicsWorld when they are enabled and leave it when disabled or destroyed.
//
// One step (PhysicsWorld::Step, run by the Engine's Physics stage after the
// physics-step hooks of each fixed step) does, in this order (its cost grows with
// what changed and moved, not with what rests: the physics world watches the
// scene objects that carry its components, see ObjectWatcher):
//   1. picks up what changed since the last step: components enabled, disabled or
//      destroyed, rigid bodies added or removed, trigger flags and sizes, layers
//      (SceneObject::LayerVersion) and transforms moved by game code, tweens or a
//      parent (Transform::Version); then queued forces and MovePosition /
//      MoveRotation targets (these win over a transform write of the same tick);
//   2. simulates one step;
//   3. writes the pose of every moving dynamic body back to its transform;
//   4. reports contacts (below).
//
// Bodies. A collider belongs to the nearest enabled Rigidbody on its own object or
// an ancestor; without one it is static. A dynamic body moves under gravity,
// forces and contacts; a kinematic one follows its transform and MovePosition,
// pushes dynamic bodies and is never pushed. Static and kinematic colliders follow
// their transforms at every step. The solid colliders of one rigid body form one
// shape and collide as the rigid body's layer; its triggers stay separate volumes
// on their own layers. A mesh collider is static, or the only collider of a
// kinematic body on that body's own object; anywhere else on a rigid body it is
// left out with a logged error. Sizes follow the lossy scale: a box scales per
// axis, a sphere by the largest axis, a capsule's height by its axis and its
// radius by the larger of the two others. Rigid-body settings (mass, kinematic,
// gravity, drag, freeze flags) take effect at the next step. A body that comes to
// rest falls asleep after about two seconds; moving, resizing or removing a solid
// collider next to it, writing its velocity or transform, a force, or a new
// gravity wake it.
//
// Contacts. Two colliders are tested against each other only when their layers
// collide, at least one of them belongs to a rigid body (kinematic counts), one of
// them is a trigger or one of their bodies is dynamic, and they do not belong to
// the same rigid body. So a moving trigger meant to touch static triggers needs a
// kinematic Rigidbody on its object or above it.
//   - A trigger pair (either side a trigger) reports OnTriggerEnter once when the
//     two start to overlap and OnTriggerExit once when they stop (for fast
//     triggers see below).
//   - A solid pair reports OnCollisionEnter once when the two come into contact; it
//     can report again only after every contact point between them has gone.
//   Reports go to the enabled components of both colliders' scene objects, and of
//   a collider's rigid-body object when the collider sits on a child of it. Within
//   one step: every exit first, then trigger enters, then collision enters, each
//   group in the order of the colliders' ids, so runs repeat exactly.
//   When a collider leaves the world while touching (disabled, its object
//   deactivated or destroyed, or the PhysicsWorld destroyed), its pairs end
//   silently: neither side gets OnTriggerExit. Enabled again while still
//   overlapping, it reports a new enter. A pair that stops touching for any other
//   reason (moved apart, a layer change, a trigger turned solid) reports its exit.
//
// Fast triggers. A trigger carried by a kinematic body can move farther in one
// step than it and what it passes are wide together (a thin blade on a ring that
// turns once in a quarter second moves a few units between steps, and a tween
// may write the ring's rotation at 60 Hz while physics steps at 50), so testing
// where each step ends would miss blocks. When a convex trigger on a kinematic
// body moves farther in a step than its least width plus that of the thinnest
// convex collider that is static or on a dynamic body, the step also tests the
// whole path it covered since the last step: the body is taken to move evenly
// (along a line, turning the short way round, so a trigger on a turning hub
// follows the arc) and the trigger likewise relative to it; the path is cut into
// spans whose points stray less than 0.01 from straight, and what each span
// covers is tested against the colliders the path's box meets, where the step
// left them (so one within 0.01 of the path may count as touched). A pair found
// touching only between the steps enters in that step and exits at the next
// when it no longer touches: every pass through a block is one enter and one
// exit. Slower triggers, meshes, triggers of dynamic bodies, solid colliders and
// pairs of two kinematic bodies are tested where each step ends; a ring must
// turn less than half a turn per step.
//
// Layers. Layer names come from the project's name table; which layers collide is
// the collision matrix, read from the "physics" section of data/project.json:
//   "physics": { "gravity": [0, -9.81, 0],
//                "ignore": [["Untouched", "Untouched"], ["Default", "UI"]] }
// Every pair of layers collides unless listed under "ignore". Both keys are
// optional (defaults: the gravity above, nothing ignored); an unknown key, an
// unknown layer name or a malformed entry is a load error of the project file.
// Moving a scene object to another layer takes effect at the next step.
//
// Deformable meshes. MeshCollider::SetVertices moves vertices of a live mesh
// collider in place and the collider follows at once, exactly: its bounding-volume
// tree is refitted along the paths from the touched triangles to the root, and
// cached contacts of bodies next to the change are dropped and those bodies woken,
// so a body resting where the ground opens falls at the next step (a collider
// whose moves keep its surface, MeshCollider::keepsSurface, wakes only the
// bodies near the moved vertices). A vertex
// written with the position it already has is not moved (no refit, no dropped
// contact, nothing woken), so writing the whole vertex array every frame costs
// about what writing only the changed vertices does.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/reflect/reflect.h"
#include "engine/scene/scene.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderEntry;
struct BodyEntry;
struct PhysicsImpl;
}  // namespace detail

// Freeze flags of a rigid body: a bit set. In data, a list of names
// (["FreezePositionY", "FreezeRotation"]), one name, or the number.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 0,
    FreezePositionY = 1u << 1,
    FreezePositionZ = 1u << 2,
    FreezeRotationX = 1u << 3,
    FreezeRotationY = 1u << 4,
    FreezeRotationZ = 1u << 5,
    FreezePosition = 0x07,
    FreezeRotation = 0x38,
    FreezeAll = 0x3f,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) & 0x3fu);
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flags)) != 0;
}

enum class ForceMode {
    Force,           // newtons, applied over the next step
    Acceleration,    // like Force, ignoring mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // like Impulse, ignoring mass
};

// Which local axis a capsule's length runs along.
enum class CapsuleDirection { X, Y, Z };

// Base of every collider; the type that contact reports name.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    // Takes effect at the next step.
    void SetTrigger(bool trigger);
    // The rigid body this collider moves with, as of the last step; nullptr when static.
    Rigidbody* AttachedRigidbody() const;
    // Corners of the world-space box around the collider's shape where the last step
    // had it (both zero while it has no shape in a physics world).
    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;

protected:
    enum class Kind { Box, Sphere, Capsule, Mesh };
    explicit Collider(Kind kind) : kind_(kind) {}
    void OnEnable() override;
    void OnDisable() override;
    // Size, centre or mesh changed: the shape is rebuilt at the next step.
    void ShapeChanged();
    detail::ColliderEntry* Entry() const { return entry_; }

private:
    friend struct detail::PhysicsImpl;
    friend struct PhysicsRegistration;
    friend class PhysicsWorld;
    Kind kind_;
    bool isTrigger_ = false;
    detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Kind::Box) {}
    // Local centre and full size, before the transform's scale.
    Vector3 Center() const { return center_; }
    Vector3 Size() const { return size_; }
    void SetCenter(const Vector3& center);
    void SetSize(const Vector3& size);

private:
    friend struct detail::PhysicsImpl;
    friend struct PhysicsRegistration;
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Kind::Sphere) {}
    Vector3 Center() const { return center_; }
    float Radius() const { return radius_; }
    void SetCenter(const Vector3& center);
    void SetRadius(float radius);

private:
    friend struct detail::PhysicsImpl;
    friend struct PhysicsRegistration;
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Kind::Capsule) {}
    Vector3 Center() const { return center_; }
    float Radius() const { return radius_; }
    // End to end, caps included (never less than twice the radius).
    float Height() const { return height_; }
    CapsuleDirection Direction() const { return direction_; }
    void SetCenter(const Vector3& center);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(CapsuleDirection direction);

private:
    friend struct detail::PhysicsImpl;
    friend struct PhysicsRegistration;
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

// A triangle mesh in the object's local coordinates. Data files may give small
// meshes as "vertices" (list of [x, y, z]) and "triangles" (three indices each);
// a mesh with bad indices is left out of the world with a logged error.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(Kind::Mesh) {}
    // Set when every move slides vertices within the surface the mesh covers (an
    // opening travelling across a flat floor, its triangles reaching from its rim
    // to far away): away from the moved vertices the mesh still covers the same
    // ground at the same height, so only bodies near the moved vertices' old and
    // new places are woken and lose their cached contacts, and bodies resting
    // farther off sleep on. Left false, every body near a moved triangle is woken.
    bool keepsSurface = false;
    std::span<const Vector3> Vertices() const { return vertices_; }
    // Three vertex indices per triangle.
    std::span<const int> Triangles() const { return triangles_; }
    // Replaces the whole mesh; the collider's tree is rebuilt at the next step
    // (milliseconds for a large mesh: use SetVertices for deformations), or copied
    // when the world built one for the same geometry before. Indices out of range
    // or a count that is not a multiple of three are programmer errors.
    void SetMesh(std::span<const Vector3> vertices, std::span<const std::uint32_t> triangles);
    // Moves vertices indices[i] to positions[i]; the collider follows before this
    // returns (see "Deformable meshes" above). Cost grows with the number of
    // vertices that really move, plus a comparison per written vertex.
    void SetVertices(std::span<const std::uint32_t> indices, std::span<const Vector3> positions);
    // Moves vertices [first, first + positions.size()) likewise.
    void SetVertexRange(std::size_t first, std::span<const Vector3> positions);

private:
    friend struct detail::PhysicsImpl;
    friend struct PhysicsRegistration;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
};

// A rigid body: makes the colliders on its object and below it move as one.
class Rigidbody final : public Component {
public:
    Rigidbody() = default;
    ~Rigidbody() override;

    // Kilograms; values at or below zero are treated as 0.001.
    float Mass() const { return mass_; }
    void SetMass(float mass);
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    // Fraction of linear / angular velocity lost per second, 0..1.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // Units per second. Writing wakes the body; before its first step the value is
    // kept and becomes its starting velocity.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Degrees per second about each world axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& degreesPerSecond);
    // The body's pose as the physics world has it (its transform's before the first step).
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Puts the body at this pose at the next step. A kinematic body moves there
    // with the velocity that takes (pushing what is in the way); a dynamic one is
    // placed there and keeps its velocity.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    // Queued and applied at the next step (ignored by kinematic bodies). Torque is
    // in newton-metres for Force and Impulse, in degrees per second (squared) for
    // VelocityChange (Acceleration).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    bool IsSleeping() const;
    void WakeUp();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct detail::PhysicsImpl;
    friend struct PhysicsRegistration;
    void SettingsChanged();
    void CommandQueued();  // a move target, force or torque for the next step

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

    // Run-time state, never stored.
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};  // degrees per second
    Vector3 force_{0, 0, 0}, acceleration_{0, 0, 0}, impulse_{0, 0, 0}, velocityChange_{0, 0, 0};
    Vector3 torque_{0, 0, 0}, angularAcceleration_{0, 0, 0}, angularImpulse_{0, 0, 0};
    Vector3 angularVelocityChange_{0, 0, 0};  // degrees per second
    std::optional<Vector3> movePosition_;
    std::optional<Quaternion> moveRotation_;
    detail::BodyEntry* entry_ = nullptr;
};

struct ContactPoint {
    Vector3 point;         // world position, on the other collider's surface
    Vector3 normal;        // from the other collider towards this one
    float separation = 0;  // negative while penetrating
};

// What OnCollisionEnter receives, seen from the receiving side.
struct Collision {
    Ref<Collider> collider;             // the other side's collider
    Ref<Rigidbody> rigidbody;           // its rigid body, if any
    Vector3 relativeVelocity{0, 0, 0};  // this side's velocity minus the other's, before the step
    Vector3 impulse{0, 0, 0};           // total impulse the contact applied to this side in the step
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
};

// Every layer.
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;

class PhysicsWorld : public Installed<PhysicsWorld> {
public:
    PhysicsWorld();
    ~PhysicsWorld();

    Vector3 Gravity() const;
    // Wakes every dynamic body, so the change is felt at once.
    void SetGravity(const Vector3& gravity);

    // The collision matrix, by layer index (0..31). Changes apply at the next step.
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    // Reads the "physics" section of the project file (null: the defaults) against
    // the layer names in `names`. A failure names the place inside the section
    // ("/ignore/1/0: unknown layer 'Foo'"); on failure nothing changes.
    Result<void> Configure(const reflect::Json& section, const NameTable& names);

    // One step of `seconds` (see the top of this header).
    void Step(float seconds);

    // The nearest collider the ray hits within maxDistance, on the layers in
    // layerMask (bit i = layer i). Triggers are skipped unless hitTriggers.
    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers, bool hitTriggers = false) const;

    // Colliders and rigid bodies currently registered.
    std::size_t ColliderCount() const;
    std::size_t RigidbodyCount() const;
    // Steps taken so far.
    std::uint64_t StepCount() const;

    // Checks the invariants between the components and the Bullet world (every
    // registered component has its Bullet object with the right flags, layer and
    // pose; every mesh collider's tree bounds its triangles). Meant for tests and
    // debug builds; the cost grows with everything in the world. Returns the first
    // problem found, or "".
    std::string Validate() const;

private:
    friend class Collider;
    friend class MeshCollider;
    friend class Rigidbody;
    std::unique_ptr<detail::PhysicsImpl> impl_;
};

// Writes the freeze flags as a list of names and reads a list, a name or a number.
namespace reflect {
template <>
struct FieldCodec<RigidbodyConstraints> : PlainCodec<RigidbodyConstraints> {
    static std::string Name() { return "constraints"; }
    static void Read(const Json& j, RigidbodyConstraints& v, ReadContext& ctx);
    static Json Write(RigidbodyConstraints v);
};
}  // namespace reflect

}  // namespace engine
