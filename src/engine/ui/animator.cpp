/*
 * Plays keyframed clips on a hierarchy of scene objects, driven by a state machine, and converts
 * that state machine to and from JSON. Each Advance binds a changed controller, takes at most one
 * triggered transition, moves the clock on, fires the events passed, applies the tracks and then
 * checks for the end of the clip. Callbacks may destroy, disable or redirect the animator midway,
 * so epoch_ and a Ref to itself are tested after them. Playback leans on what the reader ensures:
 * tracks with keys in time order, sorted events, and transitions whose state names exist.
 */
#include <algorithm>
#include <cmath>

#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace engine {

// ---------------------------------------------------------------------------
// Clips

Vector3 Track::Sample(float time) const {
    if (keys.empty()) return {0, 0, 0};
    // These two tests hold the end values outside the range of the keys. They also ensure that a
    // later key exists below, so keys[i + 1] stays in range.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Ends with a.time <= time < b.time. When keys share a time the last of them is taken, so two
    // keys at 1 s make a jump there.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].time <= time) ++i;
    const Keyframe& a = keys[i];
    const Keyframe& b = keys[i + 1];
    // Active switches at a key and is held until the next one; blending 0 to 1 would flip it
    // partway instead, since Apply compares with 0.5.
    if (property == AnimatedProperty::Active) return a.value;
    const float span = b.time - a.time;
    // The easing of the earlier key shapes the stretch to the next one. With value 0 at 1 s and 10
    // at 3 s, time 1.5 gives f 0.25 and, without easing, 2.5.
    float f = span > 0 ? (time - a.time) / span : 1;
    if (a.ease) f = tween::Evaluate(*a.ease, f);
    return a.value + (b.value - a.value) * f;
}

int StateMachine::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Animator

void Animator::OnDisable() {
    // Enabled again, it starts over.
    state_ = -1;
    time_ = 0;
    ended_ = false;
    fresh_ = true;
    triggers_.clear();
    // The changed epoch_ tells an Advance, Apply or FireEvents still on the stack that its state
    // is gone.
    ++epoch_;
}

void Animator::SetTrigger(const std::string& trigger) {
    if (!controller) return;
    // The reader collects these names from the transitions, so a misspelt trigger is reported here
    // instead of waiting for a transition that cannot come.
    const auto& known = controller->machine.triggers;
    if (std::find(known.begin(), known.end(), trigger) == known.end()) {
        std::string names;
        for (const auto& t : known) names += (names.empty() ? "" : ", ") + t;
        log::Warning("ui", "animator on '{}' has no trigger '{}' (triggers: {})", Owner().Path(), trigger,
                     names.empty() ? "none" : names);
        return;
    }
    // A trigger set while inactive is dropped, not kept for later, which matches OnDisable
    // clearing the pending ones.
    if (!IsActiveAndEnabled()) return;
    // A pending name is stored once, so setting it twice before the next Advance causes one
    // transition. It stays until a transition uses it, ResetTrigger removes it or the animator is
    // disabled.
    if (!IsTriggerSet(trigger)) triggers_.push_back(trigger);
}

void Animator::ResetTrigger(const std::string& trigger) {
    std::erase(triggers_, trigger);
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
    return std::find(triggers_.begin(), triggers_.end(), trigger) != triggers_.end();
}

void Animator::Play(const std::string& state) {
    if (!controller) return;
    const int index = controller->machine.FindState(state);
    if (index < 0) {
        log::Warning("ui", "animator on '{}' has no state '{}'", Owner().Path(), state);
        return;
    }
    // Takes effect at once without looking at transitions, and restarts the state if it is already
    // playing. The pose itself appears with the next Advance.
    Enter(index);
}

std::string Animator::CurrentState() const {
    if (!controller || controller->machine.states.empty()) return {};
    const auto& m = controller->machine;
    // While state_ is negative, as after OnDisable, the entry state's name is given, because that
    // is the state the next Advance would enter.
    return m.states[static_cast<size_t>(state_ >= 0 ? state_ : m.entry)].name;
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    ended_ = false;
    // fresh_ makes the next FireEvents include events at time 0, which the usual window, open at
    // its start, would leave out.
    fresh_ = true;
    ++epoch_;
}

SceneObject* Animator::FindTarget(const std::string& path) const {
    if (path.empty() || path == ".") return &Owner();
    Transform* t = GetTransform().Find(path);
    return t ? &t->Owner() : nullptr;
}

// Looks up the track targets ahead of time, so Apply need not search by path each frame. bindings_
// runs parallel to the machine, first by state and then by track. An object added under a missing
// path afterwards is not picked up until Bind runs again.
void Animator::Bind() {
    bound_ = controller.Get();
    bindings_.clear();
    if (!bound_) return;
    for (const AnimatorState& s : bound_->machine.states) {
        auto& list = bindings_.emplace_back();
        for (const Track& track : s.clip.tracks) {
            Binding b;
            if (SceneObject* o = FindTarget(track.target)) {
                b.object = Ref<SceneObject>(o);
                b.rect = Ref<RectTransform>(o->GetComponent<RectTransform>());
                if (track.property == AnimatedProperty::Alpha) {
                    auto* group = o->GetComponent<CanvasGroup>();
                    b.group = Ref<CanvasGroup>(group ? group : o->AddComponent<CanvasGroup>());
                }
            } else if (std::find(reported_.begin(), reported_.end(), track.target) == reported_.end()) {
                reported_.push_back(track.target);
                log::Error("ui", "animator on '{}': state '{}' animates '{}', which is not below it ({})",
                           Owner().Path(), s.name, track.target, bound_->Path());
            }
            // A missing target still adds an empty binding, or the indices of the tracks after it
            // would no longer match.
            list.push_back(std::move(b));
        }
    }
}

void Animator::Apply() {
    const AnimatorState& s = controller->machine.states[static_cast<size_t>(state_)];
    const auto& list = bindings_[static_cast<size_t>(state_)];
    // A clip that does not loop holds its last pose: time_ keeps growing, so with length 1 a time_
    // of 1.3 is sampled at 1.
    const float t = s.clip.loop || s.clip.length <= 0 ? time_ : std::min(time_, s.clip.length);
    // Enter and OnDisable both raise epoch_, so comparing it notices a change even when the same
    // state was entered again, which comparing state_ would miss.
    const std::uint64_t epoch = epoch_;
    for (size_t i = 0; i < s.clip.tracks.size(); ++i) {
        const Track& track = s.clip.tracks[i];
        SceneObject* o = list[i].object.Get();
        if (!o) continue;
        const Vector3 v = track.Sample(t);
        switch (track.property) {
            case AnimatedProperty::Scale:
                o->GetTransform().SetLocalScale(v);
                break;
            case AnimatedProperty::Position:
                // An object with a RectTransform is placed by its anchored position, which takes x
                // and y, so the z of the key is dropped for it.
                if (RectTransform* rt = list[i].rect.Get()) {
                    rt->SetAnchoredPosition({v.x, v.y});
                } else {
                    o->GetTransform().SetLocalPosition(v);
                }
                break;
            case AnimatedProperty::Alpha:
                if (CanvasGroup* g = list[i].group.Get()) g->alpha = v.x;
                break;
            case AnimatedProperty::Active:
                o->SetActive(v.x > 0.5f);
                // Switching objects off may have switched this animator off too.
                if (epoch != epoch_ || !IsActiveAndEnabled()) return;
                break;
        }
    }
}

// Calls the methods of events after the start of the window and up to its end, with the start
// itself included when inclusive is set. Returns false if the animator is gone, inactive or has
// entered a state anew; the caller must then stop as well, since its time and state belong to the
// old playback.
bool Animator::FireEvents(float from, float to, bool inclusive) {
    const Ref<Animator> self(this);
    const std::uint64_t epoch = epoch_;
    const AnimatorState& s = controller->machine.states[static_cast<size_t>(state_)];
    for (const AnimationEvent& e : s.clip.events) {
        if (e.time > to) break;
        // The open start avoids firing twice: after a frame ending at 0.5, the next window from
        // 0.5 to 0.7 skips an event at 0.5 that has already run.
        if (inclusive ? e.time < from : e.time <= from) continue;
        SceneObject* o = FindTarget(e.target);
        Component* c = o ? o->GetComponent(*e.type) : nullptr;
        if (!c) {
            const std::string key = e.target + ":" + e.typeName;
            if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
                reported_.push_back(key);
                log::Error("ui", "animator on '{}': state '{}' calls {}.{} at {} s, but '{}' has no {}",
                           Owner().Path(), s.name, e.typeName, e.methodName, e.time,
                           e.target.empty() ? Owner().Name() : e.target, e.type->shortName);
            }
            continue;
        }
        e.method->invoke(*c, e.argument ? *e.argument : reflect::Arg{});
        // self is tested first: the invoked method may have destroyed this animator, and epoch_
        // could then no longer be read.
        if (!self || epoch != epoch_ || !IsActiveAndEnabled()) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    if (!controller || controller->machine.states.empty() || !IsActiveAndEnabled()) return;
    if (bound_ != controller.Get()) Bind();
    const Ref<Animator> self(this);
    const StateMachine& m = controller->machine;
    if (state_ < 0) Enter(m.entry);

    // A trigger moves on at most one transition a frame: from any state first, then from this one.
    for (const bool any : {true, false}) {
        const auto it =
            std::find_if(m.transitions.begin(), m.transitions.end(), [&](const AnimatorTransition& t) {
                return !t.trigger.empty() && (any ? t.from < 0 : t.from == state_) && IsTriggerSet(t.trigger);
            });
        if (it != m.transitions.end()) {
            // The trigger is used up, while others stay pending for later frames. Two set together
            // can thus lead through two transitions, one per Advance.
            ResetTrigger(it->trigger);
            Enter(it->to);
            break;
        }
    }

    const AnimatorState& s = m.states[static_cast<size_t>(state_)];
    const std::uint64_t epoch = epoch_;
    float from = time_;
    time_ += std::max(dt, 0.0f) * s.speed;
    if (s.clip.loop && s.clip.length > 0) {
        // Each lap fires its events; a stall of many laps is capped.
        for (int laps = 0; time_ >= s.clip.length && laps < 100; ++laps) {
            // With length 1, a step from 0.9 to 1.2 fires the events after 0.9 up to 1, then
            // wraps, and the call below the loop fires those from 0 to 0.2.
            if (!FireEvents(from, s.clip.length, fresh_)) return;
            // A new lap includes events at time 0 again.
            fresh_ = true;
            from = 0;
            time_ -= s.clip.length;
        }
        // Matters after the cap: the remaining laps are removed without firing their events, so a
        // long stall on a very short clip cannot hold up the frame.
        time_ = std::fmod(time_, s.clip.length);
    }
    if (!FireEvents(from, time_, fresh_)) return;
    // Reached while the same playback goes on. Had an event entered another state, the return
    // above would have left fresh_ set for it.
    fresh_ = false;
    Apply();
    if (!self || epoch != epoch_ || !IsActiveAndEnabled()) return;

    // ended_ lets this run once per entry, as time_ stays past the length on later frames.
    if (!s.clip.loop && !ended_ && time_ >= s.clip.length) {
        ended_ = true;
        // A pose (a clip of no length) has nothing to finish.
        if (s.clip.length > 0) {
            onAnimationEnd.Invoke(s.name);
            if (!self || epoch != epoch_ || !IsActiveAndEnabled()) return;
        }
        // A transition without a trigger is taken when its state's clip ends. The new state starts
        // at time 0, with its events and pose left to the next Advance, and the overshoot is not
        // carried over.
        const auto it =
            std::find_if(m.transitions.begin(), m.transitions.end(),
                         [&](const AnimatorTransition& t) { return t.trigger.empty() && t.from == state_; });
        if (it != m.transitions.end()) Enter(it->to);
    }
}

}  // namespace engine

// ---------------------------------------------------------------------------
// Reading the state machine

namespace engine::reflect {

namespace {

void OnlyKeys(const Json& j, std::initializer_list<std::string_view> keys, ReadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end()) {
            std::string list;
            for (auto k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
            ContextKey k(ctx, it.key());
            ctx.Fail(fmt::format("unknown key '{}' (expected {})", it.key(), list));
        }
    }
}

// Relies on ctx.Fail not returning, because reading a const object with [] requires the key to
// exist. The result refers into j, so j has to outlive it.
const Json& Need(const Json& j, const char* key, ReadContext& ctx) {
    if (!j.contains(key)) ctx.Fail(fmt::format("needs \"{}\"", key));
    return j[key];
}

std::optional<tween::Ease> ReadEase(const Json& j, ReadContext& ctx) {
    ContextKey k(ctx, "ease");
    if (!j.is_string()) ctx.Expected("the name of an easing (\"Linear\", \"OutQuad\", ...)", j);
    const std::string name = j.get<std::string>();
    for (int i = 0; i < tween::kEaseCount; ++i) {
        const auto ease = static_cast<tween::Ease>(i);
        if (tween::EaseName(ease) == name) return ease;
    }
    ctx.Fail(fmt::format("unknown easing '{}' (for example Linear, OutQuad, InOutSine, OutBack)", name));
}

Vector3 ReadValue(const Json& j, AnimatedProperty property, ReadContext& ctx) {
    ContextKey k(ctx, "value");
    switch (property) {
        case AnimatedProperty::Active:
            if (!j.is_boolean()) ctx.Expected("true or false", j);
            return Vector3(j.get<bool>() ? 1.0f : 0.0f, 0, 0);
        case AnimatedProperty::Alpha:
            if (!j.is_number()) ctx.Expected("a number", j);
            return Vector3(j.get<float>(), 0, 0);
        case AnimatedProperty::Scale:
            // A single number scales all axes alike. Position has no such short form and starts at
            // the array check.
            if (j.is_number()) return Vector3(j.get<float>());
            [[fallthrough]];
        case AnimatedProperty::Position: {
            if (!j.is_array() || (j.size() != 2 && j.size() != 3)) {
                ctx.Expected(property == AnimatedProperty::Scale ? "a number or [x, y] or [x, y, z]"
                                                                 : "[x, y] or [x, y, z]",
                             j);
            }
            // With two numbers, z keeps its neutral value: [2, 3] becomes (2, 3, 1) as a scale and
            // (2, 3, 0) as a position.
            Vector3 v(0, 0, property == AnimatedProperty::Scale ? 1.0f : 0.0f);
            for (size_t i = 0; i < j.size(); ++i) {
                if (!j[i].is_number()) ctx.Expected("numbers", j);
                v[static_cast<int>(i)] = j[i].get<float>();
            }
            return v;
        }
    }
    ctx.Fail("unreadable value");
}

Track ReadTrack(const Json& j, ReadContext& ctx) {
    if (!j.is_object()) ctx.Expected("a track ({\"property\": ..., \"keys\": [...]})", j);
    OnlyKeys(j, {"target", "property", "keys"}, ctx);
    Track track;
    if (j.contains("target")) {
        ContextKey k(ctx, "target");
        FieldCodec<std::string>::Read(j["target"], track.target, ctx);
    }
    {
        ContextKey k(ctx, "property");
        // The property is read before the keys because it decides what form of value ReadValue
        // accepts.
        const Json& p = Need(j, "property", ctx);
        const std::string name = p.is_string() ? p.get<std::string>() : "";
        if (name == "scale")
            track.property = AnimatedProperty::Scale;
        else if (name == "alpha")
            track.property = AnimatedProperty::Alpha;
        else if (name == "position")
            track.property = AnimatedProperty::Position;
        else if (name == "active")
            track.property = AnimatedProperty::Active;
        else
            ctx.Expected("\"scale\", \"alpha\", \"position\" or \"active\"", p);
    }
    ContextKey k(ctx, "keys");
    const Json& keys = Need(j, "keys", ctx);
    if (!keys.is_array() || keys.empty())
        ctx.Expected("a list of at least one key ({\"time\": s, \"value\": v})", keys);
    for (size_t i = 0; i < keys.size(); ++i) {
        ContextKey ki(ctx, std::to_string(i));
        const Json& kj = keys[i];
        if (!kj.is_object()) ctx.Expected("a key ({\"time\": s, \"value\": v})", kj);
        OnlyKeys(kj, {"time", "value", "ease"}, ctx);
        Keyframe key;
        {
            ContextKey kt(ctx, "time");
            FieldCodec<float>::Read(Need(kj, "time", ctx), key.time, ctx);
            if (key.time < 0) ctx.Fail("a key's time cannot be negative");
            // Sample depends on this order. Equal times are allowed and make a jump.
            if (!track.keys.empty() && key.time < track.keys.back().time)
                ctx.Fail("keys must be in time order");
        }
        key.value = ReadValue(Need(kj, "value", ctx), track.property, ctx);
        if (kj.contains("ease")) key.ease = ReadEase(kj["ease"], ctx);
        track.keys.push_back(key);
    }
    return track;
}

AnimationEvent ReadEvent(const Json& j, ReadContext& ctx) {
    if (!j.is_object()) ctx.Expected("an event ({\"time\": s, \"method\": \"Component.Method\"})", j);
    OnlyKeys(j, {"time", "method", "target", "argument"}, ctx);
    AnimationEvent e;
    {
        ContextKey k(ctx, "time");
        FieldCodec<float>::Read(Need(j, "time", ctx), e.time, ctx);
        if (e.time < 0) ctx.Fail("an event's time cannot be negative");
    }
    if (j.contains("target")) {
        ContextKey k(ctx, "target");
        FieldCodec<std::string>::Read(j["target"], e.target, ctx);
    }
    ContextKey k(ctx, "method");
    const Json& m = Need(j, "method", ctx);
    const std::string name = m.is_string() ? m.get<std::string>() : "";
    // Splitting at the last dot lets the component name contain dots itself. Names such as "Open",
    // ".Open" and "Door." are refused, as one half would be missing.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) {
        ctx.Expected("\"Component.Method\" (a published method of a component)", m);
    }
    e.typeName = name.substr(0, dot);
    e.methodName = name.substr(dot + 1);
    auto type = Registry::Get().FindByName(e.typeName, TypeKind::Component);
    if (!type) ctx.Fail(fmt::format("{} in method '{}'", type.Error(), name));
    // The type and method are resolved while reading, so a bad name fails here and FireEvents can
    // use both without a check. The argument below also needs the method's parameter kind.
    e.type = *type;
    e.method = e.type->FindMethod(e.methodName);
    if (!e.method) ctx.Fail(fmt::format("{} publishes no method '{}'", e.type->shortName, e.methodName));
    if (j.contains("argument")) {
        e.argument = engine::detail::ReadArgument(j["argument"], e.method->param, ctx);
    } else if (e.method->param != ParamKind::None) {
        ctx.Fail(
            fmt::format("method '{}' takes {}; give an \"argument\"", name, ParamKindName(e.method->param)));
    }
    return e;
}

AnimationClip ReadClip(const Json& j, ReadContext& ctx) {
    ContextKey k(ctx, "clip");
    if (!j.is_object()) ctx.Expected("a clip ({\"tracks\": [...], \"events\": [...]})", j);
    OnlyKeys(j, {"length", "loop", "tracks", "events"}, ctx);
    AnimationClip clip;
    if (j.contains("length")) {
        ContextKey kl(ctx, "length");
        FieldCodec<float>::Read(j["length"], clip.length, ctx);
        if (clip.length < 0) ctx.Fail("a clip's length cannot be negative");
    }
    if (j.contains("loop")) {
        ContextKey kl(ctx, "loop");
        FieldCodec<bool>::Read(j["loop"], clip.loop, ctx);
    }
    if (j.contains("tracks")) {
        ContextKey kt(ctx, "tracks");
        if (!j["tracks"].is_array()) ctx.Expected("a list of tracks", j["tracks"]);
        for (size_t i = 0; i < j["tracks"].size(); ++i) {
            ContextKey ki(ctx, std::to_string(i));
            clip.tracks.push_back(ReadTrack(j["tracks"][i], ctx));
            // The length grows to cover the last key: a length of 1 with a key at 1.5 becomes 1.5.
            // ReadTrack refuses an empty key list, so back() is valid.
            clip.length = std::max(clip.length, clip.tracks.back().keys.back().time);
        }
    }
    if (j.contains("events")) {
        ContextKey ke(ctx, "events");
        if (!j["events"].is_array()) ctx.Expected("a list of events", j["events"]);
        for (size_t i = 0; i < j["events"].size(); ++i) {
            ContextKey ki(ctx, std::to_string(i));
            clip.events.push_back(ReadEvent(j["events"][i], ctx));
            clip.length = std::max(clip.length, clip.events.back().time);
        }
        // FireEvents stops at the first event past its window, so the order matters. The stable
        // sort keeps events at the same time in the order they were written.
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const auto& a, const auto& b) { return a.time < b.time; });
    }
    return clip;
}

// Turns a state name into its index, so m.states has to be complete before this is called. -1
// stands for Any; allowAny is false for the entry and for the target of a transition, because
// those are used as an index into the states.
int StateIndex(const StateMachine& m, const Json& j, const char* key, bool allowAny, ReadContext& ctx) {
    ContextKey k(ctx, key);
    const Json& v = Need(j, key, ctx);
    if (!v.is_string()) ctx.Expected("the name of a state", v);
    const std::string name = v.get<std::string>();
    if (allowAny && name == "Any") return -1;
    const int index = m.FindState(name);
    if (index < 0) {
        std::string names;
        for (const auto& s : m.states) names += (names.empty() ? "" : ", ") + s.name;
        ctx.Fail(fmt::format("no state '{}' (states: {}{})", name, names, allowAny ? ", or Any" : ""));
    }
    return index;
}

}  // namespace

void FieldCodec<StateMachine>::Read(const Json& j, StateMachine& v, ReadContext& ctx) {
    if (!j.is_object())
        ctx.Expected("a state machine ({\"entry\": ..., \"states\": [...], \"transitions\": [...]})", j);
    OnlyKeys(j, {"entry", "states", "transitions"}, ctx);
    // Filled as a local and moved into v at the end, so input that fails partway leaves v as it
    // was.
    StateMachine m;
    {
        ContextKey k(ctx, "states");
        const Json& states = Need(j, "states", ctx);
        if (!states.is_array() || states.empty()) ctx.Expected("a list of at least one state", states);
        for (size_t i = 0; i < states.size(); ++i) {
            ContextKey ki(ctx, std::to_string(i));
            const Json& sj = states[i];
            if (!sj.is_object()) ctx.Expected("a state ({\"name\": ..., \"clip\": {...}})", sj);
            OnlyKeys(sj, {"name", "clip", "speed"}, ctx);
            AnimatorState s;
            {
                ContextKey kn(ctx, "name");
                FieldCodec<std::string>::Read(Need(sj, "name", ctx), s.name, ctx);
                // In the "from" of a transition "Any" means every state, so a state with that name
                // could not be chosen there.
                if (s.name.empty() || s.name == "Any") ctx.Fail("a state needs a name other than \"Any\"");
                if (m.FindState(s.name) >= 0) ctx.Fail(fmt::format("a second state named '{}'", s.name));
            }
            if (sj.contains("speed")) {
                ContextKey ks(ctx, "speed");
                FieldCodec<float>::Read(sj["speed"], s.speed, ctx);
            }
            if (sj.contains("clip")) s.clip = ReadClip(sj["clip"], ctx);
            m.states.push_back(std::move(s));
        }
    }
    if (j.contains("entry")) m.entry = StateIndex(m, j, "entry", false, ctx);
    if (j.contains("transitions")) {
        ContextKey k(ctx, "transitions");
        const Json& list = j["transitions"];
        if (!list.is_array()) ctx.Expected("a list of transitions", list);
        for (size_t i = 0; i < list.size(); ++i) {
            ContextKey ki(ctx, std::to_string(i));
            const Json& tj = list[i];
            if (!tj.is_object())
                ctx.Expected("a transition ({\"from\": ..., \"to\": ..., \"trigger\": ...})", tj);
            OnlyKeys(tj, {"from", "to", "trigger"}, ctx);
            AnimatorTransition t;
            t.from = StateIndex(m, tj, "from", true, ctx);
            t.to = StateIndex(m, tj, "to", false, ctx);
            if (tj.contains("trigger")) {
                ContextKey kt(ctx, "trigger");
                FieldCodec<std::string>::Read(tj["trigger"], t.trigger, ctx);
            }
            // Advance looks for transitions without a trigger by the index of the state that
            // ended, so one from Any would never be taken.
            if (t.trigger.empty() && t.from < 0) {
                ctx.Fail("a transition from any state needs a trigger");
            }
            // Gathers each trigger name once; SetTrigger refuses names that are not in this list.
            if (!t.trigger.empty() &&
                std::find(m.triggers.begin(), m.triggers.end(), t.trigger) == m.triggers.end()) {
                m.triggers.push_back(t.trigger);
            }
            m.transitions.push_back(std::move(t));
        }
    }
    v = std::move(m);
}

namespace {

// The counterpart of ReadValue. Vectors are written with three numbers, so a short form such as 2
// or [2, 3] comes back as the full array.
Json WriteValue(const Track& track, const Vector3& v) {
    switch (track.property) {
        case AnimatedProperty::Active:
            return v.x > 0.5f;
        case AnimatedProperty::Alpha:
            return v.x;
        case AnimatedProperty::Scale:
        case AnimatedProperty::Position:
            break;
    }
    return Json::array({v.x, v.y, v.z});
}

const char* PropertyName(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::Scale:
            return "scale";
        case AnimatedProperty::Alpha:
            return "alpha";
        case AnimatedProperty::Position:
            return "position";
        case AnimatedProperty::Active:
            return "active";
    }
    return "scale";
}

Json WriteClip(const AnimationClip& clip) {
    Json tracks = Json::array();
    for (const auto& t : clip.tracks) {
        Json keys = Json::array();
        for (const auto& k : t.keys) {
            Json kj{{"time", k.time}, {"value", WriteValue(t, k.value)}};
            if (k.ease) kj["ease"] = std::string(tween::EaseName(*k.ease));
            keys.push_back(std::move(kj));
        }
        tracks.push_back(Json{{"target", t.target}, {"property", PropertyName(t.property)}, {"keys", keys}});
    }
    Json events = Json::array();
    for (const auto& e : clip.events) {
        Json ej{{"time", e.time}, {"method", e.typeName + "." + e.methodName}};
        if (!e.target.empty()) ej["target"] = e.target;
        if (e.argument) {
            std::visit(
                [&](const auto& a) {
                    if constexpr (!std::is_same_v<std::decay_t<decltype(a)>, std::monostate>)
                        ej["argument"] = a;
                },
                *e.argument);
        }
        events.push_back(std::move(ej));
    }
    return Json{{"length", clip.length}, {"loop", clip.loop}, {"tracks", tracks}, {"events", events}};
}

}  // namespace

Json FieldCodec<StateMachine>::Write(const StateMachine& v) {
    Json states = Json::array();
    for (const auto& s : v.states)
        states.push_back(Json{{"name", s.name}, {"speed", s.speed}, {"clip", WriteClip(s.clip)}});
    Json transitions = Json::array();
    for (const auto& t : v.transitions) {
        // Indices become names again and -1 becomes Any, so states can be reordered in the JSON
        // without breaking the transitions.
        Json tj{{"from", t.from < 0 ? std::string("Any") : v.states[static_cast<size_t>(t.from)].name},
                {"to", v.states[static_cast<size_t>(t.to)].name}};
        if (!t.trigger.empty()) tj["trigger"] = t.trigger;
        transitions.push_back(std::move(tj));
    }
    Json out{{"states", states}, {"transitions", transitions}};
    if (!v.states.empty()) out["entry"] = v.states[static_cast<size_t>(v.entry)].name;
    return out;
}

}  // namespace engine::reflect
