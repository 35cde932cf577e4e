#include <algorithm>

#include "engine/time/time.h"

namespace engine {


bool Scheduler::Schedule(Component& target, std::string_view method, float delay, float repeatRate) {
    const reflect::TypeInfo* type = reflect::Registry::Get().TypeOf(target);
    const reflect::MethodInfo* m = type ? type->FindMethod(method) : nullptr;
    if (!m || m->param != reflect::ParamKind::None) {
        log::Error("time", "cannot schedule '{}' on '{}': {} publishes no parameterless method of that name",
                   method, target.Name(), type ? type->shortName : "its type");
        return false;
    }
    const Clock& clock = Clock::Current();
    // A due time of now + delay can equal now (a delay below the clock's resolution,
    // or within the slack), so a positive delay also waits for the next frame.
    const std::uint64_t earliestFrame = delay > 0 ? clock.FrameCount() + 1 : 0;
    calls_.push_back({Ref<Component>(&target), std::string(method), clock.Time() + std::max(0.0f, delay),
                      std::max(0.0f, repeatRate), earliestFrame, nextId_++});
    return true;
}

void Scheduler::Cancel(const Component& target, std::string_view method) {
    std::erase_if(calls_, [&](const Call& c) {
        return c.target.Get() == &target && (method.empty() || c.method == method);
    });
}

bool Scheduler::IsScheduled(const Component& target, std::string_view method) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
        return c.target.Get() == &target && (method.empty() || c.method == method);
    });
}

void Scheduler::Update() {
    const Clock& clock = Clock::Current();
    if (clock.TimeScale() <= 0) return;
    const double now = clock.Time();
    const std::uint64_t frame = clock.FrameCount();
    // Calls scheduled by the calls below wait for the next pass.
    const std::uint64_t lastId = nextId_;
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].id >= lastId || now + detail::kDeadlineSlack < calls_[i].due || frame < calls_[i].earliestFrame) {
            continue;
        }
        Component* target = calls_[i].target.Get();
        if (!target) continue;
        const std::string method = calls_[i].method;
        const std::uint64_t id = calls_[i].id;
        if (calls_[i].repeat > 0) {
            calls_[i].due += calls_[i].repeat;
        } else {
            calls_[i].target = nullptr;  // spent
        }
        const reflect::MethodInfo* m = reflect::Registry::Get().TypeOf(*target)->FindMethod(method);
        m->invoke(*target, {});
        // The call may have changed the list; find our place again.
        auto it = std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.id == id; });
        i = it == calls_.end() ? i : static_cast<size_t>(it - calls_.begin());
    }
    std::erase_if(calls_, [](const Call& c) { return !c.target; });
}

}  // namespace engine
