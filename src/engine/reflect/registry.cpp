/*
 * Keeps the descriptions of registered types and uses them to read, check, copy and remap objects
 * field by field. Registrations go in through Add; the next lookup runs Link, which joins types to
 * their bases, and a type's full field list is built on demand and kept until the generation
 * number changes. JSON values pass through a field's read function and then a range check, while
 * CheckStored examines an object that is already filled. Name lookups return a failed Result,
 * whereas value checks report through the ReadContext, whose nested keys say where the value sits.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/reflect/reflect.h"

namespace engine::reflect {

// An infinite end means that side is open, so only the finite bound is named; Range(1, 179) reads
// "in [1, 179]".
std::string NumberRange::Describe() const {
    if (std::isinf(max)) return fmt::format("of at least {}", min);
    if (std::isinf(min)) return fmt::format("of at most {}", max);
    return fmt::format("in [{}, {}]", min, max);
}

// Both bounds are inclusive. A list is checked element by element under its index as key, so the
// message points at the element; values that are neither lists nor numbers are passed over.
void CheckRange(const Json& value, const ValueRules& rules, ReadContext& ctx) {
    if (!rules.range) return;
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            ContextKey key(ctx, std::to_string(i));
            CheckRange(value[i], rules, ctx);
        }
        return;
    }
    if (!value.is_number()) return;
    const double v = value.get<double>();
    if (v < rules.range->min || v > rules.range->max) {
        ctx.Expected(fmt::format("{} {}", rules.whole ? "a whole number" : "a number", rules.range->Describe()),
                     value);
    }
}

void FailRequired(const std::string& typeName, ReadContext& ctx) {
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    const bool list = typeName.rfind("list of", 0) == 0;
    ctx.Fail(fmt::format("required {} is {}", typeName, list ? "empty" : "not set"));
}

// The codec runs first, so a value of the wrong type is reported as such before its range is
// looked at. The range check works on the JSON, not on the stored member.
void ReadField(const FieldInfo& field, const Json& value, Object& object, ReadContext& ctx) {
    field.read(value, field.access(object), ctx);
    CheckRange(value, field.rules, ctx);
}

// Checks what reading a single field cannot: required fields left empty, rules inside nested
// values, and indices that depend on the length of another field. keyPrefix goes before the field
// name in the reported key.
void CheckStored(const TypeInfo& type, Object& object, ReadContext& ctx, std::string_view keyPrefix) {
    for (const FieldInfo* f : type.AllFields()) {
        ContextKey key(ctx, std::string(keyPrefix) + f->name);
        const void* value = f->access(object);
        if (f->rules.required && f->isEmpty(value)) FailRequired(f->typeName(), ctx);
        f->checkInside(value, ctx);
        if (!f->indexInto.empty()) {
            const FieldInfo* list = type.FindField(f->indexInto);
            ENGINE_ASSERT(list, "IndexInto names a field the type does not have");
            const Json index = f->write(value);
            // The list's length is taken from its JSON form, because the field's C++ type is not
            // known here.
            const size_t count = list->write(list->access(object)).size();
            const auto i = index.is_number_integer() ? index.get<long long>() : -1;
            // With 3 entries, 0 to 2 pass and 3 fails; with an empty list only 0 passes, so a
            // default index is accepted. A non-integer became -1 above and fails in both cases.
            // The empty case has its own message because count - 1 would wrap around.
            if (i < 0 || (count > 0 && static_cast<size_t>(i) >= count) || (count == 0 && i != 0)) {
                if (count == 0) {
                    ctx.Fail(fmt::format("expected 0 while {} is empty, got {}", f->indexInto, DescribeJson(index)));
                }
                ctx.Fail(fmt::format("expected an index into {} (0 to {}), got {}", f->indexInto, count - 1,
                                     DescribeJson(index)));
            }
        }
    }
}

std::string DescribeJson(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "the number " + value.dump();
        case Json::value_t::string:
            // dump keeps the quotes and escapes, so the string "5" can be told from the number 5
            // in a message.
            return "the string " + value.dump();
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unreadable value";
    }
}

const char* ParamKindName(ParamKind kind) {
    switch (kind) {
        case ParamKind::None:
            return "nothing";
        case ParamKind::Int:
            return "int";
        case ParamKind::Float:
            return "float";
        case ParamKind::Bool:
            return "bool";
        case ParamKind::String:
            return "string";
    }
    return "?";
}

// Compares addresses, which works because the registry holds one TypeInfo per type. A type counts
// as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t == &other) return true;
    }
    return false;
}

// Returns the inherited fields too, root type first: a MeshRenderer's list has material and colour
// from Renderer before its own mesh and primitive. The list is rebuilt in place when the
// registry's generation has moved on, so don't hold the reference or its pointers across a
// registration.
const std::vector<const FieldInfo*>& TypeInfo::AllFields() const {
    // Copying and remapping a component's fields asks for them every time.
    const std::uint64_t now = Registry::Get().Generation();
    if (allFieldsMadeIn_ == now) return allFields_;
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    allFields_.clear();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& f : (*it)->fields) allFields_.push_back(&f);
    }
    allFieldsMadeIn_ = now;
    return allFields_;
}

// Searches from the most derived type upwards, so a field that repeats a base's name hides the
// base's. FindMethod follows the same order.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& f : t->fields) {
            if (f.name == fieldName) return &f;
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        for (const auto& m : t->methods) {
            if (m.name == methodName) return &m;
        }
    }
    return nullptr;
}

// A function-local static exists from its first use, so registrations that run during static
// initialisation can reach it whatever order the source files are initialised in.
Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

// Bases are resolved here rather than in Add, so a type may be registered before its base. The
// generation is raised because field lists built before the bases were joined would lack inherited
// fields.
void Registry::Link() const {
    if (linked_) return;
    linked_ = true;
    ++generation_;
    for (const auto& t : types_) {
        if (t->baseType) {
            auto it = byType_.find(*t->baseType);
            ENGINE_ASSERT(it != byType_.end(), "a registered type names a base that is not registered");
            t->base = it->second;
        }
    }
    // Needs the base pointers from the loop above. A type without a kind of its own takes that of
    // its nearest ancestor that has one.
    for (const auto& t : types_) {
        for (const TypeInfo* b = t->base; b && t->kind == TypeKind::Other; b = b->base) t->kind = b->kind;
    }
}

// Clears linked_ so that the next lookup links again; the base pointer is not set until then.
// Registering the same C++ type twice is an assertion failure.
TypeInfo& Registry::Add(std::string fullName, std::type_index type) {
    ENGINE_ASSERT(!byType_.count(type), "type registered twice");
    linked_ = false;
    ++generation_;
    auto info = std::make_unique<TypeInfo>();
    // "engine::Mesh" has its last "::" at 6, so the short name starts at 8: "Mesh". A name without
    // namespaces is its own short name.
    auto pos = fullName.rfind("::");
    info->shortName = pos == std::string::npos ? fullName : fullName.substr(pos + 2);
    info->name = std::move(fullName);
    info->type = type;
    // The pointer stays valid while types_ grows, because the vector moves the unique_ptrs and not
    // the TypeInfo objects.
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    byType_[type] = raw;
    return *raw;
}

const TypeInfo* Registry::Find(std::type_index type) const {
    Link();
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

namespace {
// The kind as a word before "type" in a message: "component ", "asset " or nothing.
std::string_view KindWord(TypeKind kind) {
    switch (kind) {
        case TypeKind::Component:
            return "component ";
        case TypeKind::Asset:
            return "asset ";
        case TypeKind::Other:
            break;
    }
    return "";
}
}  // namespace

// An exact full name wins at once, even if other types share it as a short name. Otherwise a short
// name must match just one type; a second match is an error rather than a choice by registration
// order. The `what` word only shapes the message.
Result<const TypeInfo*> Registry::Lookup(std::string_view name, std::string_view what) const {
    Link();
    for (const auto& t : types_) {
        if (t->name == name) return t.get();
    }
    const TypeInfo* found = nullptr;
    for (const auto& t : types_) {
        if (t->shortName != name) continue;
        if (found) {
            return Fail(fmt::format("'{}' names several types; give the full name with its namespaces", name));
        }
        found = t.get();
    }
    if (!found) return Fail(fmt::format("unknown {}type '{}'", what, name));
    return found;
}

Result<const TypeInfo*> Registry::FindByName(std::string_view name) const {
    return Lookup(name, "");
}

Result<const TypeInfo*> Registry::FindByName(std::string_view name, TypeKind kind) const {
    auto type = Lookup(name, KindWord(kind));
    if (type && (*type)->kind != kind) return Fail(fmt::format("'{}' is not a {}type", name, KindWord(kind)));
    return type;
}

// Stricter than FindByName: the type must also have a create function, so a type that is
// registered but cannot be made from data is refused here.
Result<const TypeInfo*> Registry::Resolve(std::string_view name, TypeKind kind) const {
    auto type = Lookup(name, KindWord(kind));
    if (type && ((*type)->kind != kind || !(*type)->create)) {
        return Fail(fmt::format("'{}' is not a {}type that data can create", name, KindWord(kind)));
    }
    return type;
}

// Looks up the exact type without falling back to a registered base, so an unregistered class
// gives null.
const TypeInfo* Registry::TypeOf(const Object& object) const {
    return Find(typeid(object));
}

std::vector<const TypeInfo*> Registry::All() const {
    Link();
    std::vector<const TypeInfo*> out;
    for (const auto& t : types_) out.push_back(t.get());
    return out;
}

// Open addressing: the top bits_ bits of the multiplied address pick the first slot, and
// collisions step to the next, wrapping by the mask. Returns the slot holding `from`, or the free
// one where it belongs; a slot with an old stamp counts as free. The table must not be empty, and
// needs a free slot for the loop to end.
std::size_t Remap::SlotOf(const Object* from) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(from)) * 0x9e3779b97f4a7c15ull) >>
        (64 - bits_));
    while (slots_[i].stamp == stamp_ && slots_[i].from != from) i = (i + 1) & mask;
    return i;
}

void Remap::Add(const Object* from, Object* to) {
    // Keeps the table at most half full: 64 slots take 32 entries, and the 33rd doubles them to
    // 128. Live entries are placed again because their position depends on bits_, which must
    // therefore change before SlotOf is called.
    if ((size_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old;
        old.swap(slots_);
        bits_ = std::max(bits_ + 1, 6);
        slots_.assign(std::size_t{1} << bits_, Slot{});
        for (const Slot& s : old) {
            if (s.stamp == stamp_) slots_[SlotOf(s.from)] = s;
        }
    }
    Slot& slot = slots_[SlotOf(from)];
    ENGINE_ASSERT(slot.stamp != stamp_, "an object is added to a remap once");
    slot = {from, to, stamp_};
    ++size_;
}

Object* Remap::Find(const Object* from) const {
    // Also covers a table that has no slots yet, where SlotOf could not run.
    if (size_ == 0) return nullptr;
    const Slot& slot = slots_[SlotOf(from)];
    return slot.stamp == stamp_ ? slot.to : nullptr;
}

// Raising the stamp frees the slots without touching them, and the table keeps its size for the
// next use.
void Remap::Clear() {
    size_ = 0;
    if (++stamp_ == 0) {
        // Once in four billion copies: no slot may carry a stamp that comes round again.
        std::fill(slots_.begin(), slots_.end(), Slot{});
        stamp_ = 1;
    }
}

// Copies registered fields only, inherited ones included. Both objects must be of `type` or derive
// from it, since the accessors are applied without a check. The const_cast is there because access
// takes a mutable object.
void CopyFields(const TypeInfo& type, const Object& from, Object& to) {
    for (const FieldInfo* f : type.AllFields()) {
        f->copy(f->access(const_cast<Object&>(from)), f->access(to));
    }
}

void RemapFields(const TypeInfo& type, Object& object, const Remap& remap) {
    for (const FieldInfo* f : type.AllFields()) f->remap(f->access(object), remap);
}

namespace detail {

float ReadFloat(const Json& j, ReadContext& ctx) {
    if (!j.is_number()) ctx.Expected("a number", j);
    const double d = j.get<double>();
    // Converting a double beyond the float range is undefined behaviour.
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        ctx.Expected(fmt::format("a number within ±{:g} (the range of a float)", std::numeric_limits<float>::max()), j);
    }
    return static_cast<float>(d);
}

// `out` must have room for n floats. The length must match exactly; if a later element is refused,
// the earlier ones have already been written.
void ReadFloats(const Json& j, float* out, int n, ReadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        ctx.Expected(fmt::format("a list of {} numbers", n), j);
    for (int i = 0; i < n; ++i) {
        ContextKey key(ctx, std::to_string(i));
        out[i] = ReadFloat(j[i], ctx);
    }
}

// Accepts a listed name or a listed number. The function has no return after its last error, so it
// relies on Fail and Expected not coming back.
int ReadEnum(const Json& j, const EnumInfo& info, ReadContext& ctx) {
    auto names = [&] {
        std::string s;
        for (const auto& [n, v] : info.values) s += (s.empty() ? "" : ", ") + n;
        return s;
    };
    if (j.is_string()) {
        if (const auto* e = info.Find(j.get<std::string>())) return e->second;
        ctx.Fail(fmt::format("expected one of {} ({}), got {}", info.name, names(), DescribeJson(j)));
    }
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        // Checked before the cast, or 4294967296 could wrap to 0 and pass as the value numbered 0.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
            if (info.Find(static_cast<int>(v))) return static_cast<int>(v);
        }
        ctx.Fail(fmt::format("expected one of {} ({}), got {}", info.name, names(), DescribeJson(j)));
    }
    ctx.Expected(fmt::format("a name of {} ({})", info.name, names()), j);
}

}  // namespace detail

void FieldCodec<int>::Read(const Json& j, int& v, ReadContext& ctx) {
    if (!j.is_number_integer()) ctx.Expected("a whole number", j);
    // Read wide and compared before narrowing: 3000000000 is reported instead of wrapping to a
    // negative int, and v keeps its old value.
    const auto wide = j.get<long long>();
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        ctx.Expected("a 32-bit whole number", j);
    }
    v = static_cast<int>(wide);
}

namespace {
std::map<std::type_index, EnumInfo>& Enums() {
    static std::map<std::type_index, EnumInfo> enums;
    return enums;
}
RefNamer& Namer() {
    static RefNamer namer;
    return namer;
}
}  // namespace

const std::pair<std::string, int>* EnumInfo::Find(std::string_view n) const {
    for (const auto& e : values) {
        if (e.first == n) return &e;
    }
    return nullptr;
}
// If two names share a number, the one listed first is returned.
const std::pair<std::string, int>* EnumInfo::Find(int v) const {
    for (const auto& e : values) {
        if (e.second == v) return &e;
    }
    return nullptr;
}

const EnumInfo* FindEnum(std::type_index type) {
    auto it = Enums().find(type);
    return it == Enums().end() ? nullptr : &it->second;
}
// Adding a type again replaces its entry. Pointers from FindEnum survive other additions, as map
// nodes do not move.
void AddEnum(std::type_index type, EnumInfo info) {
    Enums()[type] = std::move(info);
}

void SetRefNamer(RefNamer namer) {
    Namer() = std::move(namer);
}
// A null object and an unset namer both give JSON null.
Json NameRef(const Object* object) {
    if (!object) return nullptr;
    return Namer() ? Namer()(object) : Json(nullptr);
}

}  // namespace engine::reflect
