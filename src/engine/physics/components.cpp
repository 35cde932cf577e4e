// The physics components: their settings, how they join and leave the world,
// and their registration with the type registry.
#include <algorithm>
#include <array>
#include <climits>

#include "engine/physics/internal.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

// ---------------------------------------------------------------------------
// Colliders

Collider::~Collider() {
    // entry_ is set only while the collider is in a world, so a collider that never joined one, or
    // has already left, is destroyed without touching any world.
    if (entry_) entry_->impl->RemoveCollider(*this);
}

// Without a current world nothing is registered and entry_ stays null. The setters below then only
// store their values, and nothing here tries again until the next OnEnable.
void Collider::OnEnable() {
    if (auto* world = PhysicsWorld::TryCurrent()) world->impl_->AddCollider(*this);
}

void Collider::OnDisable() {
    // Leaves through the world held by the entry, not through TryCurrent, so it is removed from
    // the world it joined even if another one is current by now.
    if (entry_) entry_->impl->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    isTrigger_ = trigger;
    // geometryDirty is left alone, because a trigger change keeps the shape as it is.
    if (entry_) entry_->impl->Queue(*entry_);
}

// The shared tail of the shape setters. They store the new value first, so outside a world there
// is nothing more to do; inside one, the flag tells the queued update that the geometry itself
// changed, not just a setting such as isTrigger_.
void Collider::ShapeChanged() {
    if (!entry_) return;
    entry_->geometryDirty = true;
    entry_->impl->Queue(*entry_);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Null has two meanings here: the collider is not in a world, or it is in one without
    // belonging to a body.
    return entry_ && entry_->body ? entry_->body->component : nullptr;
}

Vector3 Collider::BoundsMin() const {
    // A zero vector stands for "no bounds", and a caller can't tell it from a real corner at the
    // origin. Otherwise the box comes from the entry's shape and pose, not from the component's
    // fields such as center_ or size_.
    if (!entry_ || !entry_->shape) return Vector3(0);
    btVector3 mn, mx;
    entry_->shape->getAabb(entry_->world, mn, mx);
    return FromBt(mn);
}

Vector3 Collider::BoundsMax() const {
    // Computes the same box as BoundsMin and keeps the other corner, so asking for both costs two
    // getAabb calls.
    if (!entry_ || !entry_->shape) return Vector3(0);
    btVector3 mn, mx;
    entry_->shape->getAabb(entry_->world, mn, mx);
    return FromBt(mx);
}

void BoxCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}
void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    ShapeChanged();
}
void SphereCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}
void CapsuleCollider::SetCenter(const Vector3& center) {
    center_ = center;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    height_ = height;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(CapsuleDirection direction) {
    direction_ = direction;
    ShapeChanged();
}

void MeshCollider::SetMesh(std::span<const Vector3> vertices, std::span<const std::uint32_t> triangles) {
    ENGINE_ASSERT(triangles.size() % 3 == 0, "a mesh takes three indices per triangle");
    // This bound is what makes the int view of the indices further down valid: an index below the
    // vertex count then also fits an int.
    ENGINE_ASSERT(vertices.size() < static_cast<std::size_t>(INT_MAX),
                  "too many vertices for a mesh collider");
    // With 4 vertices, index 3 passes and index 4 fails. An empty triangle list passes as well.
    ENGINE_ASSERT(std::all_of(triangles.begin(), triangles.end(), [n = vertices.size()](std::uint32_t t) { return t < n; }),
                  "triangle index out of range");
    vertices_.assign(vertices.begin(), vertices.end());
    // Every index is below the vertex count, so below INT_MAX: the same bits read
    // as int (an int may alias its unsigned counterpart), copied as one block.
    const auto* indices = reinterpret_cast<const int*>(triangles.data());
    triangles_.assign(indices, indices + triangles.size());
    ShapeChanged();
}

// Moves single vertices and leaves the triangles as they are, so it reports the moved vertices
// through MeshMoved instead of calling ShapeChanged. If an index appears twice, the later position
// wins.
void MeshCollider::SetVertices(std::span<const std::uint32_t> indices, std::span<const Vector3> positions) {
    ENGINE_ASSERT(indices.size() == positions.size(), "one position per vertex index");
    for (std::size_t i = 0; i < indices.size(); ++i) {
        ENGINE_ASSERT(indices[i] < vertices_.size(), "vertex index out of range");
        vertices_[indices[i]] = positions[i];
    }
    // An empty update must stop here: MeshMoved takes an empty index list to mean a consecutive
    // run starting at the given vertex, which is how SetVertexRange calls it.
    if (Entry() && !indices.empty()) Entry()->impl->MeshMoved(*Entry(), indices, 0, positions);
}

// The consecutive form of SetVertices: first = 8 with two positions replaces vertices 8 and 9, and
// the run may end exactly at the last vertex.
void MeshCollider::SetVertexRange(std::size_t first, std::span<const Vector3> positions) {
    ENGINE_ASSERT(first + positions.size() <= vertices_.size(), "vertex range out of range");
    std::copy(positions.begin(), positions.end(), vertices_.begin() + static_cast<std::ptrdiff_t>(first));
    if (Entry() && !positions.empty()) Entry()->impl->MeshMoved(*Entry(), {}, first, positions);
}

// ---------------------------------------------------------------------------
// Rigidbody

Rigidbody::~Rigidbody() {
    if (entry_) entry_->impl->RemoveBody(*this);
}

void Rigidbody::OnEnable() {
    if (auto* world = PhysicsWorld::TryCurrent()) world->impl_->AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (entry_) entry_->impl->RemoveBody(*this);
}

// Used by the setters whose values belong to the body's setup. The dirty flag separates these from
// queued forces and moves, which go through CommandQueued and leave it unset.
void Rigidbody::SettingsChanged() {
    if (!entry_) return;
    entry_->dirty = true;
    entry_->impl->Queue(*entry_);
}

void Rigidbody::CommandQueued() {
    if (entry_) entry_->impl->Queue(*entry_);
}

void Rigidbody::SetMass(float mass) {
    mass_ = mass;
    SettingsChanged();
}
void Rigidbody::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    SettingsChanged();
}
void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    SettingsChanged();
}
void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    SettingsChanged();
}
void Rigidbody::SetDrag(float drag) {
    drag_ = drag;
    SettingsChanged();
}
void Rigidbody::SetAngularDrag(float drag) {
    angularDrag_ = drag;
    SettingsChanged();
}

// While a Bullet body exists its live velocity is the answer, since simulation changes it without
// updating velocity_ here. The stored value only serves when there is no body.
Vector3 Rigidbody::Velocity() const {
    if (entry_ && entry_->body) return FromBt(entry_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
    velocity_ = velocity;
    // For a kinematic body the value is only stored. The test reads the component's own flag,
    // which SetKinematic changes at once, before the queued settings change is dealt with.
    if (entry_ && entry_->body && !isKinematic_) {
        btRigidBody& body = *entry_->body;
        // The product is per component, so axes with a zero factor stay still: velocity (2, 3, 4)
        // with factor (1, 0, 1) becomes (2, 0, 4).
        body.setLinearVelocity(ToBt(velocity) * body.getLinearFactor());
        // Setting a velocity doesn't wake a Bullet body by itself; a sleeping one would keep the
        // value without moving.
        body.activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    // Bullet works in radians per second, the component in degrees per second. The stored fallback
    // is already in degrees and needs no conversion.
    if (entry_ && entry_->body) return FromBt(entry_->body->getAngularVelocity()) * math::Rad2Deg;
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (entry_ && entry_->body && !isKinematic_) {
        btRigidBody& body = *entry_->body;
        // Converted to radians before the per-axis factor is applied, so 180 degrees per second
        // reaches Bullet as about 3.14.
        body.setAngularVelocity(ToBt(degreesPerSecond * math::Deg2Rad) * body.getAngularFactor());
        body.activate(true);
    }
}

Vector3 Rigidbody::Position() const {
    if (entry_ && entry_->body) return FromBt(entry_->body->getWorldTransform().getOrigin());
    return GetTransform().Position();
}

Quaternion Rigidbody::Rotation() const {
    if (entry_ && entry_->body) return FromBt(entry_->body->getWorldTransform().getRotation());
    return GetTransform().Rotation();
}

// Only records the target, so Position() doesn't change through this call. A second call before
// the first is carried out replaces it, unlike forces, which add up.
void Rigidbody::MovePosition(const Vector3& position) {
    movePosition_ = position;
    CommandQueued();
}
void Rigidbody::MoveRotation(const Quaternion& rotation) {
    moveRotation_ = rotation;
    CommandQueued();
}

// Each mode has its own sum, and calls accumulate: impulses of (0, 1, 0) and (0, 2, 0) add (0, 3,
// 0) to impulse_. Nothing is scaled by mass or time here. Without an entry the sums still grow,
// but nothing is queued.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    CommandQueued();
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            acceleration_ += force;
            break;
        case ForceMode::Impulse:
            impulse_ += force;
            break;
        case ForceMode::VelocityChange:
            velocityChange_ += force;
            break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    CommandQueued();
    switch (mode) {
        case ForceMode::Force:
            torque_ += torque;
            break;
        case ForceMode::Acceleration:
            angularAcceleration_ += torque;
            break;
        case ForceMode::Impulse:
            angularImpulse_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularVelocityChange_ += torque;
            break;
    }
}

bool Rigidbody::IsSleeping() const {
    // False also covers the cases where sleeping has no meaning: no body, a body not in the world,
    // or a kinematic one.
    return entry_ && entry_->body && entry_->inWorld && !isKinematic_ && !entry_->body->isActive();
}

void Rigidbody::WakeUp() {
    if (entry_ && entry_->body) entry_->body->activate(true);
}

// ---------------------------------------------------------------------------
// Freeze flags in data

namespace {
// The order matters: Write relies on entries 1 to 6 being the single-axis flags, with None before
// them and the combined names after. Reading searches by name and accepts all ten.
constexpr std::array<std::pair<const char*, RigidbodyConstraints>, 10> kConstraintNames{{
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
}};

RigidbodyConstraints ConstraintByName(const reflect::Json& j, reflect::ReadContext& ctx) {
    if (!j.is_string()) ctx.Expected("a freeze flag name", j);
    const auto name = j.get<std::string>();
    for (const auto& [n, v] : kConstraintNames) {
        if (name == n) return v;
    }
    std::string names;
    for (const auto& [n, v] : kConstraintNames) names += (names.empty() ? "" : ", ") + std::string(n);
    // No return follows, so this function depends on Fail not coming back to it.
    ctx.Fail(fmt::format("unknown freeze flag '{}' (expected one of {})", name, names));
}
}  // namespace

namespace reflect {

// Accepts a number, a list of names or a single name. The result is assigned only once the whole
// value has been read, so a bad name late in a list doesn't leave v half filled.
void FieldCodec<RigidbodyConstraints>::Read(const Json& j, RigidbodyConstraints& v, ReadContext& ctx) {
    if (j.is_number_integer()) {
        const auto n = j.get<long long>();
        // Checked before the cast, so only combinations of the six flag bits get through.
        if (n < 0 || n > static_cast<long long>(RigidbodyConstraints::FreezeAll)) {
            ctx.Expected("freeze flags between 0 and 63", j);
        }
        v = static_cast<RigidbodyConstraints>(n);
        return;
    }
    if (j.is_array()) {
        // Starting from None makes an empty list mean no constraints, which is also what Write
        // produces for None.
        RigidbodyConstraints out = RigidbodyConstraints::None;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ContextKey key(ctx, std::to_string(i));
            out = out | ConstraintByName(j[i], ctx);
        }
        v = out;
        return;
    }
    if (j.is_string()) {
        v = ConstraintByName(j, ctx);
        return;
    }
    ctx.Expected("a list of freeze flag names", j);
}

Json FieldCodec<RigidbodyConstraints>::Write(RigidbodyConstraints v) {
    Json out = Json::array();
    // Stops before the combined names, because HasAny would match them on a single shared axis:
    // with only FreezePositionX set, FreezePosition would be listed too. FreezeAll is therefore
    // written as six names, which Read joins again.
    for (std::size_t i = 1; i <= 6; ++i) {
        if (HasAny(v, kConstraintNames[i].second)) out.push_back(kConstraintNames[i].first);
    }
    return out;
}

}  // namespace reflect

// ---------------------------------------------------------------------------
// Registration

struct PhysicsRegistration {
    // Fields are registered as pointers to the data members, so a write through the registry
    // bypasses the setters and triggers neither ShapeChanged nor SettingsChanged.
    static bool Run() {
        using reflect::Register;
        reflect::RegisterEnum<CapsuleDirection>(
            "CapsuleDirection",
            {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
        reflect::RegisterEnum<ForceMode>("ForceMode", {{"Force", ForceMode::Force},
                                                       {"Acceleration", ForceMode::Acceleration},
                                                       {"Impulse", ForceMode::Impulse},
                                                       {"VelocityChange", ForceMode::VelocityChange}});
        Register<Collider>("engine::Collider").Base<Component>().Field("isTrigger", &Collider::isTrigger_);
        Register<BoxCollider>("engine::BoxCollider")
            .Base<Collider>()
            .Field("center", &BoxCollider::center_)
            .Field("size", &BoxCollider::size_);
        Register<SphereCollider>("engine::SphereCollider")
            .Base<Collider>()
            .Field("center", &SphereCollider::center_)
            .Field("radius", &SphereCollider::radius_);
        Register<CapsuleCollider>("engine::CapsuleCollider")
            .Base<Collider>()
            .Field("center", &CapsuleCollider::center_)
            .Field("radius", &CapsuleCollider::radius_)
            .Field("height", &CapsuleCollider::height_)
            .Field("direction", &CapsuleCollider::direction_);
        Register<MeshCollider>("engine::MeshCollider")
            .Base<Collider>()
            .Field("vertices", &MeshCollider::vertices_)
            .Field("triangles", &MeshCollider::triangles_)
            .Field("keepsSurface", &MeshCollider::keepsSurface);
        // Only settings are listed. Velocities, pending moves and the force sums are running state
        // and are left out.
        Register<Rigidbody>("engine::Rigidbody")
            .Base<Component>()
            .Field("mass", &Rigidbody::mass_)
            .Field("drag", &Rigidbody::drag_)
            .Field("angularDrag", &Rigidbody::angularDrag_)
            .Field("useGravity", &Rigidbody::useGravity_)
            .Field("isKinematic", &Rigidbody::isKinematic_)
            .Field("constraints", &Rigidbody::constraints_)
            .Method("WakeUp", &Rigidbody::WakeUp);
        return true;
    }
};

namespace {
// The variable exists for its initialiser, which performs the registration during static
// initialisation; Run returns a value only so that it can be used this way.
const bool g_registered = PhysicsRegistration::Run();
}

}  // namespace engine
