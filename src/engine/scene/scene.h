// scene: scene objects, their transforms and components, scenes, and the world
// that holds them all and runs their hooks.
//
// Ownership: the World owns its scenes; a scene owns its root objects; a scene
// object owns its children and its components. Everything else holds Refs.
// Objects that belong to no world are *stored* objects: templates loaded from
// data. They never run hooks; instantiating one copies it into a scene.
//
// Hooks (virtual on Component, called by the World; see docs/ARCHITECTURE.md for
// the frame order):
//   OnCreate       once, when the component exists on an object that is active in
//                  the hierarchy (at once from AddComponent, or when the object
//                  first becomes active)
//   OnEnable       each time it becomes enabled and active in the hierarchy
//   OnFirstFrame   once, at the start of the first frame after it was enabled
//   OnPhysicsStep  every fixed step, OnFrame every frame, OnLateFrame after all OnFrames
//   OnDisable      each time it stops being enabled and active (destroy included)
//   OnDestroy      once, when its destruction takes effect
//
// Destroy is deferred to the end of the frame; DestroyImmediate takes effect at
// once. Either way, hooks run and Refs read as none when it takes effect; the
// memory is released only at the end of the frame, so a component may destroy its
// own object from inside one of its hooks.
//
// Live lists: the World keeps, per type, the list of its components of that type
// (derived types included) for code that visits them often, instead of scanning
// the tree:
//   for (Camera* c : world.Live<Camera>()) ...       enabled and active (OnEnable ran,
//                                                    OnDisable has not)
//   for (Joystick* j : world.Created<Joystick>()) ...  OnCreate ran, not destroyed
// A list is built from the world's components the first time a type is asked
// for and kept from then on as components come and go, so a visit costs one step
// per member and nothing for the rest of the scene. Members are in creation order.
// A visit follows HandlerList's rule: it sees the members present when it starts,
// each once; one that leaves during the visit is skipped; one that joins is first
// seen by the next visit. Visits may nest.
//
// Frame cost: the per-frame passes (OnPhysicsStep, OnFrame, OnLateFrame) walk
// per-hook live lists, so a component costs a pass nothing unless its type
// overrides that hook. The World learns what a type overrides the first time it
// calls one of its components: Component's own empty hook, reached only for a type
// that does not override it, takes the type off that pass for good. (The three
// are private in Component so that an override cannot call the empty one.) The
// end of the frame touches only what was destroyed.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/base/base.h"
#include "engine/base/pool.h"
#include "engine/reflect/reflect.h"

namespace engine {

class Collider;    // physics
struct Collision;  // physics
class Component;
class Scene;
class SceneObject;
class World;

namespace detail {
struct ComponentKind;
class MemberList;
}  // namespace detail

enum class Space { Self, World };

// The placement of a scene object. Part of its object, never separate from it.
class Transform {
public:
    SceneObject& Owner() const { return *owner_; }

    Vector3 LocalPosition() const { return localPosition_; }
    Quaternion LocalRotation() const { return localRotation_; }
    Vector3 LocalScale() const { return localScale_; }
    Vector3 LocalEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::FromEuler(degrees)); }

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 EulerAngles() const { return math::ToEuler(Rotation()); }
    // Product of the scales up the chain (exact without rotated, non-uniform parents).
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(math::FromEuler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    const Matrix4& LocalToWorld() const;
    Matrix4 WorldToLocal() const;
    Vector3 Forward() const { return Rotation() * math::Forward; }
    Vector3 Right() const { return Rotation() * math::Right; }
    Vector3 Up() const { return Rotation() * math::Up; }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(Rotation()) * world; }

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = math::Up);

    // Counts every change of this transform's world placement (its own or a
    // parent's), so caches can tell when to refresh.
    std::uint64_t Version() const;

    Transform* Parent() const;
    // Moves under `parent` (nullptr: to the root of the object's scene). With
    // keepWorld the world placement is kept; otherwise the local one.
    void SetParent(Transform* parent, bool keepWorld = true);
    size_t ChildCount() const;
    Transform& Child(size_t index) const;
    std::vector<Transform*> Children() const;
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    bool IsChildOf(const Transform& ancestor) const;
    // A descendant by "Child/Grandchild" path, or nullptr.
    Transform* Find(std::string_view path) const;

private:
    friend class SceneObject;
    friend class World;
    explicit Transform(SceneObject* owner) : owner_(owner) {}
    void Invalidate();

    SceneObject* owner_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4 world_{1.0f};
    mutable bool worldDirty_ = true;
    std::uint64_t version_ = 0;
};

// A Ref<Transform> reads as none once its object is destroyed.
template <>
struct AnchorOf<Transform> {
    static const std::shared_ptr<detail::Anchor>& Get(const Transform& t);
};

// Behaviour attached to a scene object.
class Component : public Object, public pool::Pooled {
public:
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contact reports from physics, delivered after each physics step.
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}

private:
    friend class SceneObject;
    friend class World;
    friend struct ContactHooks;

    // The per-frame hooks; override them at any access. Reaching one of these
    // tells the World that the type does not override it (see the top of the file).
    virtual void OnPhysicsStep();
    virtual void OnFrame();
    virtual void OnLateFrame();

    SceneObject* owner_ = nullptr;
    // What the World knows of this component's type; set when it joins a world
    // (and cached on stored originals, which copies take it from).
    mutable detail::ComponentKind* kind_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;     // OnCreate ran
    bool live_ = false;        // between OnEnable and OnDisable
    bool started_ = false;     // OnFirstFrame ran
    bool destroying_ = false;  // destruction has taken effect (or is under way)
    bool pendingStart_ = false;
    std::uint8_t passes_ = 0;  // bits of World::Hook: the per-frame passes it is listed in
};

// Lets the physics module deliver contact reports.
struct ContactHooks {
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    static void CollisionEnter(Component& c, const Collision& collision) { c.OnCollisionEnter(collision); }
};

// Told of what a cache of a scene object must pick up, so that it need not look
// at every object every frame: the object's world placement (its own transform's
// or an ancestor's) the first time it changes after the placement was last read
// (Transform::LocalToWorld, Position and what uses them), and its layer. A
// watcher that reads the placement whenever it is told is told of every change.
// The calls come from inside the setters: record, do not change the scene.
class ObjectWatcher {
public:
    virtual void PlacementChanged(SceneObject& object) = 0;
    virtual void LayerChanged(SceneObject& object) = 0;

protected:
    ~ObjectWatcher() = default;
};

// An entity in a scene (or, when stored, in a template).
class SceneObject final : public Object, public pool::Pooled {
public:
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);
    // Counts layer changes, so physics can pick them up at its next step.
    std::uint64_t LayerVersion() const { return layerVersion_; }
    // One watcher per object (nullptr: none), never copied with the object; the
    // physics world watches the objects that carry its components.
    ObjectWatcher* Watcher() const { return watcher_; }
    void SetWatcher(ObjectWatcher* watcher) { watcher_ = watcher; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    // Grows each time the object leaves the active hierarchy (timed routines of its
    // components stop then).
    std::uint64_t DeactivationCount() const { return deactivations_; }

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    // The world this object lives in, or nullptr for a stored object.
    World* GetWorld() const { return world_; }
    Scene* GetScene() const;
    // True for objects that belong to no world (templates).
    bool IsStored() const { return world_ == nullptr; }
    bool IsDestroyed() const { return destroyed_; }
    bool SurvivesSceneLoads() const;

    // Adds a component. On an object active in the hierarchy its OnCreate and
    // OnEnable run before this returns.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T(std::forward<Args>(args)...))));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    Component* AddComponent(const reflect::TypeInfo& type);

    std::span<const std::unique_ptr<Component>> Components() const { return components_; }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (c->destroying_) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
        return out;
    }
    Component* GetComponent(const reflect::TypeInfo& type) const;
    // This object first, then its descendants depth first. Inactive objects are
    // skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitDepthFirst(includeInactive, [&](const SceneObject& o) {
            found = o.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitDepthFirst(includeInactive, [&](const SceneObject& o) {
            for (T* t : o.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

    // Path from the root of its tree ("Root/Child/Leaf").
    std::string Path() const;
    SceneObject* Parent() const { return parent_; }
    std::span<const std::unique_ptr<SceneObject>> Children() const { return children_; }
    // Visits this object and its descendants; the visitor returns false to stop.
    bool VisitDepthFirst(bool includeInactive, const std::function<bool(const SceneObject&)>& visit) const;

    // A stored object (for templates). It belongs to no world and runs no hooks.
    static std::unique_ptr<SceneObject> CreateStored(std::string name);
    // A stored copy of any object, with references inside the tree remapped.
    static std::unique_ptr<SceneObject> CopyStored(const SceneObject& original);
    // Adds a stored child to a stored object.
    SceneObject& AddStoredChild(std::unique_ptr<SceneObject> child);

private:
    friend class Transform;
    friend class World;
    friend class Scene;
    friend class Component;
    explicit SceneObject(std::string name);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    std::uint64_t layerVersion_ = 0;
    ObjectWatcher* watcher_ = nullptr;
    bool activeSelf_ = true;
    bool destroyed_ = false;
    bool sweepQueued_ = false;  // has destroyed components to release at the frame's end
    std::uint64_t deactivations_ = 0;
    Transform transform_{this};
    World* world_ = nullptr;
    Scene* scene_ = nullptr;  // for roots and descendants alike
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

namespace detail {

// What a World knows of one component type (one per most-derived type, shared by
// every world): which per-frame hooks it lacks and which live lists it belongs to.
struct ComponentKind {
    std::uint8_t lacks = 0;           // bits of World::Hook the type does not override
    std::vector<std::int8_t> isList;  // by list key: -1 not yet known, 0 no, 1 yes
    // The keys of the lists the type belongs on, by scope, among the first
    // `keysSeen` keys: joining and leaving visit these, not every key in use.
    std::vector<std::size_t> memberOf[2];
    std::size_t keysSeen = 0;
    const reflect::TypeInfo* type = nullptr;  // its registered type, once a copy looked it up
};

// One of a world's lists of components, in creation order (object ids). Members
// that leave become holes, dropped when no visit is under way; members that join
// during a visit wait in `joining_` until the outermost visit ends.
class MemberList {
public:
    void Join(Component& c);
    // Nothing happens for a component that is not a member.
    void Leave(const Component& c);
    bool Contains(const Component& c) const;
    // Members now, those waiting to join included.
    size_t Size() const { return size_; }

    void BeginVisit() { ++visits_; }
    void EndVisit();
    // The slots a visit walks (holes are nullptr); they stay put while a visit is under way.
    size_t SlotCount() const { return slots_.size(); }
    Component* Slot(size_t i) const { return slots_[i].c; }

private:
    struct Entry {
        ObjectId id;
        Component* c;  // nullptr: a hole
    };
    std::vector<Entry>::iterator Find(ObjectId id);
    void Settle();

    std::vector<Entry> slots_;
    std::vector<Component*> joining_;
    size_t size_ = 0;
    size_t holes_ = 0;
    int visits_ = 0;
};

}  // namespace detail

// A visit of one live list (World::Live, World::Created): iterate it with a
// range-for. It holds the visit open while it lives, so keep it only for the loop.
template <class T>
class LiveView {
public:
    explicit LiveView(detail::MemberList& list) : list_(list) { list_.BeginVisit(); }
    ~LiveView() { list_.EndVisit(); }
    LiveView(const LiveView&) = delete;
    LiveView& operator=(const LiveView&) = delete;

    class Iterator {
    public:
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        Iterator(const detail::MemberList* list, size_t i, size_t end) : list_(list), i_(i), end_(end) { Skip(); }
        T* operator*() const { return static_cast<T*>(list_->Slot(i_)); }
        Iterator& operator++() {
            ++i_;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return i_ == other.i_; }

    private:
        void Skip() {
            while (i_ < end_ && !list_->Slot(i_)) ++i_;
        }
        const detail::MemberList* list_;
        size_t i_, end_;
    };

    Iterator begin() const { return Iterator(&list_, 0, end_); }
    Iterator end() const { return Iterator(&list_, end_, end_); }
    // Members now (those that joined during this visit included).
    size_t Size() const { return list_.Size(); }
    bool Empty() const { return list_.Size() == 0; }
    // The first member this visit would see, or nullptr.
    T* First() const { return begin() == end() ? nullptr : *begin(); }
    std::vector<T*> ToVector() const {
        std::vector<T*> out;
        out.reserve(list_.Size());
        for (T* t : *this) out.push_back(t);
        return out;
    }

private:
    detail::MemberList& list_;
    const size_t end_ = list_.SlotCount();
};

// A loaded scene: a name, its place in the build list, and its root objects.
class Scene {
public:
    const std::string& Name() const { return name_; }
    // Index in the build list, or -1 for scenes made at run time.
    int BuildIndex() const { return buildIndex_; }
    std::span<const std::unique_ptr<SceneObject>> Roots() const { return roots_; }
    bool IsLoaded() const { return loaded_; }

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

    std::string name_;
    int buildIndex_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// A scene load in progress. Progress grows each frame to 1; `done` is set in the
// frame the new scene replaces the old, after the scene-loaded notification.
class SceneLoad {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool Failed() const { return failed_; }
    // Why the scene source could not fill the scene; empty unless Failed().
    const std::string& Error() const { return error_; }
    int BuildIndex() const { return buildIndex_; }
    // Runs once when the load completes (or fails); at once if it already has.
    void OnCompleted(std::function<void(SceneLoad&)> fn) {
        if (done_) {
            fn(*this);
        } else {
            completed_.Add(std::move(fn));
        }
    }

private:
    friend class World;
    int buildIndex_ = -1;
    int framesLeft_ = 0;
    int framesTotal_ = 1;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool async_ = false;
    std::string error_;
    HandlerList<std::function<void(SceneLoad&)>> completed_;
};

// Fills a new scene from the build list. The assets module provides it.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual int SceneCount() const = 0;
    virtual std::string SceneName(int buildIndex) const = 0;
    // Builds the scene's objects into `scene` (through World::Instantiate and
    // CreateObject), or says why it cannot. The source reports a failure itself
    // (the assets log it as a data error); the world keeps it on the SceneLoad.
    virtual Result<void> Populate(World& world, Scene& scene, int buildIndex) = 0;
};

// Names of tags and physics layers. Layer 0 is "Default"; tag "Untagged" always exists.
class NameTable {
public:
    NameTable();
    void SetLayers(std::vector<std::string> names);
    void SetTags(std::vector<std::string> names);
    // -1 when unknown.
    int LayerIndex(std::string_view name) const;
    std::string LayerName(int index) const;
    bool HasTag(std::string_view tag) const;
    const std::vector<std::string>& Layers() const { return layers_; }
    const std::vector<std::string>& Tags() const { return tags_; }
    static constexpr int kMaxLayers = 32;

private:
    std::vector<std::string> layers_;
    std::vector<std::string> tags_;
};

// Holds the scenes and runs the hooks of everything in them.
// World::Current() is the world game code talks to.
class World : public Installed<World> {
public:
    World();
    ~World();

    NameTable& Names() { return names_; }

    // -- Scenes
    Scene& CreateScene(std::string name, int buildIndex = -1);
    Scene& ActiveScene();
    void SetActiveScene(Scene& scene);
    // Loaded scenes in load order, the survivors' scene (once used) last.
    std::vector<Scene*> LoadedScenes() const;
    void SetSceneSource(SceneSource* source) { source_ = source; }
    SceneSource* GetSceneSource() const { return source_; }
    // Replaces every loaded scene (but the survivors) with build scene `index`,
    // at the end of the current frame (at once when no frame is running).
    // Returns nullptr (and logs) for an index outside the build list.
    std::shared_ptr<SceneLoad> LoadScene(int buildIndex);
    // Same, spread over `frames` frames (at least 1) with progress reports.
    std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex, int frames = 3);
    // Called after a scene has been loaded by LoadScene or LoadSceneAsync
    // (HandlerList's rule when listeners change during the call).
    HandlerId AddSceneLoadedListener(std::function<void(Scene&)> fn);
    void RemoveSceneLoadedListener(HandlerId id);
    // Marks a root object (or the root of its tree) to survive scene loads.
    void DontDestroyOnLoad(SceneObject& object);

    // -- Objects
    SceneObject& CreateObject(std::string name, Scene* scene = nullptr);
    // Copies a stored or live object with its children, components and field
    // values; references that pointed inside the copied tree point inside the copy.
    // With a parent, the copy's local placement is the original's local placement.
    SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);
    // Copies several roots into the active scene; all copies exist before the
    // first hook of any of them runs (as when a scene is loaded).
    std::vector<SceneObject*> InstantiateAll(std::span<const std::unique_ptr<SceneObject>> originals);
    // Deferred to the end of the frame. A component or a whole scene object.
    void Destroy(Object& target);
    void Destroy(Object& target, float delaySeconds);
    void DestroyImmediate(Object& target);

    // First component of type T in any loaded scene (in load order, roots depth first).
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (Scene* s : LoadedScenes()) {
            for (const auto& r : s->Roots()) {
                if (r->destroyed_) continue;
                if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Scene* s : LoadedScenes()) {
            for (const auto& r : s->Roots()) {
                if (r->destroyed_) continue;
                for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
            }
        }
        return out;
    }
    SceneObject* FindObject(std::string_view path) const;

    // -- Frame stages, in the order the loop calls them
    void BeginFrame(std::uint64_t frame);
    void RunFirstFrames();
    void RunPhysicsStepHooks();
    void RunFrameHooks();
    void RunLateFrameHooks();
    // Ends the frame: timed destroys that are due, deferred destroys, pending scene
    // loads; releases destroyed objects.
    void EndFrame(float scaledDeltaTime);
    bool InFrame() const { return inFrame_; }
    std::uint64_t Frame() const { return frame_; }

    // Every component of this world that is not destroyed (enabled or not), in
    // creation order. A copy, for tests and tools; per-frame code uses Live.
    std::vector<Component*> AllComponents() const;

    // How many components the physics-step, frame and late-frame passes visit.
    // For tests and tools.
    std::array<std::size_t, 3> PassSizes() const {
        return {hooks_[0].Size(), hooks_[1].Size(), hooks_[2].Size()};
    }

    // -- Live lists (see the top of this file)
    // This world's enabled and active components that are a T.
    template <class T>
    LiveView<T> Live() const {
        return LiveView<T>(List(typeid(T), &IsA<T>, Scope::Live));
    }
    // This world's components that are a T whose OnCreate ran and that are not destroyed.
    template <class T>
    LiveView<T> Created() const {
        return LiveView<T>(List(typeid(T), &IsA<T>, Scope::Created));
    }

    // Checks the tree invariants; returns the first problem found, or empty.
    std::string Validate() const;

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;

    // Per-frame passes, as bits of ComponentKind::lacks.
    enum Hook : std::uint8_t { kPhysicsStep = 1, kFrame = 2, kLateFrame = 4 };
    static constexpr int kHooks = 3;
    enum class Scope : std::uint8_t { Live, Created };
    using IsAFn = bool (*)(const Component&);
    struct Types;  // the process-wide table of component kinds and list keys
    template <class T>
    static bool IsA(const Component& c) {
        static_assert(std::is_base_of_v<Component, T>, "live lists hold components");
        return dynamic_cast<const T*>(&c) != nullptr;
    }
    // The list of `type` in `scope`, built from this world's components on first use.
    detail::MemberList& List(const std::type_info& type, IsAFn isA, Scope scope) const;
    static detail::ComponentKind& KindOf(const Component& c);
    // Whether c's type belongs on the list of `key`.
    static bool IsOnList(const Component& c, std::size_t key);
    // Joins c to the world (and its lists), when it is added to an object of this world.
    void Enter(Component& c);
    // Moves c onto or off every list of `scope` it belongs to.
    void JoinLists(Component& c, Scope scope);
    void LeaveLists(Component& c, Scope scope);
    void GoLive(Component& c);
    void GoDormant(Component& c);
    // Reached from Component's empty per-frame hook: c's type lacks `hook`.
    void Lacks(Component& c, Hook hook);
    void Sweep(SceneObject& object);

    void Attach(SceneObject& object, World* world, Scene* scene);
    void Activate(SceneObject& object);
    void Deactivate(SceneObject& object);
    void RefreshComponent(Component& c);
    void CreateAndEnable(Component& c);
    void Kill(SceneObject& object);
    void Kill(Component& c);
    void MoveToGraveyard(SceneObject& object);
    void PerformSceneLoad(SceneLoad& load);
    void StepSceneLoads();
    void DispatchHook(int hook, void (*call)(Component&));
    Scene& SurvivorScene();
    static std::unique_ptr<SceneObject> CloneTree(
        const SceneObject& original, reflect::Remap& remap,
        std::vector<std::pair<Component*, const Component*>>& copies);
    static std::unique_ptr<SceneObject> CopyTree(const SceneObject& original);
    // Puts a copy under `parent` (or at the root of the active scene), before its hooks run.
    SceneObject& Place(std::unique_ptr<SceneObject> copy, Transform* parent);

    NameTable names_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* survivors_ = nullptr;
    SceneSource* source_ = nullptr;
    // Every component not destroyed; the per-hook lists; the per-type lists by key
    // (nullptr for types never asked for) and the keys in use by scope.
    mutable detail::MemberList all_;
    mutable detail::MemberList hooks_[kHooks];
    mutable std::vector<std::unique_ptr<detail::MemberList>> lists_;
    mutable std::vector<std::size_t> keys_[2];
    // Objects that lost components this frame, swept at its end.
    std::vector<SceneObject*> sweep_;
    std::vector<SceneObject*> killScratch_;  // Kill's list of a subtree, kept for its memory
    std::vector<Ref<Component>> pendingFirstFrame_;  // may be destroyed before their turn
    std::vector<Object*> pendingDestroy_;
    struct Timed {
        Ref<Object> target;
        float remaining;
    };
    std::vector<Timed> timedDestroy_;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<std::unique_ptr<Scene>> sceneGraveyard_;
    std::vector<std::shared_ptr<SceneLoad>> loads_;
    HandlerList<std::function<void(Scene&)>> sceneLoaded_;
    std::uint64_t frame_ = 0;
    bool inFrame_ = false;
};

// ===========================================================================
// Response lists: calls of published methods bound in data (a button's click,
// an event listener's response).
//
//   "onClick": [ { "target": "Panels/Settings", "method": "SettingsPanel.Display" },
//                { "target": "Panels/Tutorial", "method": "SetActive", "argument": false } ]
//
// "target" is a path to an object of the same file; "method" is a published
// method "Component.Method" of a component on it, or a method of the scene
// object itself ("SetActive"). A method that takes the list's payload type gets
// the payload; a fixed "argument" overrides it; a parameterless one is called
// without. An unknown object, component or method, or an argument of the wrong
// kind, fails the load. Listeners added from code run after the bound calls and
// are not copied when the object is cloned.

struct ResponseCall {
    Ref<Object> target;  // a component or a scene object
    const reflect::MethodInfo* method = nullptr;
    std::string methodName;  // as written in data
    std::optional<reflect::Arg> argument;
};

class ResponseListBase {
public:
    ResponseListBase() = default;
    // Copies carry the bound calls only.
    ResponseListBase(const ResponseListBase& other) : calls(other.calls) {}
    ResponseListBase& operator=(const ResponseListBase& other) {
        calls = other.calls;
        return *this;
    }

    std::vector<ResponseCall> calls;

    void RemoveListener(HandlerId id) { listeners_.Remove(id); }
    void RemoveAllListeners() { listeners_.Clear(); }
    // Bound calls plus listeners.
    size_t Count() const { return calls.size() + listeners_.Size(); }

protected:
    using Listener = std::function<void(const reflect::Arg&)>;
    HandlerId Add(Listener fn) { return listeners_.Add(std::move(fn)); }
    void InvokeWith(const reflect::Arg& payload, reflect::ParamKind kind) const;

private:
    // Mutable: invoking is const for the owner, but the list marks its calls.
    mutable HandlerList<Listener> listeners_;
};

namespace detail {
template <class T>
constexpr reflect::ParamKind PayloadKind() {
    if constexpr (std::is_void_v<T>)
        return reflect::ParamKind::None;
    else if constexpr (std::is_same_v<T, int>)
        return reflect::ParamKind::Int;
    else if constexpr (std::is_same_v<T, float>)
        return reflect::ParamKind::Float;
    else if constexpr (std::is_same_v<T, bool>)
        return reflect::ParamKind::Bool;
    else {
        static_assert(std::is_same_v<T, std::string>, "payloads are void, int, float, bool or std::string");
        return reflect::ParamKind::String;
    }
}
}  // namespace detail

template <class T = void>
class ResponseList : public ResponseListBase {
public:
    static constexpr reflect::ParamKind kPayload = detail::PayloadKind<T>();
    void Invoke(const T& value) const { InvokeWith(value, kPayload); }
    // Returns an id for RemoveListener.
    HandlerId AddListener(std::function<void(const T&)> fn) {
        return Add([fn = std::move(fn)](const reflect::Arg& a) { fn(std::get<T>(a)); });
    }
};

template <>
class ResponseList<void> : public ResponseListBase {
public:
    static constexpr reflect::ParamKind kPayload = reflect::ParamKind::None;
    void Invoke() const { InvokeWith({}, kPayload); }
    HandlerId AddListener(std::function<void()> fn) {
        return Add([fn = std::move(fn)](const reflect::Arg&) { fn(); });
    }
};

namespace detail {
// The fixed "argument" of a call to a method taking `wanted`, read under the key "argument".
reflect::Arg ReadArgument(const reflect::Json& j, reflect::ParamKind wanted, reflect::ReadContext& ctx);
void ReadCalls(const reflect::Json& j, std::vector<ResponseCall>& calls, reflect::ParamKind payload,
               reflect::ReadContext& ctx);
reflect::Json WriteCalls(const std::vector<ResponseCall>& calls);
void RemapCalls(std::vector<ResponseCall>& calls, const reflect::Remap& remap);
}  // namespace detail

}  // namespace engine

// References to scene objects, components and transforms inside data files.
namespace engine::reflect {
template <>
struct FieldCodec<Ref<Transform>> {
    static std::string Name() { return "reference to Transform"; }
    static void Read(const Json& j, Ref<Transform>& v, ReadContext& ctx);
    static Json Write(const Ref<Transform>& v);
    static void RemapValue(Ref<Transform>& v, const Remap& r);
};

template <class R>
struct FieldCodec<R, std::enable_if_t<std::is_base_of_v<ResponseListBase, R>>> {
    static std::string Name() { return "response list"; }
    static void Read(const Json& j, R& v, ReadContext& ctx) {
        engine::detail::ReadCalls(j, v.calls, R::kPayload, ctx);
    }
    static Json Write(const R& v) { return engine::detail::WriteCalls(v.calls); }
    static void RemapValue(R& v, const Remap& r) { engine::detail::RemapCalls(v.calls, r); }
};
}  // namespace engine::reflect
