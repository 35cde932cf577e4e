/*
 * Evaluates a keyed curve by finding the two keys around a time and blending them with a cubic
 * Hermite, and reads such curves from data.
 */
#include "core/ui/animation_curve.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/spline.hpp>

namespace VantorGame::UIElements {

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    // Equal times would divide by zero; a slope of 0 is used instead.
    const float slope = timeEnd == timeStart ? 0.0f : (valueEnd - valueStart) / (timeEnd - timeStart);
    AnimationCurve curve;
    curve.keys = {{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}};
    return curve;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // Past the two end tests, time lies strictly inside the range, so at least two keys exist and
    // the search stops by the last one.
    size_t i = 1;
    while (keys[i].time <= time) ++i;
    const CurveKey& a = keys[i - 1];
    const CurveKey& b = keys[i];
    const float span = b.time - a.time;
    const float s = (time - a.time) / span;
    // Tangents are per unit time but s runs 0 to 1, hence the scaling by span: slope 5 over a span
    // of 2 becomes 10.
    return glm::hermite(glm::vec1(a.value), glm::vec1(a.outTangent * span), glm::vec1(b.value),
                        glm::vec1(b.inTangent * span), s)
        .x;
}

}  // namespace VantorGame::UIElements

namespace engine::reflect {
void FieldCodec<VantorGame::UIElements::AnimationCurve>::Read(const Json& j,
                                                              VantorGame::UIElements::AnimationCurve& v,
                                                              ReadContext& ctx) {
    std::vector<VantorGame::UIElements::CurveKey> keys;
    FieldCodec<std::vector<VantorGame::UIElements::CurveKey>>::Read(j, keys, ctx);
    for (size_t i = 1; i < keys.size(); ++i) {
        // Equal times fail too, which keeps span above zero in Evaluate.
        if (!(keys[i].time > keys[i - 1].time)) {
            ContextKey key(ctx, std::to_string(i));
            ctx.Fail(fmt::format("key times must increase: {} follows {}", keys[i].time, keys[i - 1].time));
        }
    }
    v.keys = std::move(keys);
}
}  // namespace engine::reflect
