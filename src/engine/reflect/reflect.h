// reflect: the one registry of component and asset types.
//
// For every registered type it knows its names, its base, how to create one, its
// stored fields (read from data files, copied when cloning, listed by inspectors)
// and its published methods (called by name from event responses, scheduled calls
// and state-machine handlers). Types register themselves from a static
// initialiser in their own .cpp:
//
//   static const auto reg = engine::reflect::Register<Block>("Game::Block")
//       .Base<engine::Component>()
//       .Field("health", &Block::health)
//       .Method("OnHit", &Block::OnHit);
//
// Field values are decoded by FieldCodec<T>; codecs for numbers, strings, vectors,
// colours, enums, lists and Refs live here, and other modules add their own.
//
// What data may hold is declared with the field, right after it:
//
//       .Field("maxParticles", &ParticleSystem::maxParticles).Range(0, 10000)
//       .Field("levelEvents", &Level::levelEvents)          // a record: see RecordBuilder
//       .Field("allLevelTemplates", &LevelSettings::allLevelTemplates).Required()
//       .Field("value", &Dropdown::value).IndexInto("options")
//
// Range: every number of the value (each one of a vector or a list) lies in
// [min, max]. Required: a reference must be set, a list or string must not be
// empty. IndexInto: a whole number that is a valid index into a list field of the
// same object (0 is allowed while the list is empty). Data that breaks one is
// refused at load, with the rule in the message.
#pragma once

#include <any>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/base.h"

namespace engine::reflect {

using Json = nlohmann::json;

// A data error: what was expected, at which JSON pointer inside the file being read.
// Thrown while decoding and caught by the loader, which adds the file name.
class DataError : public std::runtime_error {
public:
    DataError(std::string pointer, std::string message)
        : std::runtime_error(pointer + ": " + message),
          pointer_(std::move(pointer)),
          message_(std::move(message)) {}
    const std::string& Pointer() const { return pointer_; }
    const std::string& Message() const { return message_; }

private:
    std::string pointer_;
    std::string message_;
};

// "a number", "a string", ... for error messages.
std::string DescribeJson(const Json& value);

class TypeInfo;

// What a decoder needs from whoever is reading: where it is, and how to resolve
// references (a path to an object of the file being read, or an asset path).
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // JSON pointer of the value being decoded, for messages.
    virtual std::string Pointer() const = 0;
    virtual void Push(std::string_view key) = 0;
    virtual void Pop() = 0;
    // The object a reference value names, of (or convertible to) `wanted`.
    // Throws DataError when it names nothing suitable.
    virtual Object* Resolve(const Json& value, const TypeInfo& wanted) = 0;

    [[noreturn]] void Fail(std::string_view message) const {
        throw DataError(Pointer(), std::string(message));
    }
    [[noreturn]] void Expected(std::string_view what, const Json& got) const {
        Fail(fmt::format("expected {}, got {}", what, DescribeJson(got)));
    }
};

// Scoped Push/Pop.
class ContextKey {
public:
    ContextKey(ReadContext& ctx, std::string_view key) : ctx_(ctx) { ctx_.Push(key); }
    ~ContextKey() { ctx_.Pop(); }

private:
    ReadContext& ctx_;
};

// Maps objects of a copied tree to their copies, so references inside it follow.
// Each object is added once; adding after a Find is allowed.
class Remap {
public:
    void Add(const Object* from, Object* to);
    // The copy of `from`, or nullptr when `from` is outside the copied tree.
    Object* Find(const Object* from) const;
    // Forgets every pair and keeps the memory, for the next copy.
    void Clear();

private:
    // A table open by the original's address, at most half full, whose memory
    // serves one copy after another: no node per copied object (a copy of a
    // tree of a thousand objects would otherwise allocate a thousand times) and
    // no sort before the first look-up. A slot is in use when it carries the
    // current stamp, so that forgetting every pair touches none.
    struct Slot {
        const Object* from = nullptr;
        Object* to = nullptr;
        std::uint32_t stamp = 0;
    };
    // The slot that holds `from`, or the free one where it would go.
    std::size_t SlotOf(const Object* from) const;
    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    int bits_ = 0;  // slots_.size() == 1 << bits_
    std::uint32_t stamp_ = 1;
};

// The numbers a field accepts, both ends included.
struct NumberRange {
    double min = -std::numeric_limits<double>::infinity();
    double max = std::numeric_limits<double>::infinity();
    // "in [0, 10000]", "of at least 0".
    std::string Describe() const;
};

// What data may hold in one field or record entry (see the opening comment).
struct ValueRules {
    std::optional<NumberRange> range;
    bool whole = false;       // an integer type, for messages
    bool canBeEmpty = false;  // the type has an empty value, so it can be Required
    bool required = false;
};

// Refuses (through ctx) a number of `value`, or of the lists inside it, outside
// the rules' range.
void CheckRange(const Json& value, const ValueRules& rules, ReadContext& ctx);
// Refuses (through ctx) a Required value that is not set.
[[noreturn]] void FailRequired(const std::string& typeName, ReadContext& ctx);

// Decoder, copier and remapper for one field type. Specialise for new field types.
// A codec may also give `static bool IsEmpty(const T&)` (so the field can be
// Required) and `static void CheckInside(const T&, ReadContext&)` (rules declared
// inside the value).
template <class T, class = void>
struct FieldCodec;

namespace detail {
template <class C, class T>
std::function<bool(const void*)> EmptyTest() {
    if constexpr (requires(const T& v) { C::IsEmpty(v); }) {
        return [](const void* p) { return C::IsEmpty(*static_cast<const T*>(p)); };
    } else {
        return nullptr;
    }
}
template <class C, class T>
void CheckInside(const T& value, ReadContext& ctx) {
    if constexpr (requires(const T& v, ReadContext& c) { C::CheckInside(v, c); }) C::CheckInside(value, ctx);
}
template <class M>
ValueRules RulesOf() {
    ValueRules rules;
    rules.whole = std::is_integral_v<M>;
    rules.canBeEmpty = EmptyTest<FieldCodec<M>, M>() != nullptr;
    return rules;
}

// The rule setters that fields and record entries share; Builder::LastRules()
// gives the rules of the one declared last.
template <class Builder>
class RuleSetters {
public:
    Builder& Range(double min, double max) {
        Rules().range = NumberRange{min, max};
        return Self();
    }
    Builder& AtLeast(double min) {
        Rules().range = NumberRange{min};
        return Self();
    }
    Builder& Required() {
        ENGINE_ASSERT(Rules().canBeEmpty, "Required() on a field whose type has no empty value");
        Rules().required = true;
        return Self();
    }

private:
    Builder& Self() { return static_cast<Builder&>(*this); }
    ValueRules& Rules() { return Self().LastRules(); }
};
}  // namespace detail

// Metadata attached to a field (inspector hints and the like).
struct FieldAttribute {
    virtual ~FieldAttribute() = default;
};

struct FieldInfo {
    std::string name;
    // Type name for messages and inspectors ("float", "reference to Level").
    std::string (*typeName)() = nullptr;
    // The C++ type of the field.
    std::type_index type = typeid(void);
    // The field inside an object of the owning type.
    std::function<void*(Object&)> access;
    std::function<void(const Json&, void*, ReadContext&)> read;
    std::function<Json(const void*)> write;
    std::function<void(const void*, void*)> copy;
    std::function<void(void*, const Remap&)> remap;
    std::vector<std::shared_ptr<const FieldAttribute>> attributes;
    // What data may hold (see the opening comment); checked by ReadField and CheckStored.
    ValueRules rules;
    std::string indexInto;
    // Whether a value counts as not set, for Required; null for types without the notion.
    std::function<bool(const void*)> isEmpty;
    // Checks the rules declared inside a value (the fields of a record).
    std::function<void(const void*, ReadContext&)> checkInside;

    template <class A>
    const A* Attribute() const {
        for (const auto& a : attributes) {
            if (auto* p = dynamic_cast<const A*>(a.get())) return p;
        }
        return nullptr;
    }
};

// A published method takes nothing or one argument of these kinds.
enum class ParamKind { None, Int, Float, Bool, String };
using Arg = std::variant<std::monostate, int, float, bool, std::string>;
const char* ParamKindName(ParamKind kind);

struct MethodInfo {
    std::string name;
    ParamKind param = ParamKind::None;
    // The return value, if any, wrapped (a timed routine, for instance).
    std::function<std::any(Object&, const Arg&)> invoke;
    // What invoke returns (typeid(void) for nothing), so a caller can tell a
    // value-returning method from one to run only for its effect without calling it.
    std::type_index result = typeid(void);
};

enum class TypeKind { Component, Asset, Other };

class TypeInfo {
public:
    std::string name;       // full, with namespaces: "Game::Scripts::Level"
    std::string shortName;  // last segment: "Level"
    std::type_index type = typeid(void);
    // Set when the registry is first used after registration (registration order
    // across files is unknown, so bases are linked late).
    const TypeInfo* base = nullptr;
    std::optional<std::type_index> baseType;
    TypeKind kind = TypeKind::Other;
    // Null for abstract types.
    std::function<std::unique_ptr<Object>()> create;
    // Fields and methods declared on this type only (see AllFields / FindMethod).
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Tests whether an object is of this type (or derived from it).
    std::function<bool(const Object&)> isInstance;

    bool IsA(const TypeInfo& other) const;
    // Fields of the bases first, then this type's, in declaration order. The
    // list is made once and kept until a registration changes the registry.
    const std::vector<const FieldInfo*>& AllFields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    // Searches this type, then its bases.
    const MethodInfo* FindMethod(std::string_view methodName) const;

private:
    mutable std::vector<const FieldInfo*> allFields_;
    mutable std::uint64_t allFieldsMadeIn_ = 0;  // the registry's generation then; 0: not made
};

// The registry. Registration happens before main(); lookups after.
class Registry {
public:
    static Registry& Get();

    TypeInfo& Add(std::string fullName, std::type_index type);
    const TypeInfo* Find(std::type_index type) const;
    // The type named `name`: its full name, or its short name when no other type
    // has that short name. The failure says which it is not ("unknown type 'Prat'",
    // "'Timer' names several types; give the full name with its namespaces").
    Result<const TypeInfo*> FindByName(std::string_view name) const;
    // As above, and the type must be of `kind` ("unknown component type 'Prat'",
    // "'Gadget' is not a component type").
    Result<const TypeInfo*> FindByName(std::string_view name, TypeKind kind) const;
    // The type data names `name` by, which must be of `kind` and creatable; the
    // failure says which of these it is not ("unknown component type 'Prat'").
    Result<const TypeInfo*> Resolve(std::string_view name, TypeKind kind) const;
    // The registered type of an object (its most derived registered type).
    const TypeInfo* TypeOf(const Object& object) const;
    std::vector<const TypeInfo*> All() const;
    // Counts the changes to what is registered (types, fields, links to bases),
    // so that what is derived from it knows when to be made again.
    std::uint64_t Generation() const { return generation_; }
    void FieldsChanged() { ++generation_; }

private:
    void Link() const;
    // FindByName, with `what` ("component ", "asset " or "") in the unknown-name failure.
    Result<const TypeInfo*> Lookup(std::string_view name, std::string_view what) const;
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    mutable bool linked_ = false;
    mutable std::uint64_t generation_ = 1;
};

template <class T>
const TypeInfo& TypeOf() {
    const TypeInfo* t = Registry::Get().Find(typeid(T));
    ENGINE_ASSERT(t, "type is not registered with the reflection registry");
    return *t;
}
template <class T>
const TypeInfo* FindType() {
    return Registry::Get().Find(typeid(T));
}

// Copy every stored field of `from` into `to` (same type), then nothing else.
void CopyFields(const TypeInfo& type, const Object& from, Object& to);
// Redirect references in `object`'s fields that point into a copied tree.
void RemapFields(const TypeInfo& type, Object& object, const Remap& remap);

// Reads one field's value from data into `object` and checks its range. Decoding
// errors are thrown as DataError through ctx, as codecs do.
void ReadField(const FieldInfo& field, const Json& value, Object& object, ReadContext& ctx);
// Checks the rules that look at a whole object once all its fields are read
// (Required, IndexInto, and those inside records), with ctx at the object's place
// in the file; throws DataError through ctx for the first that fails. Each field
// stands under the key `keyPrefix` + its name (an instance's override names one
// "Body:Dropdown.value").
void CheckStored(const TypeInfo& type, Object& object, ReadContext& ctx, std::string_view keyPrefix = {});

// ---------------------------------------------------------------------------
// Registration

namespace detail {

template <class T>
T ArgAs(const Arg& a) {
    if constexpr (std::is_enum_v<T>) {
        // Enumerations travel as their number.
        return static_cast<T>(ArgAs<int>(a));
    } else if constexpr (std::is_same_v<T, int>) {
        if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
        if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
        return std::holds_alternative<int>(a) ? std::get<int>(a) : 0;
    } else if constexpr (std::is_same_v<T, float>) {
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        return std::holds_alternative<float>(a) ? std::get<float>(a) : 0.0f;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto* i = std::get_if<int>(&a)) return *i != 0;
        return std::holds_alternative<bool>(a) ? std::get<bool>(a) : false;
    } else {
        return std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string();
    }
}

template <class P>
constexpr ParamKind KindOf() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>)
        return ParamKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ParamKind::Float;
    else if constexpr (std::is_same_v<D, bool>)
        return ParamKind::Bool;
    else {
        static_assert(std::is_same_v<D, std::string>,
                      "published methods take int, an enumeration, float, bool or std::string");
        return ParamKind::String;
    }
}

template <class R, class F>
std::any Wrap(F&& call) {
    if constexpr (std::is_void_v<R>) {
        call();
        return {};
    } else {
        return std::any(call());
    }
}
}  // namespace detail

template <class T>
class TypeBuilder : public detail::RuleSetters<TypeBuilder<T>> {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseType = std::type_index(typeid(B));
        return *this;
    }

    // Only for the roots of the component and asset hierarchies; others inherit it.
    TypeBuilder& Kind(TypeKind kind) {
        info_.kind = kind;
        return *this;
    }

    // `member` may be declared on T or on one of its bases.
    template <class M, class Owner>
    TypeBuilder& Field(std::string name, M Owner::*member,
                       std::vector<std::shared_ptr<const FieldAttribute>> attrs = {}) {
        static_assert(std::is_base_of_v<Owner, T>);
        using C = FieldCodec<M>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = &C::Name;
        f.type = typeid(M);
        f.access = [member](Object& o) -> void* { return &(static_cast<T&>(o).*member); };
        f.read = [](const Json& j, void* p, ReadContext& ctx) { C::Read(j, *static_cast<M*>(p), ctx); };
        f.write = [](const void* p) { return C::Write(*static_cast<const M*>(p)); };
        f.copy = [](const void* from, void* to) { *static_cast<M*>(to) = *static_cast<const M*>(from); };
        f.remap = [](void* p, const Remap& r) { C::RemapValue(*static_cast<M*>(p), r); };
        f.attributes = std::move(attrs);
        f.rules = detail::RulesOf<M>();
        f.isEmpty = detail::EmptyTest<C, M>();
        f.checkInside = [](const void* p, ReadContext& ctx) {
            detail::CheckInside<C>(*static_cast<const M*>(p), ctx);
        };
        info_.fields.push_back(std::move(f));
        Registry::Get().FieldsChanged();
        return *this;
    }

    // Rules for the field declared last: Range, AtLeast and Required (from
    // RuleSetters), and IndexInto (see the opening comment). `listField` is a
    // field of this type or of a base.
    TypeBuilder& IndexInto(std::string listField) {
        LastField().indexInto = std::move(listField);
        return *this;
    }

    template <class R, class Owner>
    TypeBuilder& Method(std::string name, R (Owner::*fn)()) {
        static_assert(std::is_base_of_v<Owner, T>);
        info_.methods.push_back({std::move(name), ParamKind::None,
                                 [fn](Object& o, const Arg&) {
                                     return detail::Wrap<R>([&] { return (static_cast<T&>(o).*fn)(); });
                                 },
                                 typeid(R)});
        return *this;
    }

    // A const parameterless method: typically a read-only property.
    template <class R, class Owner>
    TypeBuilder& Method(std::string name, R (Owner::*fn)() const) {
        static_assert(std::is_base_of_v<Owner, T>);
        info_.methods.push_back({std::move(name), ParamKind::None,
                                 [fn](Object& o, const Arg&) {
                                     return detail::Wrap<R>([&] { return (static_cast<const T&>(o).*fn)(); });
                                 },
                                 typeid(R)});
        return *this;
    }

    template <class R, class P, class Owner>
    TypeBuilder& Method(std::string name, R (Owner::*fn)(P)) {
        static_assert(std::is_base_of_v<Owner, T>);
        using D = std::remove_cvref_t<P>;
        info_.methods.push_back({std::move(name), detail::KindOf<P>(),
                                 [fn](Object& o, const Arg& a) {
                                     return detail::Wrap<R>(
                                         [&] { return (static_cast<T&>(o).*fn)(detail::ArgAs<D>(a)); });
                                 },
                                 typeid(R)});
        return *this;
    }

    // Implicit conversion lets the builder chain end in a static variable.
    operator bool() const { return true; }

private:
    friend class detail::RuleSetters<TypeBuilder>;
    FieldInfo& LastField() {
        ENGINE_ASSERT(!info_.fields.empty(), "a field rule comes right after its Field(...)");
        return info_.fields.back();
    }
    ValueRules& LastRules() { return LastField().rules; }

    TypeInfo& info_;
};

// Registers T under its full name (namespaces with "::").
template <class T>
TypeBuilder<T> Register(std::string fullName) {
    TypeInfo& info = Registry::Get().Add(std::move(fullName), typeid(T));
    if constexpr (std::is_base_of_v<Object, T> && !std::is_abstract_v<T> &&
                  std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<Object>(new T()); };
    }
    if constexpr (std::is_base_of_v<Object, T>) {
        info.isInstance = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    }
    return TypeBuilder<T>(info);
}

// ---------------------------------------------------------------------------
// Codecs for the common field types.

template <class T>
struct PlainCodec {
    static void RemapValue(T&, const Remap&) {}
};

namespace detail {
// A number that fits a float (a double such as 1e300 does not).
float ReadFloat(const Json& j, ReadContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<bool> : PlainCodec<bool> {
    static std::string Name() { return "bool"; }
    static void Read(const Json& j, bool& v, ReadContext& ctx) {
        if (!j.is_boolean()) ctx.Expected("true or false", j);
        v = j.get<bool>();
    }
    static Json Write(bool v) { return v; }
};

template <>
struct FieldCodec<int> : PlainCodec<int> {
    static std::string Name() { return "int"; }
    static void Read(const Json& j, int& v, ReadContext& ctx);
    static Json Write(int v) { return v; }
};

template <>
struct FieldCodec<float> : PlainCodec<float> {
    static std::string Name() { return "float"; }
    static void Read(const Json& j, float& v, ReadContext& ctx) { v = detail::ReadFloat(j, ctx); }
    static Json Write(float v) { return v; }
};

template <>
struct FieldCodec<double> : PlainCodec<double> {
    static std::string Name() { return "double"; }
    static void Read(const Json& j, double& v, ReadContext& ctx) {
        if (!j.is_number()) ctx.Expected("a number", j);
        v = j.get<double>();
    }
    static Json Write(double v) { return v; }
};

template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
    static std::string Name() { return "string"; }
    static void Read(const Json& j, std::string& v, ReadContext& ctx) {
        if (!j.is_string()) ctx.Expected("a string", j);
        v = j.get<std::string>();
    }
    static Json Write(const std::string& v) { return v; }
    static bool IsEmpty(const std::string& v) { return v.empty(); }
};

namespace detail {
void ReadFloats(const Json& j, float* out, int n, ReadContext& ctx);
}

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> : PlainCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static std::string Name() { return "vector" + std::to_string(N); }
    static void Read(const Json& j, V& v, ReadContext& ctx) { detail::ReadFloats(j, &v[0], N, ctx); }
    static Json Write(const V& v) {
        Json out = Json::array();
        for (int i = 0; i < N; ++i) out.push_back(v[i]);
        return out;
    }
};

// Rotations are written as Euler angles in degrees.
template <>
struct FieldCodec<Quaternion> : PlainCodec<Quaternion> {
    static std::string Name() { return "rotation"; }
    static void Read(const Json& j, Quaternion& q, ReadContext& ctx) {
        Vector3 e;
        detail::ReadFloats(j, &e[0], 3, ctx);
        q = math::FromEuler(e);
    }
    static Json Write(const Quaternion& q) {
        Vector3 e = math::ToEuler(q);
        return Json::array({e.x, e.y, e.z});
    }
};

// Enumerations: registered with their names; data may give the name or the number.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    // Bytes of the underlying type.
    int size = sizeof(int);
    // The number of the value held by `value`, which holds this enumeration (a
    // published method's result, say).
    int (*numberOf)(const std::any& value) = nullptr;
    const std::pair<std::string, int>* Find(std::string_view n) const;
    const std::pair<std::string, int>* Find(int v) const;
};
const EnumInfo* FindEnum(std::type_index type);
void AddEnum(std::type_index type, EnumInfo info);

template <class E>
void RegisterEnum(std::string name, std::vector<std::pair<std::string, E>> values) {
    EnumInfo info{std::move(name), {}};
    for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int>(v));
    info.size = static_cast<int>(sizeof(E));
    info.numberOf = [](const std::any& value) { return static_cast<int>(std::any_cast<E>(value)); };
    AddEnum(typeid(E), std::move(info));
}
template <class E>
const EnumInfo& EnumOf() {
    const EnumInfo* e = FindEnum(typeid(E));
    ENGINE_ASSERT(e, "enum is not registered");
    return *e;
}

namespace detail {
int ReadEnum(const Json& j, const EnumInfo& info, ReadContext& ctx);
}

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCodec<E> {
    static std::string Name() { return EnumOf<E>().name; }
    static void Read(const Json& j, E& v, ReadContext& ctx) {
        v = static_cast<E>(detail::ReadEnum(j, EnumOf<E>(), ctx));
    }
    static Json Write(E v) {
        const auto* entry = EnumOf<E>().Find(static_cast<int>(v));
        return entry ? Json(entry->first) : Json(static_cast<int>(v));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string Name() { return "list of " + FieldCodec<T>::Name(); }
    static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
        if (!j.is_array()) ctx.Expected("a list", j);
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ContextKey key(ctx, std::to_string(i));
            FieldCodec<T>::Read(j[i], out[i], ctx);
        }
        v = std::move(out);
    }
    static Json Write(const std::vector<T>& v) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(FieldCodec<T>::Write(e));
        return out;
    }
    static void RemapValue(std::vector<T>& v, const Remap& r) {
        for (auto& e : v) FieldCodec<T>::RemapValue(e, r);
    }
    static bool IsEmpty(const std::vector<T>& v) { return v.empty(); }
    static void CheckInside(const std::vector<T>& v, ReadContext& ctx) {
        for (size_t i = 0; i < v.size(); ++i) {
            ContextKey key(ctx, std::to_string(i));
            detail::CheckInside<FieldCodec<T>>(v[i], ctx);
        }
    }
};

// References to objects: a path inside the file being read, or an asset path;
// the reader decides which from the target type (see ReadContext::Resolve).
template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static std::string Name() { return "reference to " + TypeOf<T>().shortName; }
    static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return;
        }
        Object* o = ctx.Resolve(j, TypeOf<T>());
        T* t = dynamic_cast<T*>(o);
        if (!t) ctx.Fail(fmt::format("expected a reference to {}", TypeOf<T>().shortName));
        v = Ref<T>(t);
    }
    static Json Write(const Ref<T>& v);
    static void RemapValue(Ref<T>& v, const Remap& r) {
        if (Object* to = r.Find(v.Get())) v = Ref<T>(dynamic_cast<T*>(to));
    }
    static bool IsEmpty(const Ref<T>& v) { return !v.Get(); }
};

// Records: plain structs stored inside a field, written in data as an object of
// their fields. A struct becomes one by describing its fields:
//
//   struct Spring {
//       float stiffness = 1;
//       Ref<Transform> anchor;
//       static void Describe(RecordBuilder<Spring>& b) {
//           b.Field("stiffness", &Spring::stiffness);
//           b.Field("anchor", &Spring::anchor);
//       }
//   };
template <class T>
class RecordBuilder : public detail::RuleSetters<RecordBuilder<T>> {
public:
    struct Entry {
        std::string name;
        std::string typeName;
        std::function<void(const Json&, T&, ReadContext&)> read;
        std::function<Json(const T&)> write;
        std::function<void(T&, const Remap&)> remap;
        // Rules, as on fields (see the opening comment): Range, AtLeast, Required.
        ValueRules rules;
        std::function<bool(const T&)> isEmpty;
        std::function<void(const T&, ReadContext&)> checkInside;
    };
    template <class M>
    RecordBuilder& Field(std::string name, M T::*member) {
        using C = FieldCodec<M>;
        Entry e;
        e.name = std::move(name);
        e.typeName = C::Name();
        e.read = [member](const Json& j, T& t, ReadContext& ctx) { C::Read(j, t.*member, ctx); };
        e.write = [member](const T& t) { return C::Write(t.*member); };
        e.remap = [member](T& t, const Remap& r) { C::RemapValue(t.*member, r); };
        e.rules = detail::RulesOf<M>();
        if (auto empty = detail::EmptyTest<C, M>()) {
            e.isEmpty = [member, empty](const T& t) { return empty(&(t.*member)); };
        }
        e.checkInside = [member](const T& t, ReadContext& ctx) { detail::CheckInside<C>(t.*member, ctx); };
        entries.push_back(std::move(e));
        return *this;
    }
    std::vector<Entry> entries;

private:
    friend class detail::RuleSetters<RecordBuilder>;
    ValueRules& LastRules() {
        ENGINE_ASSERT(!entries.empty(), "a field rule comes right after its Field(...)");
        return entries.back().rules;
    }
};

template <class T>
concept Record = requires(RecordBuilder<T>& b) {
    T::Describe(b);
};

namespace detail {
template <class T>
const std::vector<typename RecordBuilder<T>::Entry>& RecordEntries() {
    static const auto entries = [] {
        RecordBuilder<T> b;
        T::Describe(b);
        return b.entries;
    }();
    return entries;
}
}  // namespace detail

template <class T>
requires Record<T>
struct FieldCodec<T, void> {
    static std::string Name() { return "record"; }
    static void Read(const Json& j, T& v, ReadContext& ctx) {
        if (!j.is_object()) ctx.Expected("an object", j);
        const auto& entries = detail::RecordEntries<T>();
        for (auto it = j.begin(); it != j.end(); ++it) {
            ContextKey key(ctx, it.key());
            const auto* e = FindEntry(entries, it.key());
            if (!e) {
                std::string names;
                for (const auto& en : entries) names += (names.empty() ? "" : ", ") + en.name;
                ctx.Fail(fmt::format("no field '{}' here (fields: {})", it.key(), names));
            }
            e->read(it.value(), v, ctx);
            CheckRange(it.value(), e->rules, ctx);
        }
    }
    static void CheckInside(const T& v, ReadContext& ctx) {
        for (const auto& e : detail::RecordEntries<T>()) {
            ContextKey key(ctx, e.name);
            if (e.rules.required && e.isEmpty(v)) FailRequired(e.typeName, ctx);
            e.checkInside(v, ctx);
        }
    }
    static Json Write(const T& v) {
        Json out = Json::object();
        for (const auto& e : detail::RecordEntries<T>()) out[e.name] = e.write(v);
        return out;
    }
    static void RemapValue(T& v, const Remap& r) {
        for (const auto& e : detail::RecordEntries<T>()) e.remap(v, r);
    }

private:
    template <class Entries>
    static const typename RecordBuilder<T>::Entry* FindEntry(const Entries& entries,
                                                             const std::string& name) {
        for (const auto& e : entries) {
            if (e.name == name) return &e;
        }
        return nullptr;
    }
};

// Writing references back needs their path; modules that can name objects set it.
using RefNamer = std::function<Json(const Object*)>;
void SetRefNamer(RefNamer namer);
Json NameRef(const Object* object);

template <class T>
Json FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>>::Write(const Ref<T>& v) {
    return NameRef(v.Get());
}

}  // namespace engine::reflect
