// base: what every other engine module stands on.
//
// - Object identity: every engine object (scene object, component, asset) has a
//   process-unique id and an anchor that outlives it.
// - Ref<T>: a non-owning reference that reads as none once its target has been
//   destroyed. Owners (scenes, scene objects, the asset cache) hold the objects;
//   everyone else holds Refs.
// - Logging with a subsystem tag, and a capture for tests.
// - The random source, seedable for reproducible runs.
// - Vectors and quaternions (glm) and the rotation conventions.
// - Result<T> (result.h): what every fallible call at a module boundary returns.
// - HandlerList<T> (handler_list.h): every list of handlers or listeners, with one
//   rule for handlers that add or remove handlers while the list is being called.
// - ReadRegularFile (files.h): reading a file from outside the program, bounded
//   and never blocking; ParseJsonText (json_text.h, included on its own) parses
//   its JSON strictly (duplicate keys, numbers out of range, nesting depth).
// - coroutine.h and number_text.h: the coroutine types and floating-point text
//   conversions under names that every standard library the tree builds with
//   provides alike.
//
// Conventions (used by every module and all data files):
//   * Coordinates are left-handed as seen on screen: +x right, +y up, +z forward.
//     A camera with identity rotation looks along +z.
//   * Angles in the public API and in data are degrees.
//   * Euler angles (x, y, z) rotate about z first, then x, then y, all about the
//     parent's axes: q = qy * qx * qz. Reading Euler angles back gives each in [0, 360).
//   * A positive rotation about y turns +z towards +x (a turn to the right seen from above).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/base/assert.h"
#include "engine/base/files.h"
#include "engine/base/handler_list.h"
#include "engine/base/result.h"

namespace engine {

// ---------------------------------------------------------------------------
// Math
using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace math {
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;

// Euler angles in degrees (see the convention above) to a rotation and back.
Quaternion FromEuler(const Vector3& degrees);
Vector3 ToEuler(const Quaternion& q);
// Rotation whose +z points along forward and whose +y is as close to up as possible.
// A zero forward gives the identity.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Smallest angle between two rotations, in degrees.
float Angle(const Quaternion& a, const Quaternion& b);
bool Approximately(float a, float b, float epsilon = 1e-5f);
}  // namespace math

// ---------------------------------------------------------------------------
// Object identity

class Object;
class World;

namespace detail {
// Lives as long as any Ref to the object; `target` is cleared when the object's
// destruction takes effect.
struct Anchor {
    Object* target = nullptr;
};
}  // namespace detail

using ObjectId = std::uint64_t;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // False once the object's destruction has taken effect (the memory may still
    // be held until the owner releases it at a safe point).
    bool IsAlive() const { return anchor_->target != nullptr; }

    const std::shared_ptr<detail::Anchor>& Anchor() const { return anchor_; }

protected:
    // Makes every Ref to this object read as none. Called by the owner when the
    // destruction takes effect; idempotent.
    void MarkDestroyed() { anchor_->target = nullptr; }
    friend class World;

private:
    ObjectId id_;
    std::shared_ptr<detail::Anchor> anchor_;
};

// How a Ref finds the anchor of a target. Objects carry their own; a type that is
// part of an object (a transform, say) specialises this to borrow its owner's.
template <class T, class = void>
struct AnchorOf {
    static const std::shared_ptr<detail::Anchor>& Get(const T& t) {
        return static_cast<const Object&>(t).Anchor();
    }
};

// A non-owning reference. Compares equal to nullptr once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) anchor_ = AnchorOf<std::remove_const_t<T>>::Get(*target);
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), anchor_(other.anchor_) {}

    // The target, or nullptr once it is destroyed.
    T* Get() const { return anchor_ && anchor_->target ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        ENGINE_ASSERT(p, "dereferenced a Ref whose target is none");
        return p;
    }
    T& operator*() const { return *operator->(); }

    template <class U>
    Ref<U> Cast() const {
        Ref<U> out;
        if (U* u = dynamic_cast<U*>(Get())) out = Ref<U>(u);
        return out;
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.Get() == b.Get();
    }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    template <class U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Anchor> anchor_;
};

// ---------------------------------------------------------------------------
// The current instance of a service.
//
// Services of which one lives per engine (the world, the clock, the assets, ...)
// derive from Installed<T>: the newest live instance is T::Current(), reachable
// from game code, and destroying it makes the one before it current again. Tests
// make their own instances the same way.
template <class T>
class Installed {
public:
    static T& Current() {
        ENGINE_ASSERT(current_, "no instance of this service exists");
        return *static_cast<T*>(current_);
    }
    static T* TryCurrent() { return static_cast<T*>(current_); }

    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

protected:
    // Kept as the base: the cast to T is only valid once T is constructed.
    Installed() : previous_(current_) { current_ = this; }
    ~Installed() {
        if (current_ == this) current_ = previous_;
    }

private:
    inline static Installed* current_ = nullptr;
    Installed* previous_;
};

// ---------------------------------------------------------------------------
// Logging. Lines go to the console through spdlog as "[level] [tag] text".
namespace log {

enum class Level { Debug, Info, Warning, Error, Off };

struct Line {
    Level level;
    std::string tag;
    std::string text;
};

void SetLevel(Level level);
Level GetLevel();
// "debug", "info", "warning" (or "warn"), "error", "off"; a failure naming the
// word and the accepted ones for anything else.
Result<Level> ParseLevel(std::string_view name);
const char* LevelName(Level level);

void Write(Level level, std::string_view tag, std::string_view text);

template <class... Args>
void Debug(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    if (GetLevel() <= Level::Debug) Write(Level::Debug, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Info(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    if (GetLevel() <= Level::Info) Write(Level::Info, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    if (GetLevel() <= Level::Warning) Write(Level::Warning, tag, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Error(std::string_view tag, fmt::format_string<Args...> f, Args&&... args) {
    if (GetLevel() <= Level::Error) Write(Level::Error, tag, fmt::format(f, std::forward<Args>(args)...));
}

// Receives every line written at or above the current level (HandlerList's rule
// when listeners change during a line). Returns an id for RemoveListener.
HandlerId AddListener(std::function<void(const Line&)> listener);
void RemoveListener(HandlerId id);

// Records every line written while it lives (whatever the console level), for tests.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<Line>& Lines() const { return lines_; }
    // Lines with this tag, or all when tag is empty, as plain texts.
    std::vector<std::string> Texts(std::string_view tag = {}) const;
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }

private:
    HandlerId id_;
    Level previous_;
    std::vector<Line> lines_;
};

}  // namespace log

// ---------------------------------------------------------------------------
// Random source. One process-wide generator; the game seeds it from --seed.
namespace random {
void Seed(std::uint64_t seed);
// Integer in [min, max); min when max <= min.
int Range(int min, int max);
// Float in [min, max], both ends included.
float Range(float min, float max);
// Float in [0, 1].
float Value();
}  // namespace random

}  // namespace engine
