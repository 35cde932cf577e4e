/*
 * Runs the life of scenes, objects and components: loading, creation, copying, activation, frame
 * stages and destruction. New or copied objects are attached to a scene first and then activated,
 * which drives components through OnCreate, OnEnable and, in a later pass, OnFirstFrame.
 * Destruction runs the hooks at once but parks the memory in graveyards that EndFrame empties, so
 * pointers held by running loops stay valid. A frame is opened by BeginFrame and closed by
 * EndFrame, which handles queued destroys, then scene loads, then the release of memory. Validate
 * checks the tree against the component lists.
 */
#include <algorithm>

#include "engine/scene/scene.h"

namespace engine {

World::World() = default;

World::~World() {
    // Tear down without hooks: the world is going away with everything in it.
    for (auto& s : scenes_) s->roots_.clear();
    scenes_.clear();
    graveyard_.clear();
    componentGraveyard_.clear();
}

// ---------------------------------------------------------------------------
// Scenes

Scene& World::CreateScene(std::string name, int buildIndex) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name), buildIndex)));
    Scene& s = *scenes_.back();
    if (!active_) active_ = &s;
    return s;
}

Scene& World::ActiveScene() {
    if (!active_) CreateScene("Untitled");
    return *active_;
}

void World::SetActiveScene(Scene& scene) {
    active_ = &scene;
}

// Created on first use. Creating it must not take the active role from another scene, so the
// active scene is noted before and restored after; with none active, the survivor scene takes the
// role itself.
Scene& World::SurvivorScene() {
    if (!survivors_) {
        Scene* keep = active_;
        survivors_ = &CreateScene("DontDestroyOnLoad");
        active_ = keep ? keep : survivors_;
    }
    return *survivors_;
}

// The survivor scene is put last whatever its creation order, so FindObject searches the ordinary
// scenes before it.
std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_) {
        if (s.get() != survivors_) out.push_back(s.get());
    }
    if (survivors_) out.push_back(survivors_);
    return out;
}

// Survival belongs to whole trees, because a child is owned by its parent and cannot stay behind
// alone. Only the owning list and the scene pointers change; no hooks run and placement is
// untouched.
void World::DontDestroyOnLoad(SceneObject& object) {
    ENGINE_ASSERT(object.world_ == this, "object is not in this world");
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root != &object) {
        log::Warning("scene", "'{}' is not a root object; its root '{}' survives scene loads instead",
                     object.Path(), root->Name());
    }
    Scene& keep = SurvivorScene();
    if (root->scene_ == &keep) return;
    auto& roots = root->scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == root; });
    ENGINE_ASSERT(it != roots.end(), "root not found in its scene");
    keep.roots_.push_back(std::move(*it));
    roots.erase(it);
    root->VisitDepthFirst(true, [&](const SceneObject& o) {
        const_cast<SceneObject&>(o).scene_ = &keep;
        return true;
    });
}

// During a frame the load is queued for EndFrame, so scenes do not vanish under running hooks.
// Outside a frame it is performed at once, and the returned load is already done.
std::shared_ptr<SceneLoad> World::LoadScene(int buildIndex) {
    if (!source_ || buildIndex < 0 || buildIndex >= source_->SceneCount()) {
        log::Error("scene", "no scene with build index {} (the build list has {})", buildIndex,
                   source_ ? source_->SceneCount() : 0);
        return nullptr;
    }
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex_ = buildIndex;
    if (inFrame_) {
        loads_.push_back(load);
    } else {
        PerformSceneLoad(*load);
    }
    return load;
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(int buildIndex, int frames) {
    // A bad index is passed to LoadScene just for its error message and null result.
    if (!source_ || buildIndex < 0 || buildIndex >= source_->SceneCount()) return LoadScene(buildIndex);
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex_ = buildIndex;
    load->async_ = true;
    // At least one frame is counted, so 0 or a negative number behaves like 1, and the progress
    // division never divides by zero.
    load->framesTotal_ = load->framesLeft_ = std::max(1, frames);
    loads_.push_back(load);
    return load;
}

HandlerId World::AddSceneLoadedListener(std::function<void(Scene&)> fn) {
    return sceneLoaded_.Add(std::move(fn));
}

void World::RemoveSceneLoadedListener(HandlerId id) {
    sceneLoaded_.Remove(id);
}

// Kills the old scenes with their hooks, creates the new scene, fills it, then tells the
// listeners. The old trees are gone from their scenes before the new one is populated.
void World::PerformSceneLoad(SceneLoad& load) {
    // Unload every scene but the survivors'.
    for (auto it = scenes_.begin(); it != scenes_.end();) {
        Scene* s = it->get();
        if (s == survivors_) {
            ++it;
            continue;
        }
        // Killing a root moves it out of roots_: walk a copy, or every other
        // root would be skipped and freed with the scene without its hooks
        // (and left on the live lists).
        std::vector<SceneObject*> roots;
        roots.reserve(s->roots_.size());
        for (const auto& root : s->roots_) roots.push_back(root.get());
        for (SceneObject* root : roots) {
            if (!root->destroyed_) Kill(*root);
        }
        s->loaded_ = false;
        // The scene object itself is kept until the end of a frame, because code on the way there
        // may still hold a pointer to it.
        sceneGraveyard_.push_back(std::move(*it));
        it = scenes_.erase(it);
    }
    active_ = nullptr;
    Scene& scene = CreateScene(source_->SceneName(load.buildIndex_), load.buildIndex_);
    active_ = &scene;
    if (auto populated = source_->Populate(*this, scene, load.buildIndex_); !populated) {
        // A failed load still counts as done and both sets of listeners are called, so listeners
        // have to look at the failure state and not take completion for success.
        load.failed_ = true;
        load.error_ = populated.Error();
    }
    load.done_ = true;
    load.progress_ = 1.0f;
    log::Info("scene", "loaded scene '{}' (build index {})", scene.Name(), scene.BuildIndex());
    // The scene is announced before the load reports completion.
    sceneLoaded_.ForEach([&](const std::function<void(Scene&)>& fn) { fn(scene); });
    load.completed_.ForEach([&](const std::function<void(SceneLoad&)>& fn) { fn(load); });
    // Each load completes once, so its listeners are dropped together with whatever they captured.
    load.completed_.Clear();
}

void World::StepSceneLoads() {
    // At most one load completes per frame; later ones wait their turn.
    auto loads = loads_;
    bool performed = false;
    for (auto& load : loads) {
        // A load over 3 frames goes from 3 to 2 with progress 1/3, then to 1 with progress 2/3,
        // and is performed on the third step. If another load was already performed in that step,
        // it waits with its count at 1.
        if (load->async_ && load->framesLeft_ > 1) {
            --load->framesLeft_;
            load->progress_ = static_cast<float>(load->framesTotal_ - load->framesLeft_) / load->framesTotal_;
            continue;
        }
        if (performed) continue;
        load->framesLeft_ = 0;
        PerformSceneLoad(*load);
        performed = true;
    }
    std::erase_if(loads_, [](auto& l) { return l->done_; });
}

// ---------------------------------------------------------------------------
// Objects

SceneObject& World::CreateObject(std::string name, Scene* scene) {
    Scene& s = scene ? *scene : ActiveScene();
    s.roots_.push_back(std::unique_ptr<SceneObject>(new SceneObject(std::move(name))));
    SceneObject& o = *s.roots_.back();
    o.world_ = this;
    o.scene_ = &s;
    return o;
}

// Copies one object and its subtree without a world, so no hooks can run. Each original is paired
// with its copy in the remap, and fields copied here still refer to the originals until the caller
// remaps them. Destroyed children and components are left out.
std::unique_ptr<SceneObject> World::CloneTree(const SceneObject& original, reflect::Remap& remap,
                                              std::vector<std::pair<Component*, const Component*>>& copies) {
    auto copy = std::unique_ptr<SceneObject>(new SceneObject(original.name_));
    copy->tag_ = original.tag_;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->transform_.localPosition_ = original.transform_.localPosition_;
    copy->transform_.localRotation_ = original.transform_.localRotation_;
    copy->transform_.localScale_ = original.transform_.localScale_;
    remap.Add(&original, copy.get());
    copy->components_.reserve(original.components_.size());
    copy->children_.reserve(original.children_.size());
    for (const auto& c : original.components_) {
        if (c->destroying_) continue;
        detail::ComponentKind& kind = KindOf(*c);  // cached on the original, for the next copy
        if (!kind.type) kind.type = reflect::Registry::Get().TypeOf(*c);
        const reflect::TypeInfo* type = kind.type;
        ENGINE_ASSERT(type && type->create, "cannot copy a component whose type is not registered");
        auto made = type->create();
        auto* cc = static_cast<Component*>(made.release());
        reflect::CopyFields(*type, *c, *cc);
        cc->enabled_ = c->enabled_;
        cc->owner_ = copy.get();
        // The copy shares the kind record of its original, so the type lookup is not repeated for
        // it or for copies made from it.
        cc->kind_ = &kind;
        copy->components_.emplace_back(cc);
        remap.Add(c.get(), cc);
        copies.emplace_back(cc, c.get());
    }
    for (const auto& child : original.children_) {
        if (child->destroyed_) continue;
        auto cc = CloneTree(*child, remap, copies);
        cc->parent_ = copy.get();
        copy->children_.push_back(std::move(cc));
    }
    return copy;
}

std::unique_ptr<SceneObject> World::CopyTree(const SceneObject& original) {
    // The working lists keep their memory from one copy to the next (a copy
    // made while another is under way starts with empty ones).
    struct Scratch {
        reflect::Remap remap;
        std::vector<std::pair<Component*, const Component*>> copies;
    };
    static Scratch kept;
    Scratch s;
    std::swap(s, kept);
    s.remap.Clear();
    s.copies.clear();
    auto copy = CloneTree(original, s.remap, s.copies);
    // Remapping waits until the whole tree is copied, because a field may refer to an object that
    // is copied later than its own component.
    for (auto& [c, from] : s.copies) reflect::RemapFields(*c->kind_->type, *c, s.remap);
    std::swap(s, kept);
    return copy;
}

// Sets world and scene for the whole subtree and enters its components in the world. It runs no
// hooks; the caller activates the tree once it is in place.
void World::Attach(SceneObject& object, World* world, Scene* scene) {
    object.world_ = world;
    object.scene_ = scene;
    for (auto& c : object.components_) Enter(*c);
    for (auto& child : object.children_) Attach(*child, world, scene);
}

// Links the copy under its parent, or as a root of the active scene, but leaves activation to the
// caller so that placement can still be adjusted before any hook sees it.
SceneObject& World::Place(std::unique_ptr<SceneObject> copy, Transform* parent) {
    SceneObject& o = *copy;
    if (parent) {
        ENGINE_ASSERT(parent->Owner().world_ == this, "parent is not in this world");
        o.parent_ = &parent->Owner();
        parent->Owner().children_.push_back(std::move(copy));
        Attach(o, this, parent->Owner().scene_);
    } else {
        Scene& s = ActiveScene();
        s.roots_.push_back(std::move(copy));
        Attach(o, this, &s);
    }
    // The copy may count as dirty already, and Invalidate would then stop at once. Clearing the
    // flag makes it mark the object, notify a watcher and go on to the children.
    o.transform_.worldDirty_ = false;
    o.transform_.Invalidate();
    return o;
}

SceneObject& World::Instantiate(const SceneObject& original, Transform* parent) {
    SceneObject& o = Place(CopyTree(original), parent);
    // Without a parent, the local values become the world values. An original at local x 2 under a
    // parent at x 10, with no rotation or scaling, gives a root copy at x 12. With a parent given,
    // the copied local values are kept relative to it.
    if (!parent && !original.IsStored()) {
        // A live original keeps its world placement in the copy.
        o.transform_.SetLocalPosition(original.transform_.Position());
        o.transform_.SetLocalRotation(original.transform_.Rotation());
        o.transform_.SetLocalScale(original.transform_.LossyScale());
    }
    if (o.ActiveInHierarchy()) Activate(o);
    return o;
}

SceneObject& World::Instantiate(const SceneObject& original, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    // Placed before its hooks run, so OnCreate sees its final pose.
    SceneObject& o = Place(CopyTree(original), parent);
    o.transform_.SetPosition(position);
    o.transform_.SetRotation(rotation);
    if (o.ActiveInHierarchy()) Activate(o);
    return o;
}

std::vector<SceneObject*> World::InstantiateAll(std::span<const std::unique_ptr<SceneObject>> originals) {
    // One remap for all roots, so references between them follow the copies.
    reflect::Remap remap;
    std::vector<std::pair<Component*, const Component*>> copies;
    std::vector<std::unique_ptr<SceneObject>> made;
    for (const auto& original : originals) made.push_back(CloneTree(*original, remap, copies));
    for (auto& [c, from] : copies) reflect::RemapFields(*c->kind_->type, *c, remap);
    std::vector<SceneObject*> out;
    // All copies are placed before the first is activated, so a hook of one root can already find
    // the others.
    for (auto& copy : made) out.push_back(&Place(std::move(copy), nullptr));
    for (SceneObject* o : out) {
        // Hooks of an earlier root may have destroyed or deactivated a later one. Destroyed
        // objects remain in the returned list, so callers should check before using an entry.
        if (!o->destroyed_ && o->ActiveInHierarchy()) Activate(*o);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Activation

void World::CreateAndEnable(Component& c) {
    SceneObject& o = *c.owner_;
    if (c.destroying_ || o.destroyed_ || !o.ActiveInHierarchy()) return;
    if (!c.created_) {
        // Set before the hook runs, so a hook that toggles its own component or object does not
        // cause a second OnCreate.
        c.created_ = true;
        JoinLists(c, Scope::Created);
        c.OnCreate();
        // OnCreate may have destroyed the component or deactivated its object, so the conditions
        // are tested again before enabling.
        if (c.destroying_ || o.destroyed_ || !o.ActiveInHierarchy()) return;
    }
    if (c.enabled_ && !c.live_) {
        GoLive(c);
        c.OnEnable();
        // Being switched off and on before the first frame must not queue the component twice, and
        // one that has started is never queued again.
        if (!c.started_ && !c.pendingStart_) {
            c.pendingStart_ = true;
            pendingFirstFrame_.emplace_back(&c);
        }
    }
}

void World::RefreshComponent(Component& c) {
    // The second condition lets a disabled component on an active object receive its OnCreate;
    // CreateAndEnable then stops short of OnEnable.
    if (c.IsActiveAndEnabled() || (!c.created_ && c.owner_->ActiveInHierarchy())) {
        CreateAndEnable(c);
    } else if (c.live_) {
        GoDormant(c);
        c.OnDisable();
    }
}

// Goes from parent to children, so an object's components are created and enabled before those
// below it. Components that are already live are passed over, which makes a repeated call
// harmless.
void World::Activate(SceneObject& object) {
    if (object.destroyed_ || !object.ActiveInHierarchy()) return;
    // Index loops: hooks may add components or children as we go.
    for (size_t i = 0; i < object.components_.size(); ++i) CreateAndEnable(*object.components_[i]);
    for (size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject& child = *object.children_[i];
        if (child.activeSelf_) Activate(child);
    }
}

void World::Deactivate(SceneObject& object) {
    ++object.deactivations_;
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.live_) {
            GoDormant(c);
            c.OnDisable();
        }
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject& child = *object.children_[i];
        // A child that is switched off itself was not active before, so neither it nor its subtree
        // has anything to disable, and its deactivation count stays as it is.
        if (child.activeSelf_) Deactivate(child);
    }
}

// ---------------------------------------------------------------------------
// Destruction

void World::Destroy(Object& target) {
    // Only queues the target; its hooks run and look-ups lose it when EndFrame drains the queue.
    // Until then it works as usual.
    if (!target.IsAlive()) return;
    pendingDestroy_.emplace_back(&target);
}

// The delay is counted in the scaled time passed to EndFrame, and zero or less means the end of
// the current frame. The entry holds a Ref, so it lapses if the target is destroyed earlier by
// other means.
void World::Destroy(Object& target, float delaySeconds) {
    if (delaySeconds <= 0) return Destroy(target);
    timedDestroy_.push_back({Ref<Object>(&target), delaySeconds});
}

void World::DestroyImmediate(Object& target) {
    if (auto* o = dynamic_cast<SceneObject*>(&target)) {
        Kill(*o);
    } else if (auto* c = dynamic_cast<Component*>(&target)) {
        Kill(*c);
    }
}

// Runs OnDisable if the component is live, then OnDestroy if it was ever created, so a component
// whose object was never active gets neither. The mark set first makes a nested call from these
// hooks return at once.
void World::Kill(Component& c) {
    if (c.destroying_) return;
    c.destroying_ = true;
    // Off every list first: its own hooks below may visit them.
    all_.Leave(c);
    if (c.created_) LeaveLists(c, Scope::Created);
    if (c.live_) {
        GoDormant(c);
        c.OnDisable();
    }
    if (c.created_) c.OnDestroy();
    // Done after the hooks, so references to the component still resolve while they run.
    c.MarkDestroyed();
    // The component stays in its owner's list (skipped by look-ups) until the
    // frame ends, so loops over that list stay valid. A destroyed object takes
    // its components with it; a living one is swept.
    SceneObject& owner = *c.owner_;
    if (!owner.destroyed_ && !owner.sweepQueued_) {
        owner.sweepQueued_ = true;
        sweep_.push_back(&owner);
    }
}

void World::Kill(SceneObject& object) {
    if (object.destroyed_) return;
    // Must come before the destroyed marks: with those set, ActiveInHierarchy would be false and
    // the subtree would not be deactivated as a whole.
    if (object.ActiveInHierarchy()) Deactivate(object);
    // From here on the object reads as inactive and is skipped by look-ups.
    // The list keeps its memory for the next Kill (one that hooks start while
    // this one is under way starts with an empty list).
    std::vector<SceneObject*> subtree;
    subtree.swap(killScratch_);
    subtree.clear();
    const auto collect = [&subtree](const auto& self, SceneObject& o) -> void {
        if (o.destroyed_) return;  // already on its way out with its own subtree
        subtree.push_back(&o);
        for (const auto& child : o.children_) self(self, *child);
    };
    collect(collect, object);
    // The whole subtree is marked before the first OnDestroy runs, so no hook can look up a part
    // of the tree that is about to go.
    for (SceneObject* o : subtree) o->destroyed_ = true;
    for (SceneObject* o : subtree) {
        for (size_t i = 0; i < o->components_.size(); ++i) Kill(*o->components_[i]);
    }
    for (SceneObject* o : subtree) o->MarkDestroyed();
    // Moving the top object is enough, since it owns everything below it. Its memory remains until
    // the graveyard is cleared.
    MoveToGraveyard(object);
    subtree.clear();
    if (subtree.capacity() > killScratch_.capacity()) subtree.swap(killScratch_);
}

void World::MoveToGraveyard(SceneObject& object) {
    auto& list = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &object) {
            graveyard_.push_back(std::move(*it));
            list.erase(it);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Frame stages

void World::BeginFrame(std::uint64_t frame) {
    frame_ = frame;
    inFrame_ = true;
}

void World::RunFirstFrames() {
    // Components enabled during this pass start in the next frame.
    std::vector<Ref<Component>> batch;
    batch.swap(pendingFirstFrame_);
    for (const Ref<Component>& ref : batch) {
        Component* c = ref.Get();
        if (!c) continue;
        // Cleared even when the component is not live, so that enabling it again later puts it
        // back in the queue. Without this it would never get its OnFirstFrame.
        c->pendingStart_ = false;
        if (c->started_ || !c->live_) continue;
        c->started_ = true;
        c->OnFirstFrame();
    }
}

void World::RunPhysicsStepHooks() {
    DispatchHook(0, [](Component& c) { c.OnPhysicsStep(); });
}
void World::RunFrameHooks() {
    DispatchHook(1, [](Component& c) { c.OnFrame(); });
}
void World::RunLateFrameHooks() {
    DispatchHook(2, [](Component& c) { c.OnLateFrame(); });
}

// The order matters: expired timers feed the destroy queue, the queue is drained, scene loads kill
// their old objects, and only then is memory released, so objects killed by a load are freed in
// the same call.
void World::EndFrame(float scaledDeltaTime) {
    for (auto& t : timedDestroy_) {
        t.remaining -= scaledDeltaTime;
        // A delay of 0.05 with steps of 0.02 leaves 0.03, then 0.01, then -0.01, so the target is
        // destroyed in the third frame.
        if (t.remaining <= 0 && t.target) pendingDestroy_.push_back(t.target.Get());
    }
    std::erase_if(timedDestroy_, [](const Timed& t) { return t.remaining <= 0 || !t.target; });

    // Destroy hooks may ask for more destroys; those happen in this same pass.
    while (!pendingDestroy_.empty()) {
        std::vector<Object*> batch;
        batch.swap(pendingDestroy_);
        // References are taken for the whole batch before anything in it is destroyed. A target
        // queued twice, or destroyed along with its parent earlier in the batch, then reads as
        // none and is skipped.
        std::vector<Ref<Object>> refs(batch.begin(), batch.end());
        for (auto& r : refs) {
            if (r) DestroyImmediate(*r);
        }
    }
    StepSceneLoads();

    // Release what was destroyed: components destroyed on living objects first
    // leave their owners' lists (every object still exists until the graveyards
    // are cleared below).
    for (SceneObject* o : sweep_) {
        // Reset so that a component destroyed on this object in a later frame queues it for
        // sweeping again.
        o->sweepQueued_ = false;
        auto& list = o->components_;
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->destroying_) {
                componentGraveyard_.push_back(std::move(*it));
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    sweep_.clear();
    componentGraveyard_.clear();
    graveyard_.clear();
    sceneGraveyard_.clear();
    // Cleared last, so a load requested by a hook or listener anywhere in this function is queued
    // instead of running inside it.
    inFrame_ = false;
}

// The first part of the path names a root and the rest is searched below it. If the rest is
// missing under one root, later roots of the same name are tried too. Inactive objects are found,
// destroyed ones are not.
SceneObject* World::FindObject(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (Scene* s : LoadedScenes()) {
        for (const auto& r : s->roots_) {
            if (r->destroyed_ || r->name_ != rootName) continue;
            if (slash == std::string_view::npos) return r.get();
            if (Transform* t = r->transform_.Find(path.substr(slash + 1))) return &t->Owner();
        }
    }
    return nullptr;
}

// Returns an empty string when everything agrees, otherwise the first problem found. It walks each
// tree to check links and list membership, then compares list sizes. It changes nothing, so it can
// be called between operations.
std::string World::Validate() const {
    // What each list should hold, counted while the tree is walked, so that a
    // member that should have left (a destroyed component, say) shows up too.
    std::vector<std::size_t> expected(lists_.size(), 0);
    std::size_t expectedAll = 0;
    std::size_t expectedHooks[kHooks] = {};
    std::string problem;
    const auto checkLists = [&](const Component& c, const std::string& where) {
        const bool alive = !c.destroying_;
        if (all_.Contains(c) != alive) return where + (alive ? " is missing from" : " is still in") + " the world's list";
        expectedAll += alive ? 1 : 0;
        if (!c.kind_) return where + " was never entered in the world";
        for (int h = 0; h < kHooks; ++h) {
            // A live component whose type was found to lack the hook (in another
            // world, say) may still be listed: its first call drops it.
            const bool in = hooks_[h].Contains(c);
            if (!c.live_ && in) return where + " is in a per-frame pass while not live";
            // Each hook has one bit in lacks: hook 2 is tested with 1 << 2 = 4. A live component
            // may be absent from a pass only when its kind has that bit set.
            if (c.live_ && !in && !(c.kind_->lacks & (1 << h))) return where + " is missing from a per-frame pass";
            expectedHooks[h] += in ? 1 : 0;
        }
        for (int scope = 0; scope < 2; ++scope) {
            for (std::size_t key : keys_[scope]) {
                // Live lists hold components while they are live; created lists hold them from
                // OnCreate until they are destroyed, even while disabled.
                const bool in = scope == static_cast<int>(Scope::Live) ? c.live_ : c.created_ && alive;
                const bool want = in && IsOnList(c, key);
                if (lists_[key]->Contains(c) != want)
                    return where + (want ? " is missing from" : " is wrongly in") + " a live list";
                expected[key] += want ? 1 : 0;
            }
        }
        return std::string();
    };
    std::function<bool(const SceneObject&, const SceneObject*, const Scene*)> check =
        [&](const SceneObject& o, const SceneObject* parent, const Scene* scene) {
            if (o.parent_ != parent)
                problem = "'" + o.Path() + "' has the wrong parent";
            else if (o.scene_ != scene)
                problem = "'" + o.Path() + "' has the wrong scene";
            else if (o.world_ != this)
                problem = "'" + o.Path() + "' belongs to another world";
            else if (o.destroyed_)
                problem = "'" + o.Path() + "' is destroyed but still in its scene";
            // Stops before the components are examined, since a wrong link here would only lead to
            // misleading follow-up messages.
            if (!problem.empty()) return false;
            for (const auto& c : o.components_) {
                const std::string where = "a component of '" + o.Path() + "'";
                if (c->owner_ != &o)
                    problem = where + " has the wrong owner";
                else if (c->live_ && !c->IsActiveAndEnabled())
                    problem = where + " is live while inactive";
                else if (c->destroying_ && !o.sweepQueued_)
                    problem = where + " is destroyed but its object is not swept";
                else
                    problem = checkLists(*c, where);
                if (!problem.empty()) return false;
            }
            for (const auto& child : o.children_) {
                if (!check(*child, &o, scene)) return false;
            }
            return true;
        };
    for (const auto& s : scenes_) {
        for (const auto& r : s->roots_) {
            if (!check(*r, nullptr, s.get())) return problem;
        }
    }
    // The walk can only judge components it reaches. Comparing totals finds the rest: if 5 living
    // components were counted but the list holds 6, one entry belongs to something no longer in a
    // scene.
    if (all_.Size() != expectedAll) return "the world's list holds components that are not in its scenes";
    for (int h = 0; h < kHooks; ++h) {
        if (hooks_[h].Size() != expectedHooks[h]) return "a per-frame pass holds components that left";
    }
    for (int scope = 0; scope < 2; ++scope) {
        for (std::size_t key : keys_[scope]) {
            if (lists_[key]->Size() != expected[key]) return "a live list holds components that left";
        }
    }
    return problem;
}

}  // namespace engine
