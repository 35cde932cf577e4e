// A curve from time to value through keys with tangents (cubic Hermite between
// neighbouring keys), held at the first and last key outside their range. It maps
// a 0..1 input to an audio parameter, for instance. In data, a list of keys whose
// times increase; tangents (slopes, value per unit time) default to 0:
//   "curve": [{"time": 0, "value": -80}, {"time": 1, "value": 0, "inTangent": 80}]
#pragma once

#include <vector>

#include "engine/reflect/reflect.h"

namespace VantorGame::UIElements {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope arriving at this key
    float outTangent = 0;  // slope leaving it

    static void Describe(engine::reflect::RecordBuilder<CurveKey>& b) {
        b.Field("time", &CurveKey::time)
            .Field("value", &CurveKey::value)
            .Field("inTangent", &CurveKey::inTangent)
            .Field("outTangent", &CurveKey::outTangent);
    }
};

class AnimationCurve {
public:
    // Keys by increasing time.
    std::vector<CurveKey> keys;

    // A straight line from (timeStart, valueStart) to (timeEnd, valueEnd).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // 0 without keys.
    float Evaluate(float time) const;
};

}  // namespace VantorGame::UIElements

namespace engine::reflect {
template <>
struct FieldCodec<VantorGame::UIElements::AnimationCurve> {
    static std::string Name() { return "curve"; }
    static void Read(const Json& j, VantorGame::UIElements::AnimationCurve& v, ReadContext& ctx);
    static Json Write(const VantorGame::UIElements::AnimationCurve& v) {
        return FieldCodec<std::vector<VantorGame::UIElements::CurveKey>>::Write(v.keys);
    }
    static void RemapValue(VantorGame::UIElements::AnimationCurve&, const Remap&) {}
};
}  // namespace engine::reflect
