// The ad network of tests: it only does what the test tells it, when it says.
#include "engine/sdk/ads.h"

namespace engine {

// Counts over the recorded history, so loads already finished still count. The kind test keeps
// shows of the same format out, and each match adds 1 because the bool converts to an int.
int ScriptedAdNetwork::LoadRequests(AdFormat format) const {
    int n = 0;
    for (const Request& r : requests_) n += r.kind == Request::Kind::Load && r.format == format;
    return n;
}

bool ScriptedAdNetwork::IsLoading(AdFormat format, std::string_view adUnitId) const {
    return StateOf(format, adUnitId) == UnitState::Loading;
}

void ScriptedAdNetwork::BeginInitialisation() {
    if (initialisationAnswer_)
        CompleteInitialisation(initialisationAnswer_->first, initialisationAnswer_->second);
}

// The request is recorded before any answer is looked up, so LoadRequests counts it either way.
// With no answer set for the format, the load stays pending until the test calls FinishLoad.
void ScriptedAdNetwork::BeginLoad(AdFormat format, const std::string& adUnitId) {
    requests_.push_back({Request::Kind::Load, format, adUnitId, {}, {}});
    if (const auto& answer = loadAnswers_[static_cast<int>(format)])
        FinishLoad(format, adUnitId, answer->first, answer->second);
}

// Plays the format's script, if one was set; otherwise the test drives the show through Display,
// Click, Hide and the rest. Those assert IsShowing, so the ad must already count as showing when
// this is called.
void ScriptedAdNetwork::BeginShow(const AdInfo& ad) {
    requests_.push_back({Request::Kind::Show, ad.format, ad.adUnitId, ad.placement, {}});
    const auto& script = showScripts_[static_cast<int>(ad.format)];
    if (!script) return;
    if (script->displayFails) {
        FailDisplay(script->displayAt);
        return;
    }
    Display(script->displayAt);
    // A negative time leaves that event out, while 0 still schedules it. Every delay counts from
    // this call, not from the event before: rewardAt 2 and hideAt 3 put the hide one second after
    // the reward.
    if (script->revenueAt >= 0) PayRevenue(script->revenue, script->revenueAt);
    if (script->clickAt >= 0) Click(script->clickAt);
    if (script->rewardAt >= 0) GrantReward(script->reward, script->rewardAt);
    if (script->hideAt >= 0) Hide(script->hideAt);
}

void ScriptedAdNetwork::CompleteInitialisation(bool success, float afterSeconds) {
    After(afterSeconds, [this, success] { DeliverInitialised(success); });
}

void ScriptedAdNetwork::FinishLoad(AdFormat format, std::string_view adUnitId, bool filled,
                                   float afterSeconds) {
    ENGINE_ASSERT(IsLoading(format, adUnitId), "FinishLoad of an ad unit with no load pending");
    // The number is taken at the call, filled or not: if creatives_ is 4, an unfilled load uses up
    // 5 and the next filled one is "scripted-6".
    const int creative = ++creatives_;
    // The unit id is copied into a string because the view may dangle by the time the closure
    // runs.
    After(afterSeconds, [this, format, unit = std::string(adUnitId), filled, creative] {
        if (!filled) {
            DeliverLoadFailed(format, unit, {AdErrorCode::NoFill, "the script said no fill"});
            return;
        }
        AdInfo info;
        info.creativeId = fmt::format("scripted-{}", creative);
        DeliverLoaded(format, unit, std::move(info));
    });
}

void ScriptedAdNetwork::Display(float afterSeconds) {
    ENGINE_ASSERT(IsShowing(), "Display with no advertisement being shown");
    After(afterSeconds, [this] { DeliverDisplayed(); });
}

void ScriptedAdNetwork::FailDisplay(float afterSeconds) {
    ENGINE_ASSERT(IsShowing(), "FailDisplay with no advertisement being shown");
    After(afterSeconds, [this] {
        DeliverDisplayFailed({AdErrorCode::DisplayFailed, "the script said fail"});
    });
}

void ScriptedAdNetwork::Click(float afterSeconds) {
    ENGINE_ASSERT(IsShowing(), "Click with no advertisement being shown");
    After(afterSeconds, [this] { DeliverClicked(); });
}

void ScriptedAdNetwork::GrantReward(AdReward reward, float afterSeconds) {
    ENGINE_ASSERT(IsShowing(), "GrantReward with no advertisement being shown");
    After(afterSeconds, [this, reward = std::move(reward)] { DeliverReward(reward); });
}

void ScriptedAdNetwork::PayRevenue(double revenue, float afterSeconds) {
    ENGINE_ASSERT(IsShowing(), "PayRevenue with no advertisement being shown");
    After(afterSeconds, [this, revenue] { DeliverRevenue(revenue); });
}

void ScriptedAdNetwork::Hide(float afterSeconds) {
    ENGINE_ASSERT(IsShowing(), "Hide with no advertisement being shown");
    After(afterSeconds, [this] { DeliverHidden(); });
}

// Read when initialisation begins; one that has already begun needs CompleteInitialisation.
void ScriptedAdNetwork::AnswerInitialisation(bool success, float seconds) {
    initialisationAnswer_ = {success, seconds};
}

// The answer holds for every later load of this format until replaced, since BeginLoad reads it
// without clearing it.
void ScriptedAdNetwork::AnswerLoads(AdFormat format, bool filled, float seconds) {
    loadAnswers_[static_cast<int>(format)] = {{filled, seconds}};
}

void ScriptedAdNetwork::AnswerShows(AdFormat format, ShowScript script) {
    showScripts_[static_cast<int>(format)] = std::move(script);
}

}  // namespace engine
