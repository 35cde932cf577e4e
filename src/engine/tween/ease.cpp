// The easing table. The curves come from tweeny; this file maps our names onto
// them and pins the end points, which some of tweeny's curves only approach.
#include <array>

#include <tweeny/easing.h>

#include "engine/reflect/reflect.h"
#include "engine/tween/tween.h"

namespace engine::tween {

namespace {

using Curve = float (*)(float);

template <class E>
constexpr Curve CurveOf(E) {
    return [](float t) { return E::template run<float>(t, 0.0f, 1.0f); };
}

using tweeny::easing;

struct Entry {
    Ease ease;
    std::string_view name;
    Curve curve;
};

// In the order of the enumeration, which the lookups below rely on.
const std::array<Entry, kEaseCount> kTable = {{
    {Ease::Linear, "Linear", CurveOf(easing::linear)},
    {Ease::InSine, "InSine", CurveOf(easing::sinusoidalIn)},
    {Ease::OutSine, "OutSine", CurveOf(easing::sinusoidalOut)},
    {Ease::InOutSine, "InOutSine", CurveOf(easing::sinusoidalInOut)},
    {Ease::InQuad, "InQuad", CurveOf(easing::quadraticIn)},
    {Ease::OutQuad, "OutQuad", CurveOf(easing::quadraticOut)},
    {Ease::InOutQuad, "InOutQuad", CurveOf(easing::quadraticInOut)},
    {Ease::InCubic, "InCubic", CurveOf(easing::cubicIn)},
    {Ease::OutCubic, "OutCubic", CurveOf(easing::cubicOut)},
    {Ease::InOutCubic, "InOutCubic", CurveOf(easing::cubicInOut)},
    {Ease::InQuart, "InQuart", CurveOf(easing::quarticIn)},
    {Ease::OutQuart, "OutQuart", CurveOf(easing::quarticOut)},
    {Ease::InOutQuart, "InOutQuart", CurveOf(easing::quarticInOut)},
    {Ease::InQuint, "InQuint", CurveOf(easing::quinticIn)},
    {Ease::OutQuint, "OutQuint", CurveOf(easing::quinticOut)},
    {Ease::InOutQuint, "InOutQuint", CurveOf(easing::quinticInOut)},
    {Ease::InExpo, "InExpo", CurveOf(easing::exponentialIn)},
    {Ease::OutExpo, "OutExpo", CurveOf(easing::exponentialOut)},
    {Ease::InOutExpo, "InOutExpo", CurveOf(easing::exponentialInOut)},
    {Ease::InCirc, "InCirc", CurveOf(easing::circularIn)},
    {Ease::OutCirc, "OutCirc", CurveOf(easing::circularOut)},
    {Ease::InOutCirc, "InOutCirc", CurveOf(easing::circularInOut)},
    {Ease::InBack, "InBack", CurveOf(easing::backIn)},
    {Ease::OutBack, "OutBack", CurveOf(easing::backOut)},
    {Ease::InOutBack, "InOutBack", CurveOf(easing::backInOut)},
    {Ease::InElastic, "InElastic", CurveOf(easing::elasticIn)},
    {Ease::OutElastic, "OutElastic", CurveOf(easing::elasticOut)},
    {Ease::InOutElastic, "InOutElastic", CurveOf(easing::elasticInOut)},
    {Ease::InBounce, "InBounce", CurveOf(easing::bounceIn)},
    {Ease::OutBounce, "OutBounce", CurveOf(easing::bounceOut)},
    {Ease::InOutBounce, "InOutBounce", CurveOf(easing::bounceInOut)},
}};

const Entry& EntryOf(Ease ease) {
    const auto index = static_cast<size_t>(ease);
    ENGINE_ASSERT(index < kTable.size(), "not an Ease value");
    const Entry& e = kTable[index];
    ENGINE_ASSERT(e.ease == ease, "easing table out of order");
    return e;
}

// Data files name easings ("OutQuad") or give their number.
const bool g_registered = [] {
    std::vector<std::pair<std::string, Ease>> eases;
    for (const Entry& e : kTable) eases.emplace_back(std::string(e.name), e.ease);
    reflect::RegisterEnum<Ease>("engine::tween::Ease", std::move(eases));
    reflect::RegisterEnum<LoopType>(
        "engine::tween::LoopType",
        {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}});
    reflect::RegisterEnum<RotateMode>("engine::tween::RotateMode", {{"Shortest", RotateMode::Shortest},
                                                                    {"Beyond360", RotateMode::Beyond360}});
    return true;
}();

}  // namespace

float Evaluate(Ease ease, float t) {
    const Entry& e = EntryOf(ease);
    // Tweens write their end values themselves; the pinned end points keep curves
    // such as the exponential ones (which stop 2^-10 short) honest for everyone else.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return e.curve(t);
}

std::string_view EaseName(Ease ease) {
    return EntryOf(ease).name;
}

}  // namespace engine::tween
