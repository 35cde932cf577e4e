/*
 * Implements the tree of scene objects and their components, along with the table of layer and tag
 * names and the reflection support for references to transforms. An object owns its children and
 * components, while parent, scene, world and owner are plain back pointers. Changes to enabled or
 * active state are written to the flags first and then handed to the world, which compares them
 * with what is running and calls the hooks. Objects without a world just keep their flags, so the
 * same setters work on them without running hooks.
 */
#include "engine/scene/scene.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const {
    return owner_->GetTransform();
}
const std::string& Component::Name() const {
    return owner_->Name();
}

// The flag is stored before the world is told, because RefreshComponent decides from the current
// flags whether to enable or disable. Setting the same value again runs no hooks.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ && owner_->world_) owner_->world_->RefreshComponent(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroying_ && owner_ && owner_->world_ && !owner_->destroyed_ &&
           owner_->ActiveInHierarchy();
}

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

SceneObject::~SceneObject() {
    // Children and components go with their owner; make every Ref to them read none.
    MarkDestroyed();
}

std::unique_ptr<SceneObject> SceneObject::CreateStored(std::string name) {
    return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

std::unique_ptr<SceneObject> SceneObject::CopyStored(const SceneObject& original) {
    return World::CopyTree(original);
}

SceneObject& SceneObject::AddStoredChild(std::unique_ptr<SceneObject> child) {
    ENGINE_ASSERT(IsStored() && child->IsStored() && !child->parent_,
                  "stored children go under stored objects");
    child->parent_ = this;
    child->transform_.Invalidate();
    children_.push_back(std::move(child));
    return *children_.back();
}

void SceneObject::SetLayer(int layer) {
    ENGINE_ASSERT(layer >= 0 && layer < NameTable::kMaxLayers, "layer out of range");
    if (layer_ == layer) return;
    layer_ = layer;
    // The early return above means the version counts real changes only, so setting the same layer
    // twice raises it once.
    ++layerVersion_;
    if (watcher_) watcher_->LayerChanged(*this);
}

// An object is active when its own flag and those of its ancestors are set. The destroyed mark is
// read from this object alone.
bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!o->activeSelf_) return false;
    }
    return !destroyed_;
}

// Hooks follow the effective state, not the flag. Under an inactive parent, switching a child from
// off to on stores the flag, but was and now are both false, so nothing runs until the parent
// becomes active.
void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    const bool now = ActiveInHierarchy();
    if (!world_ || was == now) return;
    if (now) {
        world_->Activate(*this);
    } else {
        world_->Deactivate(*this);
    }
}

Scene* SceneObject::GetScene() const {
    return scene_;
}

bool SceneObject::SurvivesSceneLoads() const {
    return world_ && scene_ && scene_ == world_->survivors_;
}

// The component must be entered in the world before it is refreshed, since refreshing may join
// lists and run OnCreate and OnEnable. Those hooks can therefore have run by the time the pointer
// is returned.
Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    ENGINE_ASSERT(component && !component->owner_, "component already belongs to an object");
    ENGINE_ASSERT(!destroyed_, "AddComponent on a destroyed object");
    Component* c = component.get();
    c->owner_ = this;
    components_.push_back(std::move(component));
    if (world_) {
        world_->Enter(*c);
        world_->RefreshComponent(*c);
    }
    return c;
}

Component* SceneObject::AddComponent(const reflect::TypeInfo& type) {
    ENGINE_ASSERT(type.kind == reflect::TypeKind::Component && type.create, "not a creatable component type");
    auto object = type.create();
    auto* component = dynamic_cast<Component*>(object.get());
    ENGINE_ASSERT(component, "component type creates something else");
    // Ownership is given up only after the cast is known to have worked; the new unique_ptr on the
    // next line then becomes the single owner.
    object.release();
    return AddComponent(std::unique_ptr<Component>(component));
}

Component* SceneObject::GetComponent(const reflect::TypeInfo& type) const {
    for (const auto& c : components_) {
        // Destroyed components stay in the list until the frame ends, so they have to be skipped
        // here.
        if (!c->destroying_ && type.isInstance && type.isInstance(*c)) return c.get();
    }
    return nullptr;
}

std::string SceneObject::Path() const {
    std::string path = name_;
    for (const SceneObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
    return path;
}

// False means the visitor asked to stop and ends the whole walk. A skipped subtree returns true,
// so its siblings are still visited.
bool SceneObject::VisitDepthFirst(bool includeInactive,
                                  const std::function<bool(const SceneObject&)>& visit) const {
    if (destroyed_) return true;
    if (!includeInactive && !ActiveInHierarchy()) return true;
    if (!visit(*this)) return false;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (!children_[i]->VisitDepthFirst(includeInactive, visit)) return false;
    }
    return true;
}

NameTable::NameTable() : layers_{"Default"}, tags_{"Untagged"} {}

void NameTable::SetLayers(std::vector<std::string> names) {
    ENGINE_ASSERT(names.size() <= kMaxLayers, "at most 32 layers");
    // Layer 0 must have a name: an empty list becomes just Default, and an empty first entry is
    // replaced.
    if (names.empty() || names[0].empty()) {
        if (names.empty())
            names.push_back("Default");
        else
            names[0] = "Default";
    }
    layers_ = std::move(names);
}

void NameTable::SetTags(std::vector<std::string> names) {
    tags_ = {"Untagged"};
    for (auto& n : names) {
        if (n != "Untagged") tags_.push_back(std::move(n));
    }
}

int NameTable::LayerIndex(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i) {
        // Unnamed layers are skipped, so looking up an empty name gives -1 instead of the first
        // free slot.
        if (!layers_[i].empty() && layers_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::string NameTable::LayerName(int index) const {
    return index >= 0 && static_cast<size_t>(index) < layers_.size() ? layers_[static_cast<size_t>(index)]
                                                                     : "";
}

bool NameTable::HasTag(std::string_view tag) const {
    for (const auto& t : tags_) {
        if (t == tag) return true;
    }
    return false;
}

namespace {
const bool g_registered = [] {
    reflect::Register<Component>("engine::Component").Kind(reflect::TypeKind::Component);
    reflect::Register<SceneObject>("engine::SceneObject").Method("SetActive", &SceneObject::SetActive);
    return true;
}();
}  // namespace

}  // namespace engine

namespace engine::reflect {

// A transform reference is stored as a reference to its object, because the transform is part of
// that object.
void FieldCodec<Ref<Transform>>::Read(const Json& j, Ref<Transform>& v, ReadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    auto* o = dynamic_cast<SceneObject*>(ctx.Resolve(j, TypeOf<SceneObject>()));
    if (!o) ctx.Fail("expected a reference to a scene object");
    v = Ref<Transform>(&o->GetTransform());
}

Json FieldCodec<Ref<Transform>>::Write(const Ref<Transform>& v) {
    return v ? NameRef(&v->Owner()) : Json(nullptr);
}

void FieldCodec<Ref<Transform>>::RemapValue(Ref<Transform>& v, const Remap& r) {
    if (!v) return;
    // References to objects that were not copied are not in the remap and keep pointing at the
    // original target.
    if (auto* to = dynamic_cast<SceneObject*>(r.Find(&v->Owner()))) v = Ref<Transform>(&to->GetTransform());
}

}  // namespace engine::reflect
