// Components that drive a named exposed parameter of an audio mixer from a shared
// float every frame: AudioParameterSetter maps its input through a curve,
// AudioVolumeSetter reads it as a linear volume factor and sets decibels.
//
// A setter whose mixer is missing, or whose mixer exposes no parameter of that
// name, logs one error under "ui" at its first frame and then does nothing.
#pragma once

#include <string>

#include "core/ui/animation_curve.h"
#include "core/variables/float_variable.h"
#include "engine/audio/audio.h"
#include "engine/scene/scene.h"

namespace VantorGame::UIElements {

class AudioParameterSetter : public engine::Component {
public:
    engine::Ref<engine::AudioMixer> mixer;
    std::string parameterName;
    VariablesReferences::FloatReference variable;
    VariablesReferences::FloatReference min;
    VariablesReferences::FloatReference max;
    // Maps the input's position in [min, max] (0..1) to the parameter's value.
    AnimationCurve curve;

    // The curve's input for the current values: 0 when min equals max, else the
    // position of variable in [min, max] clamped to 0..1.
    float CurveInput() const;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool _usable = false;
};

class AudioVolumeSetter : public engine::Component {
public:
    engine::Ref<engine::AudioMixer> mixer;
    std::string parameterName;
    // A linear volume factor: 1 is 0 dB, 0.5 about -6.02 dB, 0 and below -80 dB.
    VariablesReferences::FloatReference variable;

    static float ToDecibels(float volume);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool _usable = false;
};

}  // namespace VantorGame::UIElements
