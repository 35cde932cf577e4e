/*
 * Tracks the loudness of mixer groups and converts it between JSON data, decibels and linear gain.
 * The loaded groups hold the authored volumes, while volumes_ holds the current ones, matched to
 * them by index. Callers change a current volume through a group's exposed parameter, and the gain
 * calculation reads it back along the chain of parents. The codecs enforce the unique names and
 * parents-first order that name lookups and the parent walk build on.
 */
#include "engine/audio/audio.h"

namespace engine {

namespace {
// A group with an empty exposeAs is skipped, so an empty parameter gives -1 just like an unknown
// one.
int FindExposed(const MixerGroups& groups, std::string_view parameter) {
    for (size_t i = 0; i < groups.list.size(); ++i) {
        if (!groups.list[i].exposeAs.empty() && groups.list[i].exposeAs == parameter)
            return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

void AudioMixer::OnLoaded() {
    volumes_.clear();
    for (const auto& g : groups.list) volumes_.push_back(g.volume);
}

Failure AudioMixer::NotExposed(std::string_view parameter) const {
    return Fail(fmt::format("mixer '{}' exposes no parameter '{}'", Path(), parameter));
}

Result<void> AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    const int g = FindExposed(groups, parameter);
    if (g < 0) return NotExposed(parameter);
    // Brings volumes_ back in step with the group list before indexing it. The refill covers the
    // whole list, so values set earlier on other groups return to their authored volumes too.
    if (volumes_.size() != groups.list.size()) OnLoaded();
    volumes_[static_cast<size_t>(g)] = decibels;
    return {};
}

Result<float> AudioMixer::GetFloat(std::string_view parameter) const {
    const int g = FindExposed(groups, parameter);
    if (g < 0) return NotExposed(parameter);
    return GroupVolume(g);
}

Result<void> AudioMixer::ClearFloat(std::string_view parameter) {
    const int g = FindExposed(groups, parameter);
    if (g < 0) return NotExposed(parameter);
    if (volumes_.size() != groups.list.size()) OnLoaded();
    // SetFloat leaves the authored volume in groups untouched, so it is still there to return to.
    volumes_[static_cast<size_t>(g)] = groups.list[static_cast<size_t>(g)].volume;
    return {};
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < groups.list.size(); ++i) {
        if (groups.list[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

float AudioMixer::GroupVolume(int group) const {
    ENGINE_ASSERT(group >= 0 && static_cast<size_t>(group) < groups.list.size(), "no such mixer group");
    const auto i = static_cast<size_t>(group);
    // Falls back to the authored volume for a group without an entry, for example before OnLoaded
    // has filled volumes_.
    return i < volumes_.size() ? volumes_[i] : groups.list[i].volume;
}

// Multiplies the linear gains from the group up to its root: a group at gain 0.5 under a parent at
// 0.5 comes out at 0.25. A negative index skips the loop and gives 1.
float AudioMixer::GroupGain(int group) const {
    float gain = 1;
    // Data puts parents before children; the step limit guards groups made in code.
    size_t steps = 0;
    for (int g = group; g >= 0 && steps <= groups.list.size(); ++steps) {
        gain *= DecibelsToGain(GroupVolume(g));
        // A root's empty parent matches no group read from data, so the -1 ends the walk; a parent
        // name that isn't found ends it too.
        g = FindGroup(groups.list[static_cast<size_t>(g)].parent);
    }
    return gain;
}

}  // namespace engine

namespace engine::reflect {

void FieldCodec<MixerGroups>::Read(const Json& j, MixerGroups& v, ReadContext& ctx) {
    if (!j.is_array()) ctx.Expected("a list of groups ({\"name\": ..., \"parent\": ..., \"volume\": dB})", j);
    MixerGroups out;
    for (size_t i = 0; i < j.size(); ++i) {
        ContextKey ki(ctx, std::to_string(i));
        const Json& g = j[i];
        if (!g.is_object() || !g.contains("name")) ctx.Expected("a group with a \"name\"", g);
        MixerGroup group;
        for (auto it = g.begin(); it != g.end(); ++it) {
            ContextKey kk(ctx, it.key());
            if (it.key() == "name") {
                FieldCodec<std::string>::Read(it.value(), group.name, ctx);
            } else if (it.key() == "parent") {
                FieldCodec<std::string>::Read(it.value(), group.parent, ctx);
            } else if (it.key() == "volume") {
                FieldCodec<float>::Read(it.value(), group.volume, ctx);
            } else if (it.key() == "exposeAs") {
                FieldCodec<std::string>::Read(it.value(), group.exposeAs, ctx);
            } else {
                ctx.Fail(fmt::format("unknown key '{}' (expected name, parent, volume, exposeAs)", it.key()));
            }
        }
        // Searches only the groups already accepted, since the current one is appended last. The
        // same test therefore catches duplicate names and rejects a parent that comes later or is
        // the group itself, which rules out cycles in data.
        auto named = [&](const std::string& name) {
            for (const auto& earlier : out.list) {
                if (earlier.name == name) return true;
            }
            return false;
        };
        if (group.name.empty()) ctx.Fail("a group needs a non-empty name");
        if (named(group.name)) ctx.Fail(fmt::format("a second group named '{}'", group.name));
        if (!group.parent.empty() && !named(group.parent)) {
            ContextKey kp(ctx, "parent");
            ctx.Fail(fmt::format("no group '{}' before this one (parents come first)", group.parent));
        }
        if (!group.exposeAs.empty()) {
            for (const auto& earlier : out.list) {
                if (earlier.exposeAs == group.exposeAs) {
                    ContextKey ke(ctx, "exposeAs");
                    ctx.Fail(fmt::format("parameter '{}' is already exposed by group '{}'", group.exposeAs,
                                         earlier.name));
                }
            }
        }
        out.list.push_back(std::move(group));
    }
    v = std::move(out);
}

// Parent and exposeAs are left out when empty, and Read leaves a field alone when its key is
// missing. List order is kept, so parents still precede their children.
Json FieldCodec<MixerGroups>::Write(const MixerGroups& v) {
    Json out = Json::array();
    for (const auto& g : v.list) {
        Json j{{"name", g.name}, {"volume", g.volume}};
        if (!g.parent.empty()) j["parent"] = g.parent;
        if (!g.exposeAs.empty()) j["exposeAs"] = g.exposeAs;
        out.push_back(std::move(j));
    }
    return out;
}

void FieldCodec<MixerOutput>::Read(const Json& j, MixerOutput& v, ReadContext& ctx) {
    // Null stands for no output, the form Write gives for an unset one.
    if (j.is_null()) {
        v = {};
        return;
    }
    if (!j.is_object() || !j.contains("mixer") || !j.contains("group")) {
        ctx.Expected("{\"mixer\": the mixer's path, \"group\": a group's name}", j);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() != "mixer" && it.key() != "group") {
            ContextKey kk(ctx, it.key());
            ctx.Fail(fmt::format("unknown key '{}' (expected mixer, group)", it.key()));
        }
    }
    AudioMixer* mixer = nullptr;
    {
        ContextKey km(ctx, "mixer");
        mixer = dynamic_cast<AudioMixer*>(ctx.Resolve(j["mixer"], TypeOf<AudioMixer>()));
        // mixer is dereferenced below without another check, so this relies on Fail not returning.
        if (!mixer) ctx.Fail("expected the path of an AudioMixer");
    }
    ContextKey kg(ctx, "group");
    std::string group;
    FieldCodec<std::string>::Read(j["group"], group, ctx);
    const int index = mixer->FindGroup(group);
    if (index < 0) {
        std::string names;
        for (const auto& g : mixer->groups.list) names += (names.empty() ? "" : ", ") + g.name;
        ctx.Fail(fmt::format("mixer '{}' has no group '{}' (groups: {})", mixer->Path(), group,
                             names.empty() ? "none" : names));
    }
    v.mixer = Ref<AudioMixer>(mixer);
    // The index fits only while the mixer's groups keep their order; the name beside it is what
    // Write stores.
    v.group = index;
    v.groupName = group;
}

Json FieldCodec<MixerOutput>::Write(const MixerOutput& v) {
    if (!v.IsSet()) return nullptr;
    return Json{{"mixer", v.mixer->Path()}, {"group", v.groupName}};
}

}  // namespace engine::reflect
