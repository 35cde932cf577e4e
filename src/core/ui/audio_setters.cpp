/*
 * Feeds shared float values into exposed mixer parameters each frame. Both components check mixer
 * and parameter once at the first frame, keep the answer in _usable, and let OnFrame set the value
 * only if that check passed. One passes its input through a curve, the other converts it to
 * decibels.
 */
#include "core/ui/audio_setters.h"

#include <algorithm>
#include <cmath>

namespace VantorGame::UIElements {

namespace {

constexpr const char* kTag = "ui";

// Whether the mixer exposes the parameter, reported once when not.
bool CheckParameter(const engine::Component& setter, const char* type,
                    const engine::Ref<engine::AudioMixer>& mixer, const std::string& parameterName) {
    if (!mixer) {
        engine::log::Error(kTag, "{} on '{}' has no mixer; it sets nothing", type, setter.Owner().Path());
        return false;
    }
    // The value read is discarded; only whether the read succeeds matters.
    if (auto current = mixer->GetFloat(parameterName); !current) {
        engine::log::Error(kTag, "{} on '{}': {}; it sets nothing", type, setter.Owner().Path(), current.Error());
        return false;
    }
    return true;
}

const bool g_registered = [] {
    using engine::reflect::Register;
    Register<AudioParameterSetter>("VantorGame::UIElements::AudioParameterSetter")
        .Base<engine::Component>()
        .Field("mixer", &AudioParameterSetter::mixer)
        .Field("parameterName", &AudioParameterSetter::parameterName)
        .Field("variable", &AudioParameterSetter::variable)
        .Field("min", &AudioParameterSetter::min)
        .Field("max", &AudioParameterSetter::max)
        .Field("curve", &AudioParameterSetter::curve);
    Register<AudioVolumeSetter>("VantorGame::UIElements::AudioVolumeSetter")
        .Base<engine::Component>()
        .Field("mixer", &AudioVolumeSetter::mixer)
        .Field("parameterName", &AudioVolumeSetter::parameterName)
        .Field("variable", &AudioVolumeSetter::variable);
    return true;
}();

}  // namespace

float AudioParameterSetter::CurveInput() const {
    const float a = min.Value();
    const float b = max.Value();
    const float v = variable.Value();
    // Avoids dividing by zero when the range is empty.
    if (a == b) return 0.0f;
    // A reversed range works too: with min 20 and max 10, an input of 12 gives -8 / -10 = 0.8.
    return std::clamp((v - a) / (b - a), 0.0f, 1.0f);
}

void AudioParameterSetter::OnFirstFrame() {
    _usable = CheckParameter(*this, "AudioParameterSetter", mixer, parameterName);
}

void AudioParameterSetter::OnFrame() {
    // The mixer is tested again because _usable only records the state at the first frame.
    if (!_usable || !mixer) return;
    (void)mixer->SetFloat(parameterName, curve.Evaluate(CurveInput()));  // the parameter was checked
}

float AudioVolumeSetter::ToDecibels(float volume) {
    // The logarithm has no finite value at 0, so 0 and below get a fixed level; a volume of 0.1
    // gives -20 dB.
    return volume > 0 ? 20.0f * std::log10(volume) : -80.0f;
}

void AudioVolumeSetter::OnFirstFrame() {
    _usable = CheckParameter(*this, "AudioVolumeSetter", mixer, parameterName);
}

void AudioVolumeSetter::OnFrame() {
    if (!_usable || !mixer) return;
    (void)mixer->SetFloat(parameterName, ToDecibels(variable.Value()));  // the parameter was checked
}

}  // namespace VantorGame::UIElements
