/*
 * Turns JSON files under the data folder into assets that are cached by path. A load goes through
 * LoadInternal, which answers from the cache or the list of failures, or else parses the file and
 * gives it to a DataReader of its own. The reader builds the object tree first, queueing component
 * values and checks, and fills them in once the tree stands, so that references can point
 * forwards. References to other assets come back into LoadInternal, and the set of paths being
 * loaded stops a cycle. Errors inside a file travel as exceptions up to LoadInternal, which keeps
 * one message per failed path. LoadProject supplies the tag and layer names that nodes are checked
 * against and the build list that Populate opens scenes from.
 */
#include <algorithm>
#include <cctype>
#include <exception>

#include "engine/assets/assets.h"
#include "engine/base/json_text.h"

namespace engine {

using reflect::Json;

namespace {

std::string FieldNames(const reflect::TypeInfo& type) {
    std::string out;
    for (const auto* f : type.AllFields()) out += (out.empty() ? "" : ", ") + f->name;
    return out.empty() ? "none" : out;
}

// Natural order, so "Levels/2" comes before "Levels/10".
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    // Walks both strings together, taking a run of digits on both sides as one unit. For
    // "Levels/2" and "Levels/10" the common "Levels/" is stepped over, then the runs "2" and "10"
    // are compared.
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) &&
            std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            // The longer run counts as the larger number, so runs of any length compare without
            // being converted and cannot overflow: "2" has one digit and "10" two, so 2 comes
            // first. Leading zeros count as digits, which puts "01" after "2".
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // One string is used up here and equal to the other so far, so the one with less left over
    // comes first: "Level" before "Level2". Two equal strings give false, as std::sort requires of
    // a strict order.
    return a.size() - i < b.size() - j;
}

// The fallback when neither LoadProject nor a current world has provided names. It is built on
// first use and lives until the program ends, so a reader can hold a reference to it.
const NameTable& DefaultNames() {
    static NameTable names;
    return names;
}

// A name from data as it can be shown in one log line: control characters
// escaped, bytes that are not UTF-8 replaced.
std::string Printable(std::string_view text) {
    // Dumping the text as a JSON string does the escaping, and the replace handler keeps invalid
    // UTF-8 from throwing. The dump has a quote at each end, even for empty text, and the next
    // line cuts off those two characters.
    const std::string quoted = Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    return quoted.substr(1, quoted.size() - 2);
}

// Shared by both forms of "scale", a single number and a list, and applied to the JSON value in
// ReadPose.
const reflect::ValueRules kScaleRules{reflect::NumberRange{0, Assets::kMaxScale}};

// Levels of scene objects in a stored tree (1 for an object without children).
int Height(const SceneObject& o) {
    // A childless object leaves this at 0 and returns 1; a root with a child and a grandchild
    // returns 3. ReadNode uses the result to count a template's levels before copying it.
    int below = 0;
    for (const auto& child : o.Children()) below = std::max(below, Height(*child));
    return below + 1;
}

}  // namespace

// Reads one data file. Errors are thrown as DataError and turned into one message
// by Assets::LoadInternal.
class DataReader : public reflect::ReadContext {
public:
    DataReader(Assets& assets, const NameTable& names) : assets_(assets), names_(names) {}

    // Joins the keys from the document's root down to the value being read: "template",
    // "children", "0" give "/template/children/0". Each key is escaped separately, because an
    // override key such as "Body/Arm:MeshRenderer.colour" has a slash of its own.
    std::string Pointer() const override {
        std::string out;
        for (const auto& k : keys_) out += "/" + EscapeJsonPointer(k);
        return out.empty() ? "/" : out;
    }
    void Push(std::string_view key) override { keys_.emplace_back(key); }
    void Pop() override { keys_.pop_back(); }
    const std::string& ObjectPath() const { return objectPath_; }

    // Turns a path in the data into the object a field points at. Asset paths load the other file
    // on the spot. Object paths are looked up in the tree of this file, so they work only after
    // root_ or roots_ is filled, which is why component values wait for ApplyPending.
    Object* Resolve(const Json& value, const reflect::TypeInfo& wanted) override {
        if (wanted.kind == reflect::TypeKind::Asset) {
            if (!value.is_string()) Expected(fmt::format("the path of a {} asset", wanted.shortName), value);
            const std::string path = value.get<std::string>();
            // LoadInternal is used rather than Load so that the failure is not logged or counted
            // here. Its message becomes part of this file's own error, and whoever asked for the
            // outer file decides whether to report it.
            auto a = assets_.LoadInternal(path, &wanted);
            if (!a) Fail(fmt::format("cannot use asset '{}': {}", Printable(path), a.Error()));
            return *a;
        }
        if (!value.is_string()) Expected("the path of an object in this file", value);
        // ReadAsset sets neither root_ nor roots_, so a field of a plain asset that wants an
        // object or component ends here.
        if (!root_ && roots_.empty()) Fail("an asset cannot refer to scene objects");
        const std::string path = value.get<std::string>();
        SceneObject* o = FindObject(path);
        if (!o) Fail(fmt::format("no object at path '{}' in this file", path));
        if (wanted.isInstance && wanted.type == typeid(SceneObject)) return o;
        if (wanted.kind != reflect::TypeKind::Component)
            Fail(fmt::format("cannot refer to a {}", wanted.shortName));
        Component* c = o->GetComponent(wanted);
        if (!c) Fail(fmt::format("object '{}' has no {} component", path, wanted.shortName));
        return c;
    }

    std::unique_ptr<Asset> ReadFile(const Json& doc, const std::string& path) {
        if (!doc.is_object()) Expected("an object with \"type\", \"template\" or \"scene\"", doc);
        // "template" is tested before "scene", and "scene" before "type". OnlyKeys then refuses
        // whatever stands beside the chosen key, so a file with both "template" and "scene" is an
        // error and not a silent choice.
        if (doc.contains("template")) {
            OnlyKeys(doc, {"template"});
            reflect::ContextKey k(*this, "template");
            auto tpl = std::make_unique<Template>();
            const auto slash = path.rfind('/');
            // The root is named after the last part of the path unless the node has a name:
            // "Blocks/Stone" gives "Stone".
            auto root = ReadNode(doc["template"], slash == std::string::npos ? path : path.substr(slash + 1));
            // Must be set before ApplyPending, since FindObject starts from it. The pointer stays
            // good when the tree moves into the template, because only ownership changes hands and
            // the object stays where it is.
            root_ = root.get();
            ApplyPending();
            CheckComponents();
            tpl->SetRoot(std::move(root));
            return tpl;
        }
        if (doc.contains("scene")) {
            OnlyKeys(doc, {"scene"});
            reflect::ContextKey k(*this, "scene");
            const Json& list = doc["scene"];
            if (!list.is_array()) Expected("a list of scene objects", list);
            auto scene = std::make_unique<SceneData>();
            for (size_t i = 0; i < list.size(); ++i) {
                reflect::ContextKey ki(*this, std::to_string(i));
                scene->roots.push_back(ReadNode(list[i], "Object"));
                // Kept in step with scene->roots, so that FindObject can search the roots by name.
                // No lookup happens until the whole list has been read, and a component in the
                // first root may therefore refer to the last one.
                roots_.push_back(scene->roots.back().get());
            }
            ApplyPending();
            CheckComponents();
            return scene;
        }
        if (doc.contains("type") || doc.contains("asset")) return ReadAsset(doc);
        Fail("expected an object with \"type\", \"template\" or \"scene\"");
    }

private:
    // A field value waiting for ApplyPending. The value points into the parsed document and the
    // target into the tree being built, so both must outlive the queue. The keys and object path
    // are copies, taken so that a late error still names the place where the value stands.
    struct Pending {
        Object* target;
        const reflect::FieldInfo* field;
        const Json* value;
        std::vector<std::string> keys;
        std::string objectPath;
    };
    // A component whose whole-object rules are checked once every value is in.
    // Its fields stand at `keys` + "/" + `prefix` + field name.
    struct Check {
        Component* component;
        const reflect::TypeInfo* type;
        std::vector<std::string> keys;
        // Empty for a component written out in "components". For an override "Block.reward" it is
        // "Block.", so a failed rule on that field is placed at ".../set/Block.reward", the key
        // that really is in the file.
        std::string prefix;
        std::string objectPath;
    };

    // Sets the object path for messages; left in place when an error unwinds, so
    // the message can name the object it happened in.
    class ObjectScope {
    public:
        ObjectScope(DataReader& r, std::string path) : r_(r), saved_(std::move(r.objectPath_)) {
            r_.objectPath_ = std::move(path);
        }
        ~ObjectScope() {
            // As an exception unwinds through nested scopes, each one skips the restore. The
            // innermost path is therefore still in objectPath_ when LoadInternal catches the error
            // and builds its message.
            if (std::uncaught_exceptions() == 0) r_.objectPath_ = std::move(saved_);
        }

    private:
        DataReader& r_;
        std::string saved_;
    };

    void OnlyKeys(const Json& obj, std::initializer_list<std::string_view> allowed) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
                std::string list;
                for (auto a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
                // Pushed before failing so that the error's pointer ends at the unknown key itself
                // and not at the object around it.
                reflect::ContextKey k(*this, it.key());
                Fail(fmt::format("unknown key '{}' (expected one of: {})", it.key(), list));
            }
        }
    }

    SceneObject* FindObject(const std::string& path) const {
        if (root_) {
            if (path.empty() || path == ".") return root_;
            // In a template the path leaves out the root's own name and is searched from the root,
            // so its child "Body" is simply "Body".
            Transform* t = root_->GetTransform().Find(path);
            return t ? &t->Owner() : nullptr;
        }
        const auto slash = path.find('/');
        const std::string first = path.substr(0, slash);
        // In a scene the first part picks the root: "Player/Body/Hand" looks for "Body/Hand" under
        // a root called "Player". Root names may repeat. If the rest is not found under one
        // "Player", the next one is tried, while a path without a slash takes the first root of
        // that name.
        for (SceneObject* r : roots_) {
            if (r->Name() != first) continue;
            if (slash == std::string::npos) return r;
            if (Transform* t = r->GetTransform().Find(path.substr(slash + 1))) return &t->Owner();
        }
        return nullptr;
    }

    std::unique_ptr<Asset> ReadAsset(const Json& doc) {
        // "asset" names the type when the type has a field called "type" of its own.
        const char* kindKey = doc.contains("asset") ? "asset" : "type";
        const reflect::TypeInfo* type = FindType(doc[kindKey], reflect::TypeKind::Asset, kindKey);
        auto made = type->create();
        // The cast holds because FindType was asked for a type of kind Asset. Ownership passes
        // straight from one smart pointer to the other.
        std::unique_ptr<Asset> asset(static_cast<Asset*>(made.release()));
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            if (it.key() == kindKey) continue;
            reflect::ContextKey k(*this, it.key());
            const reflect::FieldInfo* f = type->FindField(it.key());
            if (!f)
                Fail(fmt::format("{} has no field '{}' (fields: {})", type->shortName, it.key(),
                                 FieldNames(*type)));
            // Read at once and not queued, since a plain asset has no object tree to wait for. A
            // reference to another asset loads that file during this call.
            reflect::ReadField(*f, it.value(), *asset, *this);
        }
        // Comes after the loop because a rule may involve several fields, such as an index into a
        // list, and the file may give them in either order. It also catches a required field that
        // the file leaves out.
        reflect::CheckStored(*type, *asset, *this);
        return asset;
    }

    const reflect::TypeInfo* FindType(const Json& name, reflect::TypeKind kind, std::string_view key) {
        reflect::ContextKey k(*this, key);
        return FindTypeHere(name, kind);
    }
    // Used for override keys, where the type name is part of the key. That key is already the last
    // one in keys_, so nothing more is pushed, unlike in FindType.
    const reflect::TypeInfo* FindComponentType(const std::string& name) {
        return FindTypeHere(Json(name), reflect::TypeKind::Component);
    }
    const reflect::TypeInfo* FindTypeHere(const Json& name, reflect::TypeKind kind) {
        const char* what = kind == reflect::TypeKind::Asset ? "asset" : "component";
        if (!name.is_string()) Expected(fmt::format("the name of a {} type", what), name);
        // The name goes through Printable before the lookup because the registry's error may be
        // logged as it stands. A name of plain letters comes through unchanged.
        auto type = reflect::Registry::Get().Resolve(Printable(name.get<std::string>()), kind);
        if (!type) Fail(type.Error());
        return *type;
    }

    // Sets just the parts the node gives. A part left out keeps the object's present value, which
    // for an instance is the one copied from its template.
    void ReadPose(const Json& node, SceneObject& o) {
        Transform& t = o.GetTransform();
        if (node.contains("position")) {
            reflect::ContextKey k(*this, "position");
            Vector3 p;
            reflect::FieldCodec<Vector3>::Read(node["position"], p, *this);
            t.SetLocalPosition(p);
        }
        if (node.contains("rotation")) {
            reflect::ContextKey k(*this, "rotation");
            Quaternion q;
            reflect::FieldCodec<Quaternion>::Read(node["rotation"], q, *this);
            t.SetLocalRotation(q);
        }
        if (node.contains("scale")) {
            reflect::ContextKey k(*this, "scale");
            const Json& s = node["scale"];
            Vector3 v;
            // A single number scales all three axes alike: 2 becomes (2, 2, 2). The range check
            // below covers both forms, and the transform is touched only after it has passed.
            if (s.is_number()) {
                float uniform = 1;
                reflect::FieldCodec<float>::Read(s, uniform, *this);
                v = Vector3(uniform);
            } else {
                reflect::FieldCodec<Vector3>::Read(s, v, *this);
            }
            reflect::CheckRange(s, kScaleRules, *this);
            t.SetLocalScale(v);
        }
    }

    void ReadHeader(const Json& node, SceneObject& o) {
        if (node.contains("name")) {
            reflect::ContextKey k(*this, "name");
            // ReadNode falls back to the default name when "name" is not a string, and the refusal
            // comes here, where the pointer can end at "/name".
            if (!node["name"].is_string()) Expected("a string", node["name"]);
            o.SetName(node["name"].get<std::string>());
        }
        if (node.contains("tag")) {
            reflect::ContextKey k(*this, "tag");
            const Json& tag = node["tag"];
            if (!tag.is_string()) Expected("a tag name", tag);
            if (!names_.HasTag(tag.get<std::string>())) {
                std::string all;
                for (const auto& t : names_.Tags()) all += (all.empty() ? "" : ", ") + t;
                Fail(fmt::format("unknown tag '{}' (tags: {})", tag.get<std::string>(), all));
            }
            o.SetTag(tag.get<std::string>());
        }
        if (node.contains("layer")) {
            reflect::ContextKey k(*this, "layer");
            const Json& layer = node["layer"];
            if (!layer.is_string()) Expected("a layer name", layer);
            // A negative index means that the project has no layer of this name. The list in the
            // message skips layer slots without a name.
            const int index = names_.LayerIndex(layer.get<std::string>());
            if (index < 0) {
                std::string all;
                for (const auto& l : names_.Layers()) {
                    if (!l.empty()) all += (all.empty() ? "" : ", ") + l;
                }
                Fail(fmt::format("unknown layer '{}' (layers: {})", layer.get<std::string>(), all));
            }
            o.SetLayer(index);
        }
        if (node.contains("active")) {
            reflect::ContextKey k(*this, "active");
            if (!node["active"].is_boolean()) Expected("true or false", node["active"]);
            o.SetActive(node["active"].get<bool>());
        }
    }

    void ReadComponents(const Json& list, SceneObject& o, const std::string& objectPath) {
        reflect::ContextKey k(*this, "components");
        if (!list.is_array()) Expected("a list of components", list);
        for (size_t i = 0; i < list.size(); ++i) {
            reflect::ContextKey ki(*this, std::to_string(i));
            const Json& cj = list[i];
            if (!cj.is_object()) Expected("a component (an object with \"type\")", cj);
            // "component" names the type when the type has a field called "type" of its own.
            const char* kindKey = cj.contains("component") ? "component" : "type";
            if (!cj.contains(kindKey)) Fail("a component needs a \"type\"");
            const reflect::TypeInfo* type = FindType(cj[kindKey], reflect::TypeKind::Component, kindKey);
            Component* c = o.AddComponent(*type);
            // Recorded as soon as the component exists, before its fields are looked at, so that a
            // component with no fields at all still has its required references checked.
            checks_.push_back({c, type, keys_, "", objectPath});
            for (auto it = cj.begin(); it != cj.end(); ++it) {
                if (it.key() == kindKey) continue;
                reflect::ContextKey kf(*this, it.key());
                // Handled for every component type before the field lookup, so it needs no
                // registered field, and it takes effect at once instead of being queued.
                if (it.key() == "enabled") {
                    if (!it.value().is_boolean()) Expected("true or false", it.value());
                    c->SetEnabled(it.value().get<bool>());
                    continue;
                }
                const reflect::FieldInfo* f = type->FindField(it.key());
                if (!f) {
                    Fail(fmt::format("{} has no field '{}' (fields: {})", type->shortName, it.key(),
                                     FieldNames(*type)));
                }
                // Only the name of the field has been checked by now. The value is read in
                // ApplyPending, when the objects it may refer to exist. keys_ ends with the
                // field's key at this point and is copied with it.
                pending_.push_back({c, f, &it.value(), keys_, objectPath});
            }
        }
    }

    // "Body/Arm:MeshRenderer.colour" or "Block.reward".
    void ReadOverrides(const Json& set, SceneObject& instanceRoot, const std::string& objectPath) {
        reflect::ContextKey k(*this, "set");
        if (!set.is_object()) Expected("an object of \"[path:]Component.field\": value", set);
        for (auto it = set.begin(); it != set.end(); ++it) {
            reflect::ContextKey kk(*this, it.key());
            const std::string& key = it.key();
            const auto colon = key.find(':');
            const std::string path = colon == std::string::npos ? "" : key.substr(0, colon);
            const std::string rest = colon == std::string::npos ? key : key.substr(colon + 1);
            // "Body:MeshRenderer.colour" splits at the first colon into the path "Body" and the
            // rest "MeshRenderer.colour", and the rest splits at its last dot into type and field.
            // Without a colon the path is empty and the instance's root is meant. The test below
            // refuses a missing dot and an empty type or field.
            const auto dot = rest.rfind('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == rest.size()) {
                Fail("expected a key of the form \"[path:]Component.field\"");
            }
            SceneObject* target = &instanceRoot;
            if (!path.empty() && path != ".") {
                Transform* t = instanceRoot.GetTransform().Find(path);
                if (!t) Fail(fmt::format("the instance has no object at path '{}'", path));
                target = &t->Owner();
            }
            const reflect::TypeInfo* type = FindComponentType(rest.substr(0, dot));
            Component* c = target->GetComponent(*type);
            if (!c)
                Fail(fmt::format("object '{}' of the instance has no {} component", target->Name(),
                                 type->shortName));
            const std::string fieldName = rest.substr(dot + 1);
            const reflect::FieldInfo* f = type->FindField(fieldName);
            if (!f)
                Fail(fmt::format("{} has no field '{}' (fields: {})", type->shortName, fieldName,
                                 FieldNames(*type)));
            // The value is read as part of this file: an object path in it starts from this file's
            // root or scene, not from the root of the instance's template.
            pending_.push_back({c, f, &it.value(), keys_, objectPath});
            const std::string prefix = key.substr(0, key.size() - fieldName.size());
            // The override key is dropped so that the pointer ends at "set"; the prefix and the
            // field name then complete it. Components of the instance without an override get no
            // check here, as they were checked when the template itself was loaded.
            auto setKeys = keys_;
            setKeys.pop_back();
            checks_.push_back({c, type, std::move(setKeys), prefix, objectPath});
        }
    }

    std::unique_ptr<SceneObject> ReadNode(const Json& node, const std::string& defaultName) {
        if (!node.is_object()) Expected("a scene object (an object)", node);
        std::unique_ptr<SceneObject> o;
        std::string name = defaultName;
        if (node.contains("name") && node["name"].is_string()) name = node["name"].get<std::string>();
        // Built from the enclosing scope's path, because a node joins its parent only after it has
        // been read completely. A child "Body" read inside "Player" becomes "Player/Body".
        const std::string path = objectPath_.empty() || depth_ == 0 ? name : objectPath_ + "/" + name;
        ObjectScope scope(*this, path);
        // Counts the nodes now being read from the root down to this one, so a root sees 1. An
        // error leaves it raised, which does no harm because the reader is dropped with the failed
        // file.
        ++depth_;
        if (depth_ > Assets::kMaxObjectDepth) {
            Fail(fmt::format("scene objects nested deeper than {} levels", Assets::kMaxObjectDepth));
        }
        if (node.contains("instance")) {
            OnlyKeys(node, {"instance", "name", "tag", "layer", "active", "position", "rotation", "scale",
                            "set", "components", "children"});
            reflect::ContextKey k(*this, "instance");
            const Json& ref = node["instance"];
            if (!ref.is_string()) Expected("the path of a template", ref);
            const std::string templatePath = ref.get<std::string>();
            // Loads the template first if it is not cached yet. If that template leads back to a
            // file still being read, LoadInternal refuses it, so the recursion ends.
            auto loaded = assets_.LoadInternal(templatePath, &reflect::TypeOf<Template>());
            if (!loaded) Fail(fmt::format("cannot use template '{}': {}", Printable(templatePath), loaded.Error()));
            const auto& tpl = static_cast<const Template&>(**loaded);
            // The template's root takes this node's own level, hence the minus one. At depth 60 a
            // template 5 levels high reaches 59 + 5 = 64 and fits, while one of 6 levels reaches
            // 65 and is refused. Checking before the copy also keeps a chain of nested instances
            // within the limit.
            if (depth_ - 1 + Height(tpl.Root()) > Assets::kMaxObjectDepth) {
                Fail(fmt::format("scene objects nested deeper than {} levels with the objects of template '{}'",
                                 Assets::kMaxObjectDepth, Printable(templatePath)));
            }
            // A copy, since the cached template is shared by its instances, and the name, pose and
            // overrides that follow belong to this one alone.
            o = SceneObject::CopyStored(tpl.Root());
        } else {
            OnlyKeys(node, {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
                            "children"});
            o = SceneObject::CreateStored(name);
        }
        if (!node.contains("name") && node.contains("instance")) {
            // An instance keeps its template's name unless it is given one.
        } else {
            o->SetName(name);
        }
        ReadHeader(node, *o);
        ReadPose(node, *o);
        // Overrides come before "components" and "children", so they can reach only what the
        // template brought along. Anything this node adds gets its values where it is written.
        if (node.contains("set")) ReadOverrides(node["set"], *o, path);
        if (node.contains("components")) ReadComponents(node["components"], *o, path);
        if (node.contains("children")) {
            reflect::ContextKey k(*this, "children");
            const Json& list = node["children"];
            if (!list.is_array()) Expected("a list of scene objects", list);
            for (size_t i = 0; i < list.size(); ++i) {
                reflect::ContextKey ki(*this, std::to_string(i));
                // Children are appended, so an instance keeps those of its template and gains
                // these.
                o->AddStoredChild(ReadNode(list[i], "Object"));
            }
        }
        --depth_;
        return o;
    }

    // Field values go in once every object of the file exists, so references can
    // point anywhere in it.
    void ApplyPending() {
        const auto saved = keys_;
        for (const Pending& p : pending_) {
            keys_ = p.keys;
            // Each entry was queued under its own object, so keys and path are put back as they
            // were then. A bad value is thus reported at its place in the file, though it is read
            // long after the walk went past it.
            ObjectScope scope(*this, p.objectPath);
            reflect::ReadField(*p.field, *p.value, *p.target, *this);
        }
        pending_.clear();
        keys_ = saved;
    }

    // Rules that look at whole components (required references, indices into
    // lists), once every value of the file is in.
    void CheckComponents() {
        // Must follow ApplyPending: before that the queued values are not in, and a required
        // reference would look missing.
        const auto saved = keys_;
        for (const Check& c : checks_) {
            keys_ = c.keys;
            ObjectScope scope(*this, c.objectPath);
            reflect::CheckStored(*c.type, *c.component, *this, c.prefix);
        }
        checks_.clear();
        keys_ = saved;
    }

    Assets& assets_;
    const NameTable& names_;
    std::vector<std::string> keys_;
    std::string objectPath_;
    int depth_ = 0;
    // Set for a template, while roots_ serves a scene, and FindObject tells the two cases apart by
    // it. Neither owns its objects.
    SceneObject* root_ = nullptr;
    std::vector<SceneObject*> roots_;
    std::vector<Pending> pending_;
    std::vector<Check> checks_;
};

// ---------------------------------------------------------------------------

Assets::Assets(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {}

Result<Asset*> Assets::Load(std::string_view path, const reflect::TypeInfo& expected) {
    auto loaded = LoadInternal(path, &expected);
    if (loaded) return loaded;
    // A file that failed is reported once, however often it is asked for.
    if (auto it = failed_.find(path); it != failed_.end()) {
        if (it->second.reported) return loaded;
        it->second.reported = true;
    }
    // Engine::Step compares this count with the last one it saw and asks to quit when it has
    // grown.
    ++errors_;
    log::Error("assets", "{}", loaded.Error());
    return loaded;
}

Result<Asset*> Assets::TryLoad(std::string_view path, const reflect::TypeInfo& expected) {
    return LoadInternal(path, &expected);
}

Result<void> Assets::CheckDataPath(std::string_view relative) {
    // The test is on the text alone, so ".." is refused even inside a name such as "a..b". A NUL
    // would end the name early for the operating system, which would then open a different file
    // from the one shown in messages.
    if (relative.empty() || relative.front() == '/' || relative.find("..") != std::string_view::npos ||
        relative.find('\0') != std::string_view::npos) {
        return Fail(fmt::format("'{}' is not a data path (a path under the data folder, without \"..\" or NUL "
                                "characters)",
                                Printable(relative)));
    }
    return {};
}

Result<std::filesystem::path> Assets::DataFile(std::string_view relative) const {
    if (auto checked = CheckDataPath(relative); !checked) return Fail(checked.Error());
    // Joining with an absolute path would replace the data folder altogether, which is why a
    // leading slash is refused first. Whether the file exists is not looked at.
    return dataDir_ / std::filesystem::path(std::string(relative));
}

Result<Asset*> Assets::LoadInternal(std::string_view path, const reflect::TypeInfo* expected) {
    auto check = [&](Asset* a) -> Result<Asset*> {
        // Accepts the expected type and types derived from it; a null expectation accepts any
        // asset. A mismatch leaves the asset in the cache and records no failure, so a request for
        // the right type still succeeds.
        if (expected && !(expected->isInstance && expected->isInstance(*a))) {
            const reflect::TypeInfo* actual = reflect::Registry::Get().TypeOf(*a);
            return Fail(fmt::format("{}: is a {}, expected a {}",
                                    (dataDir_ / (std::string(path) + ".json")).string(),
                                    actual ? actual->shortName : "different asset", expected->shortName));
        }
        return a;
    };
    if (auto it = cache_.find(path); it != cache_.end()) return check(it->second.get());
    if (auto it = failed_.find(path); it != failed_.end()) return Fail(it->second.message);

    auto file = DataFile(std::string(path) + ".json");
    if (!file) return Fail(file.Error());
    const std::string fileName = file->string();
    // The path stays in loading_ while its file is being read. If A places an instance of B and B
    // one of A, the second request for A arrives here and fails, and the error passes out through
    // B to A.
    if (loading_.count(path)) return Fail(fmt::format("{}: refers to itself through its own instances", fileName));

    auto parsed = ReadDataFile(*file);
    if (!parsed) return Fail(failed_[std::string(path)].message = parsed.Error());
    // The project's names come first, then those of the current world, then the defaults. The
    // reader keeps only a reference to the table.
    const NameTable& names = names_                ? *names_
                             : World::TryCurrent() ? World::Current().Names()
                                                   : DefaultNames();
    DataReader reader(*this, names);
    loading_.emplace(path);
    std::unique_ptr<Asset> asset;
    std::string error;
    try {
        asset = reader.ReadFile(*parsed, std::string(path));
        if (asset) {
            asset->SetPath(std::string(path));
            // Runs inside the try, so an asset that rejects its values by throwing fails the load
            // just as a bad field does.
            asset->OnLoaded();
        }
    } catch (const reflect::DataError& e) {
        const std::string where =
            reader.ObjectPath().empty() ? "" : fmt::format(" (object '{}')", Printable(reader.ObjectPath()));
        error = fmt::format("{}: {}{}: {}", fileName, e.Pointer(), where, e.Message());
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", fileName, e.what());
    }
    // Runs after success and failure alike, since both catch blocks end normally. The iterator is
    // valid because the path was added above and a nested request for it is refused before it
    // could add or remove anything.
    loading_.erase(loading_.find(path));
    // Nothing half-loaded is kept, and a file that failed is not read again.
    if (!error.empty()) asset.reset();
    if (!asset) return Fail(failed_[std::string(path)].message = error);
    Asset* raw = asset.get();
    // The asset is cached before its type is checked, and the raw pointer was taken first because
    // the move empties the local one. The map holds it by pointer, so later insertions do not
    // change its address.
    cache_.emplace(std::string(path), std::move(asset));
    return check(raw);
}

Result<Json> Assets::ReadDataFile(const std::filesystem::path& file) const {
    auto text = ReadRegularFile(file, kMaxFileBytes);
    if (!text) return Fail(fmt::format("{}: cannot be read: {}", file.string(), text.Error()));
    // Two different outcomes: the test above covers a file that could not be read, for instance
    // one over the size limit, and an empty value here means that there is no such file.
    if (!*text) return Fail(fmt::format("{}: no such data file", file.string()));
    auto doc = ParseJsonText<Json>(**text);
    if (!doc) return Fail(fmt::format("{}: {}", file.string(), doc.Error()));
    return std::move(*doc);
}

std::vector<std::string> Assets::List(std::string_view folder) const {
    std::vector<std::string> out;
    std::error_code ec;
    const auto dir = dataDir_ / std::string(folder);
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception. Subfolders are not entered.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const std::string stem = entry.path().stem().string();
        // The project file is no asset.
        if (folder.empty() && stem == "project") continue;
        out.push_back(folder.empty() ? stem : std::string(folder) + "/" + stem);
    }
    // The directory iterator promises no order, so the result is sorted: "Levels/2", then
    // "Levels/10".
    std::sort(out.begin(), out.end(), NaturalLess);
    return out;
}

void Assets::Add(std::string path, std::unique_ptr<Asset> asset) {
    asset->SetPath(path);
    // Called before the asset is stored, so other code cannot find it unprepared. An exception
    // from it goes to the caller and leaves the cache unchanged.
    asset->OnLoaded();
    if (auto it = failed_.find(path); it != failed_.end()) failed_.erase(it);
    // Replaces and destroys an asset already stored under the path, so pointers to the old one
    // must no longer be in use.
    cache_[std::move(path)] = std::move(asset);
}

Result<void> Assets::LoadProject(World& world) {
    // Later loads read tags and layers through this pointer, so the world has to outlive them. The
    // new names are assigned into the same table further down, which keeps the pointer valid.
    names_ = &world.Names();
    world.SetSceneSource(this);
    const auto file = dataDir_ / "project.json";
    auto fail = [&](const std::string& message) -> Result<void> {
        ++errors_;
        log::Error("assets", "{}", message);
        return Fail(message);
    };
    auto here = [&](const std::string& message) { return fail(fmt::format("{}: {}", file.string(), message)); };
    auto parsed = ReadDataFile(file);
    if (!parsed) return fail(parsed.Error());
    const Json& doc = *parsed;
    if (!doc.is_object()) return here("/: expected an object with \"tags\", \"layers\" and \"scenes\"");
    auto strings = [&](const char* key, std::vector<std::string>& out, size_t max) -> Result<void> {
        // A missing list is no error and leaves the output empty.
        if (!doc.contains(key)) return {};
        const Json& list = doc[key];
        if (!list.is_array() || list.size() > max) {
            return here(fmt::format("/{}: expected a list of at most {} names", key, max));
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_string()) return here(fmt::format("/{}/{}: expected a name", key, i));
            out.push_back(list[i].get<std::string>());
        }
        return {};
    };
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Sections have to be added before this call, or their keys are refused as unknown.
        // "physics" is accepted even if no reader was added for it.
        const bool section = std::any_of(sections_.begin(), sections_.end(),
                                         [&](const auto& entry) { return entry.first == it.key(); });
        if (it.key() != "tags" && it.key() != "layers" && it.key() != "scenes" && it.key() != "physics" && !section) {
            return here(fmt::format("/{}: unknown key (expected tags, layers, scenes or physics)",
                                    EscapeJsonPointer(Printable(it.key()))));
        }
    }
    std::vector<std::string> tags, layers, scenes;
    if (auto read = strings("tags", tags, 1000); !read) return read;
    if (auto read = strings("layers", layers, NameTable::kMaxLayers); !read) return read;
    if (auto read = strings("scenes", scenes, 1000); !read) return read;
    // The whole build list is checked now, not when a scene first opens.
    for (size_t i = 0; i < scenes.size(); ++i) {
        auto scene = DataFile(scenes[i] + ".json");
        if (!scene) return here(fmt::format("/scenes/{}: {}", i, scene.Error()));
        std::error_code ec;
        // Checks only that the file is there and is a regular one. Its contents are parsed when
        // Populate first loads it.
        const auto status = std::filesystem::status(*scene, ec);
        if (!std::filesystem::exists(status)) {
            return here(fmt::format("/scenes/{}: no such data file {}", i, scene->string()));
        }
        if (!std::filesystem::is_regular_file(status)) {
            return here(fmt::format("/scenes/{}: {} is not a regular file", i, scene->string()));
        }
    }
    // Changes are made to a copy, so a section that fails leaves the world's names as they were.
    // An empty or missing "layers" list keeps the present layers, while the tags are passed on
    // either way.
    NameTable names = world.Names();
    names.SetTags(std::move(tags));
    if (!layers.empty()) names.SetLayers(std::move(layers));
    // Sections read against the new names; the names are kept only if all agree.
    for (const auto& [key, reader] : sections_) {
        auto read = reader(doc.contains(key) ? doc[key] : Json(), names);
        // The reader's message begins with a pointer inside its section, so "/ignore/0: ..." from
        // "physics" becomes "/physics/ignore/0: ...".
        if (!read) return here("/" + key + read.Error());
    }
    world.Names() = std::move(names);
    buildList_ = std::move(scenes);
    return {};
}

void Assets::AddProjectSection(std::string key, ProjectSection reader) {
    sections_.emplace_back(std::move(key), std::move(reader));
}

int Assets::SceneIndex(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i) {
        // Matches the bare scene name or the full path, and the first match wins. With
        // "Levels/Intro" and "Menus/Intro" listed, "Intro" gives 0 and "Menus/Intro" gives 1.
        if (SceneName(static_cast<int>(i)) == name || buildList_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

std::string Assets::SceneName(int buildIndex) const {
    // An index outside the build list throws std::out_of_range. That includes a negative one,
    // which the cast turns into a huge number.
    const std::string& path = buildList_.at(static_cast<size_t>(buildIndex));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Result<void> Assets::Populate(World& world, Scene& scene, int buildIndex) {
    // Goes through Load, so a scene that fails is logged and counted as a data error. The stored
    // roots remain in the cache, and opening the scene again does not read the file again.
    auto data = Load<SceneData>(buildList_.at(static_cast<size_t>(buildIndex)));
    if (!data) return Fail(data.Error());
    world.SetActiveScene(scene);
    world.InstantiateAll((*data)->roots);
    return {};
}

namespace {
// Registers the types while the program's static objects are being set up, so that they are known
// to the registry before the engine asks for its first file. The variable exists only to make the
// lambda run.
const bool g_registered = [] {
    reflect::Register<Asset>("engine::Asset").Kind(reflect::TypeKind::Asset);
    reflect::Register<Template>("engine::Template").Base<Asset>();
    reflect::Register<SceneData>("engine::SceneData").Base<Asset>();
    return true;
}();
}  // namespace

}  // namespace engine
