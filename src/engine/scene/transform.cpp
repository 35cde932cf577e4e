/*
 * Computes object placement from local position, rotation and scale, and edits the hierarchy those
 * values depend on. Setters change local values and call Invalidate, which marks the cached world
 * matrices of the subtree dirty; LocalToWorld rebuilds them on demand, parents first. World-space
 * setters convert into the parent's space and then go through the local setters. SetParent moves
 * ownership between lists, can preserve world placement, and reports a change of active state to
 * the world last.
 */
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/scene.h"

namespace engine {

namespace {
// Shared by all transforms, so a later change anywhere gets a larger number than an earlier one
// and versions can be compared across objects.
std::uint64_t g_transformChanges = 0;
}

const std::shared_ptr<detail::Anchor>& AnchorOf<Transform>::Get(const Transform& t) {
    return t.Owner().Anchor();
}

void Transform::Invalidate() {
    // The version is stamped before the early return, so a change to an already dirty transform is
    // still noticed through Version.
    version_ = ++g_transformChanges;
    if (worldDirty_) return;  // descendants of a dirty transform are dirty already
    worldDirty_ = true;
    if (owner_->watcher_) owner_->watcher_->PlacementChanged(*owner_);
    for (auto& c : owner_->children_) c->transform_.Invalidate();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Invalidate();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalized so that repeated rotation does not build up rounding error and bring scale into
    // the matrix.
    localRotation_ = glm::normalize(q);
    Invalidate();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Invalidate();
}

const Matrix4& Transform::LocalToWorld() const {
    if (worldDirty_) {
        // Applied right to left: a local point is scaled, then rotated, then moved.
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1.0f), localScale_);
        // Asking the parent first cleans the ancestors before this transform. That keeps the rule
        // Invalidate relies on: below a dirty transform there is no clean one.
        world_ = owner_->parent_ ? owner_->parent_->transform_.LocalToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Matrix4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vector3 Transform::Position() const {
    return Vector3(LocalToWorld()[3]);
}

Quaternion Transform::Rotation() const {
    return owner_->parent_ ? owner_->parent_->transform_.Rotation() * localRotation_ : localRotation_;
}

// Multiplies scales axis by axis and ignores rotations between levels, so it is only an
// approximation when a rotated child sits under an unevenly scaled parent.
Vector3 Transform::LossyScale() const {
    return owner_->parent_ ? owner_->parent_->transform_.LossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vector3& p) {
    if (owner_->parent_) {
        SetLocalPosition(Vector3(owner_->parent_->transform_.WorldToLocal() * Vector4(p, 1.0f)));
    } else {
        SetLocalPosition(p);
    }
}

void Transform::SetRotation(const Quaternion& q) {
    if (owner_->parent_) {
        SetLocalRotation(glm::inverse(owner_->parent_->transform_.Rotation()) * q);
    } else {
        SetLocalRotation(q);
    }
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorld() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocal() * Vector4(world, 1.0f));
}

// In Self space the delta is turned by the world rotation but not scaled, so a length of 2 moves
// the object 2 world units even when its scale is 3.
void Transform::Translate(const Vector3& delta, Space space) {
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    const Quaternion r = math::FromEuler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the other branch multiplies
        // on the left of the world rotation, which turns about the world axes.
        SetLocalRotation(localRotation_ * r);
    } else {
        SetRotation(r * Rotation());
    }
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    const Vector3 dir = worldTarget - Position();
    // A target at almost the same position gives no usable direction, so the rotation is left as
    // it is.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}

// Takes the highest version along the parent chain, because Invalidate does not restamp
// descendants that were already dirty. If the parent is at 7 and the child still at 5, the child
// reports 7.
std::uint64_t Transform::Version() const {
    std::uint64_t v = version_;
    for (SceneObject* p = owner_->parent_; p; p = p->parent_) v = std::max(v, p->transform_.version_);
    return v;
}

Transform* Transform::Parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

size_t Transform::ChildCount() const {
    return owner_->children_.size();
}

Transform& Transform::Child(size_t index) const {
    ENGINE_ASSERT(index < owner_->children_.size(), "child index out of range");
    return owner_->children_[index]->transform_;
}

std::vector<Transform*> Transform::Children() const {
    std::vector<Transform*> out;
    out.reserve(owner_->children_.size());
    for (auto& c : owner_->children_) out.push_back(&c->transform_);
    return out;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const SceneObject* o = owner_; o; o = o->parent_) {
        if (&o->transform_ == &ancestor) return true;
    }
    return false;
}

// Walks one name per step: for "arm/hand" it finds the child arm, then hand below it. It commits
// to the first living child with a matching name and does not go back to try a later one of the
// same name. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* at = owner_;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (auto& c : at->children_) {
            if (!c->destroyed_ && c->name_ == name) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(&at->transform_);
}

size_t Transform::SiblingIndex() const {
    // With neither parent nor scene there are no siblings; the object's own child list stands in,
    // does not contain it, and the result is 0.
    const auto& list = owner_->parent_  ? owner_->parent_->children_
                       : owner_->scene_ ? owner_->scene_->roots_
                                        : owner_->children_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == owner_) return i;
    }
    return 0;
}

void Transform::SetSiblingIndex(size_t index) {
    auto* list = owner_->parent_  ? &owner_->parent_->children_
                 : owner_->scene_ ? &owner_->scene_->roots_
                                  : nullptr;
    if (!list) return;
    const size_t from = SiblingIndex();
    // The index is the final position, after removal. With A, B, C, moving A to 2 gives B, C, A,
    // and an index of 9 is cut to 2 first.
    index = std::min(index, list->size() - 1);
    auto item = std::move((*list)[from]);
    list->erase(list->begin() + static_cast<std::ptrdiff_t>(from));
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    SceneObject& self = *owner_;
    SceneObject* newParent = parent ? &parent->Owner() : nullptr;
    if (newParent == self.parent_) return;
    // IsChildOf also counts the transform itself, so this refuses an object as its own parent as
    // well as a cycle through a descendant.
    if (newParent && parent->IsChildOf(*this)) {
        log::Error("scene", "cannot move '{}' under its own descendant '{}'", self.Path(), newParent->Path());
        return;
    }
    ENGINE_ASSERT(!newParent || newParent->world_ == self.world_, "cannot parent across worlds");
    ENGINE_ASSERT(newParent || self.scene_ || self.parent_ == nullptr, "a stored object has no scene root");

    // World placement and active state must be read while the old parent is still linked;
    // afterwards they would be worked out through the new one.
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();
    const bool wasActive = self.ActiveInHierarchy();

    // Take the object out of its current owner.
    auto& from = self.parent_ ? self.parent_->children_ : self.scene_->roots_;
    std::unique_ptr<SceneObject> owned;
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (it->get() == &self) {
            owned = std::move(*it);
            from.erase(it);
            break;
        }
    }
    ENGINE_ASSERT(owned, "object not found under its parent");

    Scene* scene = newParent ? newParent->scene_ : self.scene_;
    if (newParent) {
        newParent->children_.push_back(std::move(owned));
    } else {
        scene->roots_.push_back(std::move(owned));
    }
    self.parent_ = newParent;
    if (scene != self.scene_) {
        self.VisitDepthFirst(true, [&](const SceneObject& o) {
            const_cast<SceneObject&>(o).scene_ = scene;
            return true;
        });
    }
    worldDirty_ = false;  // force Invalidate to walk the subtree
    if (keepWorld) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 parentScale = newParent ? newParent->transform_.LossyScale() : Vector3(1.0f);
        // Divides by the parent's scale while keeping its sign. World scale 2 under parent scale
        // -4 gives 2 / 4 * -1 = -0.5, and -0.5 * -4 is 2 again. On an axis where the parent's
        // scale is 0 the result is 0 instead of a division by zero.
        SetLocalScale(worldScale / glm::max(glm::abs(parentScale), Vector3(1e-12f)) * glm::sign(parentScale));
    }
    Invalidate();

    // Hooks run last, when ownership, scene pointers and placement agree, so they may query or
    // change the hierarchy.
    if (self.world_) {
        const bool nowActive = self.ActiveInHierarchy();
        if (wasActive && !nowActive) self.world_->Deactivate(self);
        if (!wasActive && nowActive) self.world_->Activate(self);
    }
}

}  // namespace engine
