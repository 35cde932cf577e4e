// sdk feedback: authored lists of small effects (a haptic pulse, a scale punch)
// that FeedbackPlayer plays in order, each after its delay. Components,
// registered for data files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/sdk/haptics.h"
#include "engine/time/time.h"
#include "engine/tween/tween.h"

namespace engine {

// One entry of a feedback list. Inactive entries are skipped.
class Feedback : public Component {
public:
    bool active = true;
    // Seconds after the previous entry of the list started (the first: after the play).
    float delay = 0;
    std::string label;

    // Plays now, unless inactive.
    void Play();
    int PlayCount() const { return plays_; }

protected:
    Feedback() = default;
    virtual void OnPlay() = 0;

private:
    int plays_ = 0;
};

// A haptic pulse through Haptics::Current().
class HapticFeedback : public Feedback {
public:
    HapticKind kind = HapticKind::MediumImpact;
    bool regularVibrateFallback = true;
    bool controllerRumble = false;
    int controllerId = -1;

protected:
    void OnPlay() override;
};

// Briefly scales its object up and back (a punch), in real time.
class ScalePunchFeedback : public Feedback {
public:
    float amount = 0.2f;  // added to the scale at the peak, as a fraction
    float duration = 0.3f;

protected:
    void OnPlay() override;

private:
    tween::SequenceHandle punch_;
};

// Plays `feedbacks` in list order, each after its delay (real or scaled time).
class FeedbackPlayer : public Component {
public:
    std::vector<Ref<Feedback>> feedbacks;
    bool playOnFirstFrame = false;
    bool realTime = true;  // delays in real seconds (they run while paused)

    // Starts the list from its first entry (stopping a play under way). Entries
    // without a delay play before this returns.
    void PlayFeedbacks();
    void StopFeedbacks();
    bool IsPlaying() const { return playing_.IsRunning(); }
    // The entries of the list that are haptic feedbacks.
    std::vector<HapticFeedback*> HapticFeedbacks() const;

protected:
    void OnFirstFrame() override;

private:
    time::Routine PlayFrom(size_t first);
    time::RoutineHandle playing_;
};

}  // namespace engine
