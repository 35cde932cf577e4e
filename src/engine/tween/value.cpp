// Value tweens (anything with a getter and a setter) and the transform tweens
// built on them.
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace engine::tween {

namespace {

// How each kind of value is blended and offset. Vectors and floats blend
// linearly (exact at both ends); rotations by spherical interpolation.
template <class T>
struct Blend {
    // The weights also hold outside 0 to 1, so an easing that overshoots carries the value past
    // its end: from 2 to 10, f 0.25 gives 4 and f 1.1 gives 10.8.
    static T Lerp(const T& a, const T& b, float f) { return a * (1.0f - f) + b * f; }
    // Offset and Shift belong together: shifting the first value by the offset gives the second
    // again. Incremental loops rely on that to move a start and end pair on.
    static T Offset(const T& from, const T& to) { return to - from; }
    static T Shift(const T& value, const T& offset) { return value + offset; }
};

template <>
struct Blend<Quaternion> {
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float f) {
        // The ends are returned as given, without the rounding that slerp and normalize would add,
        // so a finished rotation equals its target.
        if (f == 0.0f) return a;
        if (f == 1.0f) return b;
        return glm::normalize(glm::slerp(a, b, f));
    }
    // Quaternion products depend on their order. The offset is what multiplies the first rotation
    // on the left to give the second, so Shift has to multiply on the left as well.
    static Quaternion Offset(const Quaternion& from, const Quaternion& to) { return to * glm::inverse(from); }
    static Quaternion Shift(const Quaternion& value, const Quaternion& offset) {
        return glm::normalize(offset * value);
    }
};

// Three pairs of values are kept, each set from the one before it: the pair from Capture, the pair
// for this play, and the pair for this loop, which Render blends. Incremental loops move the last
// pair, ContinueFromEnd moves the play pair, and Rewind sets both back to the first.
template <class T>
class ValueTween final : public Tween {
  public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    // The end value, given the start value read when the tween starts.
    using EndFor = std::function<T(const T&)>;

    ValueTween(Getter get, Setter set, EndFor endFor, float duration)
        : Tween(duration), get_(std::move(get)), set_(std::move(set)), endFor_(std::move(endFor)) {}

  private:
    using B = Blend<T>;

    void Capture() override {
        first_ = get_();
        firstEnd_ = endFor_(first_);
        runStart_ = start_ = first_;
        runEnd_ = end_ = firstEnd_;
    }

    void Render() override { set_(B::Lerp(start_, end_, EasedFraction())); }

    void BeginNextLoop() override {
        if (GetLoopType() != LoopType::Incremental) return;
        // The change has to be taken before start_ is overwritten. With 0 to 10, the next loops
        // run 10 to 20 and 20 to 30.
        const T change = B::Offset(start_, end_);
        start_ = end_;
        end_ = B::Shift(end_, change);
    }

    void Rewind() override {
        // Before a capture the pairs hold defaults, and writing those would replace the real
        // value.
        if (!Captured()) return;
        runStart_ = start_ = first_;
        runEnd_ = end_ = firstEnd_;
        if (LinksAlive()) set_(first_);
    }

    // Undoes the shifts made by BeginNextLoop but keeps those made by ContinueFromEnd, since it
    // goes back to the play's pair and not to the first. The setter is not called; the next Render
    // shows the change.
    void ResetPlay() override {
        start_ = runStart_;
        end_ = runEnd_;
    }

    void ContinueFromEnd() override {
        if (!Captured()) return;
        // An even number of yoyo loops ends where it began.
        const bool endsAtStart = GetLoopType() == LoopType::Yoyo && Loops() % 2 == 0;
        const T last = endsAtStart ? start_ : end_;
        // The whole play moves by the distance it covered. Three incremental loops of 0 to 10
        // finish at 30, so the next play runs 30 to 40; two yoyo loops finish at 0, the change is
        // zero and the play repeats unchanged.
        const T change = B::Offset(runStart_, last);
        runStart_ = last;
        runEnd_ = B::Shift(runEnd_, change);
    }

    Getter get_;
    Setter set_;
    EndFor endFor_;
    T first_{}, firstEnd_{};   // at the first start
    T runStart_{}, runEnd_{};  // of this play (moved on by incremental sequence loops)
    T start_{}, end_{};        // of this loop (moved on by incremental loops)
};

template <class T>
std::function<T(const T&)> Fixed(T to) {
    return [to](const T&) { return to; };
}

template <class T>
TweenHandle Make(std::function<T()> get, std::function<void(T)> set, std::function<T(const T&)> endFor,
                 float duration) {
    ENGINE_ASSERT(get && set, "a value tween needs a getter and a setter");
    TweenHandle tween =
        std::make_shared<ValueTween<T>>(std::move(get), std::move(set), std::move(endFor), duration);
    Tweens::Current().Add(tween);
    return tween;
}

// The transform's object becomes target and link. The getters and setters hold
// a Ref, and the link check keeps them from running once it reads none.
TweenHandle On(Transform& transform, TweenHandle tween) {
    SceneObject& owner = transform.Owner();
    tween->SetTarget(&owner).SetLink(owner);
    return tween;
}

enum class Where { World, Local };

TweenHandle MoveTo(Transform& transform, Where where, Vector3 to, float duration) {
    // The lambdas copy this Ref; capturing the Transform reference itself could leave them
    // dangling if the object is destroyed while the tween still exists.
    Ref<Transform> t(transform);
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    if (where == Where::World) {
        get = [t] { return t->Position(); };
        set = [t](Vector3 v) { t->SetPosition(v); };
    } else {
        get = [t] { return t->LocalPosition(); };
        set = [t](Vector3 v) { t->SetLocalPosition(v); };
    }
    return On(transform, Make<Vector3>(std::move(get), std::move(set), Fixed(to), duration));
}

TweenHandle MoveAxis(Transform& transform, Where where, int axis, float to, float duration) {
    Ref<Transform> t(transform);
    const bool world = where == Where::World;
    auto get = [t, world, axis] { return (world ? t->Position() : t->LocalPosition())[axis]; };
    auto set = [t, world, axis](float v) {
        // The whole position is read again on each write and one component replaced, so tweens on
        // different axes of one transform can run together without undoing each other.
        Vector3 p = world ? t->Position() : t->LocalPosition();
        p[axis] = v;
        world ? t->SetPosition(p) : t->SetLocalPosition(p);
    };
    return On(transform, Make<float>(get, set, Fixed(to), duration));
}

TweenHandle RotateTo(Transform& transform, Where where, std::function<Vector3(const Vector3&)> eulerEnd,
                     float duration, RotateMode mode) {
    Ref<Transform> t(transform);
    const bool world = where == Where::World;
    // Shortest blends quaternions, so a turn from 0 to 350 degrees goes 10 degrees backwards. The
    // other path blends the Euler angles as plain numbers, so 0 to 720 makes two full turns.
    if (mode == RotateMode::Shortest) {
        auto get = [t, world] { return world ? t->Rotation() : t->LocalRotation(); };
        auto set = [t, world](Quaternion q) { world ? t->SetRotation(q) : t->SetLocalRotation(q); };
        auto end = [eulerEnd](const Quaternion& start) {
            return math::FromEuler(eulerEnd(math::ToEuler(start)));
        };
        return On(transform, Make<Quaternion>(get, set, end, duration));
    }
    auto get = [t, world] { return world ? t->EulerAngles() : t->LocalEulerAngles(); };
    auto set = [t, world](Vector3 e) { world ? t->SetEulerAngles(e) : t->SetLocalEulerAngles(e); };
    return On(transform, Make<Vector3>(get, set, std::move(eulerEnd), duration));
}

}  // namespace

// The To overloads set no target and no link, unlike the transform tweens, so whatever get and set
// refer to has to outlive the tween unless the caller adds a link.
TweenHandle To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
    return Make<float>(std::move(get), std::move(set), Fixed(to), duration);
}
TweenHandle To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration) {
    return Make<Vector2>(std::move(get), std::move(set), Fixed(to), duration);
}
TweenHandle To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration) {
    return Make<Vector3>(std::move(get), std::move(set), Fixed(to), duration);
}
TweenHandle To(std::function<Vector4()> get, std::function<void(Vector4)> set, Vector4 to, float duration) {
    return Make<Vector4>(std::move(get), std::move(set), Fixed(to), duration);
}

TweenHandle Move(Transform& transform, Vector3 to, float duration) {
    return MoveTo(transform, Where::World, to, duration);
}
TweenHandle MoveX(Transform& transform, float to, float duration) {
    return MoveAxis(transform, Where::World, 0, to, duration);
}
TweenHandle MoveY(Transform& transform, float to, float duration) {
    return MoveAxis(transform, Where::World, 1, to, duration);
}
TweenHandle MoveZ(Transform& transform, float to, float duration) {
    return MoveAxis(transform, Where::World, 2, to, duration);
}
TweenHandle LocalMove(Transform& transform, Vector3 to, float duration) {
    return MoveTo(transform, Where::Local, to, duration);
}
TweenHandle LocalMoveX(Transform& transform, float to, float duration) {
    return MoveAxis(transform, Where::Local, 0, to, duration);
}
TweenHandle LocalMoveY(Transform& transform, float to, float duration) {
    return MoveAxis(transform, Where::Local, 1, to, duration);
}
TweenHandle LocalMoveZ(Transform& transform, float to, float duration) {
    return MoveAxis(transform, Where::Local, 2, to, duration);
}

TweenHandle Scale(Transform& transform, Vector3 to, float duration) {
    Ref<Transform> t(transform);
    auto get = [t] { return t->LocalScale(); };
    auto set = [t](Vector3 s) { t->SetLocalScale(s); };
    return On(transform, Make<Vector3>(get, set, Fixed(to), duration));
}
TweenHandle Scale(Transform& transform, float uniform, float duration) {
    return Scale(transform, Vector3(uniform), duration);
}

TweenHandle Rotate(Transform& transform, Vector3 eulerTo, float duration, RotateMode mode) {
    return RotateTo(transform, Where::World, Fixed(eulerTo), duration, mode);
}
TweenHandle LocalRotate(Transform& transform, Vector3 eulerTo, float duration, RotateMode mode) {
    return RotateTo(transform, Where::Local, Fixed(eulerTo), duration, mode);
}
// The end is the start read at capture plus the delta, blended as Euler angles. From 30 degrees, a
// delta of 360 ends at 390 and makes a full turn, which the shortest path would reduce to nothing.
TweenHandle RotateBy(Transform& transform, Vector3 eulerDelta, float duration) {
    auto end = [eulerDelta](const Vector3& start) { return start + eulerDelta; };
    return RotateTo(transform, Where::World, end, duration, RotateMode::Beyond360);
}
TweenHandle LocalRotateBy(Transform& transform, Vector3 eulerDelta, float duration) {
    auto end = [eulerDelta](const Vector3& start) { return start + eulerDelta; };
    return RotateTo(transform, Where::Local, end, duration, RotateMode::Beyond360);
}

TweenHandle LookAt(Transform& transform, Vector3 worldPoint, float duration, Vector3 up) {
    Ref<Transform> t(transform);
    auto get = [t] { return t->Rotation(); };
    auto set = [t](Quaternion q) { t->SetRotation(q); };
    // This runs when the tween starts: the direction is taken from the position at that moment,
    // and later movement of the transform does not change the end rotation.
    auto end = [t, worldPoint, up](const Quaternion& start) {
        const Vector3 forward = worldPoint - t->Position();
        // Looking at its own position leaves the rotation as it is.
        if (glm::dot(forward, forward) < 1e-12f) return start;
        return math::LookRotation(forward, up);
    };
    return On(transform, Make<Quaternion>(get, set, end, duration));
}

}  // namespace engine::tween
