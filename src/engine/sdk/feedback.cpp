// Feedback lists: entries played in order, each after its delay.
#include "engine/sdk/feedback.h"

namespace engine {

namespace {
// Registers the feedback components with reflection during static initialisation, then runs them.
// FeedbackPlayer plays the leading entries without delay directly and hands the rest to a
// coroutine, whose handle playing_ lets a stop or a new play cancel it. Each entry goes through
// Feedback::Play, which checks and counts before the subclass's OnPlay does the effect.
const bool g_registered = [] {
    reflect::RegisterEnum<HapticKind>("engine::HapticKind", {{"Selection", HapticKind::Selection},
                                                                  {"Success", HapticKind::Success},
                                                                  {"Warning", HapticKind::Warning},
                                                                  {"Failure", HapticKind::Failure},
                                                                  {"LightImpact", HapticKind::LightImpact},
                                                                  {"MediumImpact", HapticKind::MediumImpact},
                                                                  {"HeavyImpact", HapticKind::HeavyImpact},
                                                                  {"RigidImpact", HapticKind::RigidImpact},
                                                                  {"SoftImpact", HapticKind::SoftImpact},
                                                                  {"None", HapticKind::None}});
    reflect::Register<Feedback>("engine::Feedback")
        .Base<Component>()
        .Field("active", &Feedback::active)
        .Field("delay", &Feedback::delay)
        .Field("label", &Feedback::label)
        .Method("Play", &Feedback::Play);
    reflect::Register<HapticFeedback>("engine::HapticFeedback")
        .Base<Feedback>()
        .Field("kind", &HapticFeedback::kind)
        .Field("regularVibrateFallback", &HapticFeedback::regularVibrateFallback)
        .Field("controllerRumble", &HapticFeedback::controllerRumble)
        .Field("controllerId", &HapticFeedback::controllerId);
    reflect::Register<ScalePunchFeedback>("engine::ScalePunchFeedback")
        .Base<Feedback>()
        .Field("amount", &ScalePunchFeedback::amount)
        .Field("duration", &ScalePunchFeedback::duration);
    reflect::Register<FeedbackPlayer>("engine::FeedbackPlayer")
        .Base<Component>()
        .Field("feedbacks", &FeedbackPlayer::feedbacks)
        .Field("playOnFirstFrame", &FeedbackPlayer::playOnFirstFrame)
        .Field("realTime", &FeedbackPlayer::realTime)
        .Method("PlayFeedbacks", &FeedbackPlayer::PlayFeedbacks)
        .Method("StopFeedbacks", &FeedbackPlayer::StopFeedbacks);
    return true;
}();
}  // namespace

// The count goes up before the effect runs, so it tells how often an active entry was played, not
// whether a device or object responded.
void Feedback::Play() {
    if (!active) return;
    ++plays_;
    OnPlay();
}

void HapticFeedback::OnPlay() {
    if (auto* haptics = Haptics::TryCurrent()) {
        haptics->Pulse(kind, regularVibrateFallback, controllerRumble, controllerId);
    } else {
        log::Debug("sdk", "{}: no haptics service; pulse {} not sent", Owner().Path(), HapticKindName(kind));
    }
}

void ScalePunchFeedback::OnPlay() {
    // A punch still under way ends at its rest scale first, so punches never add up.
    if (punch_ && punch_->IsActive()) punch_->Kill(true);
    Transform& t = GetTransform();
    // Must be read after the kill above: read during a punch, it would take a half-grown scale as
    // the rest and the object would stay larger.
    const Vector3 rest = t.LocalScale();
    // Each half takes at least 0.01 s, so a zero or negative duration still gives a short punch.
    // The default 0.3 gives 0.15 s up and 0.15 s down.
    const float half = std::max(0.01f, duration * 0.5f);
    // The peak is relative to the rest scale: with amount 0.2, a rest of 2 goes to 2.4 and back.
    auto up = tween::Scale(t, rest * (1 + amount), half);
    up->SetEase(tween::Ease::OutQuad);
    auto down = tween::Scale(t, rest, half);
    down->SetEase(tween::Ease::InQuad);
    punch_ = tween::NewSequence();
    punch_->Append(up).Append(down);
    punch_->SetRealTime(true).SetLink(Owner());
}

void FeedbackPlayer::OnFirstFrame() {
    if (playOnFirstFrame) PlayFeedbacks();
}

// Keeps list order and includes inactive entries. Empty references drop out because dynamic_cast
// of null gives null.
std::vector<HapticFeedback*> FeedbackPlayer::HapticFeedbacks() const {
    std::vector<HapticFeedback*> out;
    for (const auto& f : feedbacks) {
        if (auto* h = dynamic_cast<HapticFeedback*>(f.Get())) out.push_back(h);
    }
    return out;
}

// Cancels only the entries still waiting. A punch already started runs on in its own sequence.
void FeedbackPlayer::StopFeedbacks() {
    playing_.Stop();
}

void FeedbackPlayer::PlayFeedbacks() {
    StopFeedbacks();
    // Entries without a delay play now, so a caller that switched entries on
    // or off just before sees the result at once.
    size_t i = 0;
    for (; i < feedbacks.size(); ++i) {
        Feedback* f = feedbacks[i].Get();
        // With delays 0, 0, 0.5, 0 the first two play here and the loop stops at index 2; the
        // routine plays the last two. An inactive entry with a delay stops the loop as well, so it
        // still holds back those after it.
        if (f && f->delay > 0) break;
        if (f) f->Play();
    }
    // When the loop reached the end nothing is left to wait for, and no routine is started.
    if (i < feedbacks.size()) playing_ = time::Start(*this, PlayFrom(i));
}

time::Routine FeedbackPlayer::PlayFrom(size_t first) {
    // Delays add up along the list: 0.5 followed by 0.2 plays at about 0.5 s and 0.7 s. An empty
    // reference adds no wait.
    for (size_t i = first; i < feedbacks.size(); ++i) {
        Feedback* f = feedbacks[i].Get();
        if (!f) continue;
        if (f->delay > 0) {
            // Read anew for each entry, so a change of realTime during a play applies from the
            // next wait on.
            if (realTime) {
                co_await time::WaitRealSeconds(f->delay);
            } else {
                co_await time::WaitSeconds(f->delay);
            }
        }
        // The entry may have gone while we waited.
        if (Feedback* now = feedbacks[i].Get()) now->Play();
    }
}

}  // namespace engine
