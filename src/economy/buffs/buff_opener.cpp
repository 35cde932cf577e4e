/*
 * Draws random unfinished items, shows them as an offer with game time stopped, and after a pick
 * turns the remaining ones into advertisement offers. SetBuffers draws and calls
 * OpenRelatedBuffers, a purchase leads to OpenAdsBuffer, and CloseBuffers ends the offer.
 * _selectedList carries the offer through these stages, while the marks in selectedDictionary
 * matter only during a draw. The layout group places the row and is switched off for the slides,
 * because both set item positions.
 */
#include "economy/buffs/buff_opener.h"

#include <algorithm>

#include "core/utilities/list_extensions.h"

namespace Game::Scripts::Play::Idle {

namespace {

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// "The smallest positive time step": the scheduler runs a call that is due
// within a microsecond at once, so this is the smallest delay that still lands
// on a following frame.
constexpr float kSmallestStep = 1e-5f;

}  // namespace

// The function-local static is built on first use, so a lookup can be installed even during static
// initialisation. Until one is, the std::function is empty and throws if called, so it has to be
// tested first.
std::function<BuffOpener*()>& BuffOpener::GamePanelOffer() {
    static std::function<BuffOpener*()> lookup;
    return lookup;
}

void BuffOpener::FindLayout() {
    if (!_horizontalLayout) _horizontalLayout = GetComponent<engine::HorizontalLayoutGroup>();
}

// The layout group is also found here, at creation, so that a countdown whose
// first step closes the offer before this panel's first frame finds it.
void BuffOpener::OnCreate() {
    FindLayout();
}

void BuffOpener::OnFirstFrame() {
    FindLayout();
    if (!_horizontalLayout) {
        engine::log::Error("economy", "offer panel '{}' has no HorizontalLayoutGroup to line its items up",
                           Owner().Path());
    }
    SetActive(noThanksButton, false);
    if (_horizontalLayout) _horizontalLayout->SetEnabled(true);
    // Scheduled by name, so this string must match the "CloseAll" method registered below.
    engine::Scheduler::Current().Schedule(*this, "CloseAll", kSmallestStep);
}

void BuffOpener::CloseAll() {
    for (const auto& item : buffList) {
        if (item) selectedDictionary[item.Get()] = false;
    }
    if (_horizontalLayout) _horizontalLayout->SetEnabled(true);
    SetActive(backGround, false);
}

// An empty entry counts towards the size but never as finished: two finished items and one empty
// entry compare 2 with 3 and give false. SetBuffers covers that case with its own list of drawable
// items.
bool BuffOpener::IsAllBuffsFinished() const {
    const auto finished = std::count_if(buffList.begin(), buffList.end(),
                                        [](const engine::Ref<UIIncremental>& item) { return item && item->isFinish; });
    return static_cast<size_t>(finished) == buffList.size();
}

bool BuffOpener::SelectElement() {
    const engine::Ref<UIIncremental> item = VantorGame::Utilities::Extensions::ListExtensions::RandomElement(buffList);
    if (!item) return true;
    // A reference into the map, so setting it below marks the item. A missing entry is created as
    // false, which lets a draw work before CloseAll has run.
    bool& chosen = selectedDictionary[item.Get()];
    if (chosen || item->isFinish) return true;
    _selectedList.push_back(item);
    chosen = true;
    return false;
}

void BuffOpener::SetBuffers(int openCount, bool isAds) {
    SetActive(noThanksButton, false);
    _selectedList.clear();
    // Hiding comes before the early returns, so items of an earlier offer do not stay on show when
    // nothing new opens.
    for (const auto& item : buffList) {
        if (item) item->Owner().SetActive(false);
    }
    if (IsAllBuffsFinished()) return;
    // Drawing until openCount distinct unfinished items are found could never
    // end with fewer of them left; the offer then holds just those. With none
    // left to draw (only empty entries), nothing opens and play goes on.
    std::vector<const UIIncremental*> drawable;
    // These tests mirror those in SelectElement and must stay in step with them, or the drawing
    // loop could wait for an item that is always refused. The search keeps a repeated entry from
    // counting twice, since its mark lets it be drawn only once.
    for (const auto& item : buffList) {
        if (!item || item->isFinish || selectedDictionary[item.Get()]) continue;
        if (std::find(drawable.begin(), drawable.end(), item.Get()) == drawable.end()) drawable.push_back(item.Get());
    }
    // A negative openCount is raised to 0 before the cast, which would otherwise turn -1 into a
    // huge number. Asking for 3 with 2 drawable items gives 2.
    const size_t count = std::min(static_cast<size_t>(std::max(openCount, 0)), drawable.size());
    if (count == 0) return;
    // The inner loop repeats until one draw succeeds, which adds one item. As count never exceeds
    // the drawable items, one is still left to find on each pass.
    while (_selectedList.size() < count) {
        while (SelectElement()) {
        }
    }
    OpenRelatedBuffers(isAds);
    // The marks are dropped once the draw is done, so a later offer may hold the same items again.
    for (const auto& item : _selectedList) selectedDictionary[item.Get()] = false;
    if (_horizontalLayout) _horizontalLayout->SetEnabled(true);
    engine::Clock::Current().SetTimeScale(0);
}

void BuffOpener::OpenRelatedBuffers(bool isAds) {
    SetActive(backGround, true);
    for (const auto& item : _selectedList) {
        if (!item) continue;
        item->Owner().SetActive(true);
        // The decline button is switched on inside the loop, so it appears only if at least one
        // item does.
        if (isAds) {
            item->OpenAdsUI();
            SetActive(noThanksButton, true);
        } else {
            item->CloseAdsUI();
        }
    }
}

void BuffOpener::OpenAdsBuffer(UIIncremental& incremental) {
    _noThanksCoroutine =
        engine::time::Start(*this, CloseItemCoroutine(engine::Ref<engine::SceneObject>(&incremental.Owner())));
    // The bought item leaves the list before the slides start, so indexes 0 and 1 refer to items
    // that stay.
    std::erase_if(_selectedList, [&](const engine::Ref<UIIncremental>& item) { return item.Get() == &incremental; });
    // Sorting from left to right matches the items to the points: with items at x = 5 and x = -2,
    // the one at -2 becomes index 0 and goes to the first point.
    std::stable_sort(_selectedList.begin(), _selectedList.end(),
                     [](const engine::Ref<UIIncremental>& a, const engine::Ref<UIIncremental>& b) {
                         return a->GetTransform().Position().x < b->GetTransform().Position().x;
                     });
    if (_horizontalLayout) _horizontalLayout->SetEnabled(false);
    // A single remaining item stays where the layout left it. With two, the second argument picks
    // both the item and its point, and each slide lasts 1 s.
    if (_selectedList.size() > 1) {
        engine::time::Start(*this, SmoothLerp(1, 0));
        engine::time::Start(*this, SmoothLerp(1, 1));
    }
    for (const auto& item : _selectedList) item->OpenAdsUI();
}

engine::time::Routine BuffOpener::CloseItemCoroutine(engine::Ref<engine::SceneObject> closeObject) {
    if (noThanksButton) {
        noThanksButton->SetActive(true);
        noThanksButton->GetTransform().SetLocalScale({0, 0, 0});  // present but not yet seen
    }
    co_await engine::time::WaitRealSeconds(1);
    // The reference is tested after the wait because the object may have been destroyed meanwhile.
    if (closeObject) closeObject->SetActive(false);
    co_await engine::time::WaitRealSeconds(5);
    // The offer may have changed during the wait, so a button that is no longer active is not
    // animated.
    if (noThanksButton && noThanksButton->ActiveSelf()) {
        if (auto* animator = noThanksButton->GetComponent<engine::Animator>()) animator->SetTrigger("Enter");
    }
}

engine::time::Routine BuffOpener::SmoothLerp(float time, int index) {
    const auto i = static_cast<size_t>(index);
    if (i >= _selectedList.size() || i >= pointsList.size() || !pointsList[i]) {
        engine::log::Error("economy", "offer panel '{}' has no point {} to move its item to", Owner().Path(), index);
        co_return;
    }
    // The item, start and target are taken once, so later changes to _selectedList or to the point
    // do not disturb a running slide.
    const engine::Ref<UIIncremental> item = _selectedList[i];
    const engine::Vector3 start = item->GetTransform().Position();
    const engine::Vector3 target = pointsList[i]->Position();
    float elapsed = 0;
    // The last position set is the last step before `time` was reached, within a
    // frame of the target.
    while (elapsed < time) {
        if (!item) co_return;
        // The position is set before time is added, so the first pass leaves the item at its
        // start. With 0.25 s frames and `time` 1, the fractions are 0, 0.25, 0.5 and 0.75; then
        // elapsed reaches 1 and the loop ends.
        item->GetTransform().SetPosition(glm::mix(start, target, std::clamp(elapsed / time, 0.0f, 1.0f)));
        // Scaled time would add 0 during an offer, and the loop would never end.
        elapsed += engine::Clock::Current().UnscaledDeltaTime();
        co_await engine::time::NextFrame();
    }
}

void BuffOpener::CloseBuffers() {
    if (_horizontalLayout) _horizontalLayout->SetEnabled(true);
    // Goes through buffList rather than _selectedList, because a bought item has already left the
    // latter and may still be showing.
    for (const auto& item : buffList) {
        if (item) item->Owner().SetActive(false);
    }
    // Left running, the routine could hide its item or animate the decline button in the middle of
    // a later offer.
    if (_noThanksCoroutine) _noThanksCoroutine.Stop();
    SetActive(noThanksButton, false);
    SetActive(backGround, false);
}

namespace {
const bool g_registered = engine::reflect::Register<BuffOpener>("Game::Scripts::Play::Idle::BuffOpener")
                              .Base<engine::Component>()
                              .Field("buffList", &BuffOpener::buffList)
                              .Field("noThanksButton", &BuffOpener::noThanksButton)
                              .Field("backGround", &BuffOpener::backGround)
                              .Field("pointsList", &BuffOpener::pointsList)
                              .Method("CloseBuffers", &BuffOpener::CloseBuffers)
                              .Method("CloseAll", &BuffOpener::CloseAll);
}

}  // namespace Game::Scripts::Play::Idle
