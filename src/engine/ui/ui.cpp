/*
 * Lays canvases out into a flat list of screen rectangles, then uses that list for both hit tests
 * and drawing. Route and Draw each rebuild it before using it. Canvases go in by sort order and
 * parents before children, so Draw walks forwards, Raycast walks backwards, and what is drawn last
 * is hit first. The presses kept between calls to Route link a pointer's moves and release to the
 * objects it went down on. Handlers may destroy objects, so targets are held by Ref and checked
 * again before they are called.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "engine/time/time.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// The first object from `hit` up to its canvas with an active component of kind H.
template <class H>
SceneObject* HandlerAbove(SceneObject* hit) {
    for (SceneObject* o = hit; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return o;
        }
        // Tested after the components, so a handler on the canvas object itself is still found,
        // but one above it is not.
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// Calls `send` on every active handler of kind H on `object`.
template <class H, class F>
void SendTo(SceneObject* object, F&& send) {
    if (!object) return;
    // The targets are collected before the first call, because a handler may add or remove
    // components and upset a loop over the object's own list.
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->Components()) {
        if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) targets.emplace_back(c.get());
    }
    for (const auto& t : targets) {
        // An earlier handler in this loop may have destroyed or disabled this one.
        if (Component* c = t.Get(); c && c->IsActiveAndEnabled()) send(*dynamic_cast<H*>(c));
    }
}

// The live T of `world` that pass `keep`, held by Ref: what the caller does to one
// (a response that destroys it, say) must not leave the others dangling.
template <class T, class Keep>
std::vector<Ref<T>> LiveIn(const World& world, Keep keep) {
    std::vector<Ref<T>> out;
    for (T* t : world.Live<T>()) {
        if (keep(*t)) out.emplace_back(t);
    }
    return out;
}
const auto kFocused = [](const InputField& f) { return f.IsFocused(); };
const auto kExpanded = [](const Dropdown& d) { return d.IsExpanded(); };

}  // namespace

// Without graphics there is no overlay and nothing is drawn, but layout and routing still work, on
// the fallback size from ScreenSize.
Ui::Ui(World& world, Graphics* graphics) : world_(world), graphics_(graphics) {
    // After the 3D scene and after overlays drawn at lower orders (debug tools draw above).
    if (graphics_) overlay_ = graphics_->AddOverlay(100, [this](Canvas2D& canvas) { Draw(canvas); });
}

Ui::~Ui() {
    // The overlay's callback holds this object's address, so it must not outlive it.
    if (graphics_ && overlay_) graphics_->RemoveOverlay(overlay_);
}

// An override wins, then the real screen, then a fixed portrait size. Draw sets the override for a
// moment to lay out for the surface it was given.
Vector2 Ui::ScreenSize() const {
    if (screenOverride_) return *screenOverride_;
    if (graphics_) return graphics_->ScreenSize();
    return {720, 1280};
}

std::vector<Canvas*> Ui::SortedCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : world_.Live<Canvas>()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        // Equal sort orders fall back to the id, so overlapping canvases don't swap places when
        // the order of the live list changes.
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->Id() < b->Id();
    });
    return out;
}

// ---------------------------------------------------------------------------
// Layout

void Ui::Layout() {
    elements_.clear();
    const Vector2 screen = ScreenSize();
    for (Canvas* canvas : SortedCanvases()) LayoutCanvas(*canvas, screen);
}

void Ui::LayoutCanvas(Canvas& canvas, Vector2 screen) {
    // Both sizes are kept to at least 1, since a zero would reach the division or the logarithm
    // below.
    const Vector2 ref = glm::max(canvas.referenceResolution, Vector2(1, 1));
    const Vector2 s = glm::max(screen, Vector2(1, 1));
    const float match = std::clamp(canvas.match, 0.0f, 1.0f);
    // Blended in log space, so that matching halfway treats doubling and halving alike.
    const float scale = std::exp(std::log(s.x / ref.x) * (1 - match) + std::log(s.y / ref.y) * match);
    canvas.scale_ = scale;
    canvas.size_ = s / scale;
    Transform& t = canvas.GetTransform();
    // The canvas transform is driven from here: centred on the screen, scaled evenly in x and y,
    // unrotated. Values set elsewhere are overwritten at the next layout, and a transform that
    // already matches is not written to.
    if (t.LocalPosition() != Vector3(s * 0.5f, 0)) t.SetLocalPosition(Vector3(s * 0.5f, 0));
    if (t.LocalScale() != Vector3(scale, scale, 1)) t.SetLocalScale({scale, scale, 1});
    if (t.LocalRotation() != Quaternion(1, 0, 0, 0)) t.SetLocalRotation(Quaternion(1, 0, 0, 0));
    float alpha = 1;
    bool blocks = true;
    bool interactable = true;
    // A group on the canvas object supplies the starting values for the whole tree; a disabled one
    // leaves the defaults.
    if (const auto* group = canvas.GetComponent<CanvasGroup>(); group && group->Enabled()) {
        alpha = group->alpha;
        blocks = group->blocksRaycasts;
        interactable = group->interactable;
    }
    LayoutChildren(canvas.Owner(), canvas.LocalRect(), alpha, blocks, interactable, scale);
}

namespace {

// What a component is to the layout. Worked out once per concrete type, since
// a dynamic_cast costs more than the rest of laying an element out.
enum class Part : std::uint8_t { Other, Rect, Graphic, Selectable, Slider, Group, Row };

// Looks the concrete type up in a list that grows by one entry whenever a new type is met. The
// list is shared and has no lock, so layout has to stay on one thread.
Part PartOf(Component& c) {
    static std::vector<std::pair<const std::type_info*, Part>> known;
    const std::type_info* type = &typeid(c);
    for (const auto& [t, part] : known) {
        if (t == type) return part;
    }
    Part part = Part::Other;
    // The first match wins. Slider has to be tested before Selectable, its base, or sliders would
    // be filed as plain selectables and their visuals would not be updated during layout.
    if (dynamic_cast<RectTransform*>(&c))
        part = Part::Rect;
    else if (dynamic_cast<Graphic*>(&c))
        part = Part::Graphic;
    else if (dynamic_cast<Slider*>(&c))
        part = Part::Slider;
    else if (dynamic_cast<Selectable*>(&c))
        part = Part::Selectable;
    else if (dynamic_cast<CanvasGroup*>(&c))
        part = Part::Group;
    else if (dynamic_cast<HorizontalLayoutGroup*>(&c))
        part = Part::Row;
    known.emplace_back(type, part);
    return part;
}

}  // namespace

// Places the children of one object inside its rectangle and recurses. The opacity, flags and
// scale passed in are already combined from the levels above.
void Ui::LayoutChildren(SceneObject& object, const Rect& rect, float alpha, bool blocks, bool interactable,
                        float scale) {
    for (const auto& child : object.Children()) {
        // Skipping a child here skips everything under it too.
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        RectTransform* rt = nullptr;
        CanvasGroup* group = nullptr;
        HorizontalLayoutGroup* row = nullptr;
        // Up to four graphics and four selectables per object are handled; further ones are
        // ignored. Components are sorted into these slots first because they may come in any
        // order, while the steps below need the rectangle and the group.
        Graphic* graphics[4] = {};
        int graphicCount = 0;
        Selectable* selectables[4] = {};
        int selectableCount = 0;
        for (const auto& c : child->Components()) {
            Component* comp = c.get();
            switch (PartOf(*comp)) {
                case Part::Rect:
                    if (!rt) rt = static_cast<RectTransform*>(comp);
                    break;
                case Part::Graphic:
                    if (comp->Enabled() && graphicCount < 4)
                        graphics[graphicCount++] = static_cast<Graphic*>(comp);
                    break;
                case Part::Slider:
                    // Moves the anchors of the fill and handle now, so that when they lie below
                    // this object the recursion places them by the current value in the same pass.
                    // The fall-through is wanted: a slider needs its tint updated as well.
                    if (comp->Enabled()) static_cast<Slider*>(comp)->UpdateVisuals();
                    [[fallthrough]];
                case Part::Selectable:
                    // Taken even when disabled, unlike graphics, groups and rows.
                    if (selectableCount < 4) selectables[selectableCount++] = static_cast<Selectable*>(comp);
                    break;
                case Part::Group:
                    if (comp->Enabled()) group = static_cast<CanvasGroup*>(comp);
                    break;
                case Part::Row:
                    if (comp->Enabled()) row = static_cast<HorizontalLayoutGroup*>(comp);
                    break;
                case Part::Other:
                    break;
            }
        }
        // Objects without a rectangle are not UI: they and what is under them are skipped.
        if (!rt) continue;
        rt->Place(rect);
        float a = alpha;
        bool b = blocks;
        bool i = interactable;
        // Opacity multiplies down the tree, so 0.5 inside 0.5 gives 0.25. The flags can only be
        // switched off on the way down: a group cannot make its children clickable again under a
        // parent that blocks it.
        if (group) {
            a *= group->alpha;
            b = b && group->blocksRaycasts;
            i = i && group->interactable;
        }
        for (int k = 0; k < selectableCount; ++k) selectables[k]->UpdateTint(i);
        const Rect own = rt->RectFor(rect.size);
        // Has to come before the recursion, which then places the children where the row has put
        // them.
        if (row) row->ArrangeIn(own);
        // Scales text size and corner radius for this object and what is below it. Only y is
        // followed: a canvas scale of 2 and a child scaled by 0.5 in y give 1.
        const float childScale = scale * child->GetTransform().LocalScale().y;
        const Rect screenRect = rt->ScreenRectOf(own);
        for (int k = 0; k < graphicCount; ++k) {
            // Added before the children, so they are drawn over their parent and hit ahead of it.
            elements_.push_back(
                {Ref<Graphic>(graphics[k]), screenRect, a, b && graphics[k]->raycastTarget, childScale});
        }
        LayoutChildren(*child, own, a, b, i, childScale);
    }
}

// Tests rectangles from the topmost down. An element that doesn't take pointers is passed through
// to what lies beneath, and the shape drawn inside a rectangle plays no part.
SceneObject* Ui::Raycast(Vector2 screen) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const Graphic* g = it->graphic.Get();
        // Laid out earlier this frame; it may have gone or been switched off since.
        if (!g || !g->IsActiveAndEnabled() || !it->blocks || !it->rect.Contains(screen)) continue;
        return &g->Owner();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Routing

void Ui::Route() {
    Layout();
    std::vector<Pointer> pointers;
    std::string text;
    std::vector<UiKey> keys;
    Vector2 axes = injectedAxes_;
    InputSource& source = input_ ? *input_ : inputModule_;
    pointers = source.Pointers();
    text = source.TakeText();
    keys = source.KeysDown();
    // Steering from real keys replaces the injected axes instead of adding to them. Unlike the
    // other injected input, the axes are not cleared here and hold until they are changed.
    if (const Vector2 fromKeys = source.KeyAxes(); fromKeys != Vector2(0, 0)) axes = fromKeys;
    // Letters typed into a field are not steering.
    if (!LiveIn<InputField>(world_, kFocused).empty()) axes = {0, 0};
    pointers.insert(pointers.end(), injectedPointers_.begin(), injectedPointers_.end());
    text += injectedText_;
    keys.insert(keys.end(), injectedKeys_.begin(), injectedKeys_.end());
    // Cleared before anything is delivered, so input that a handler injects waits for the next
    // call instead of being lost.
    injectedPointers_.clear();
    injectedText_.clear();
    injectedKeys_.clear();

    // Joysticks get their axes even when there is no event system.
    for (Joystick* j : world_.Live<Joystick>()) j->FromKeys(axes);

    EventSystem* system = world_.Live<EventSystem>().First();
    if (!system) {
        // With no event system, open presses are forgotten without a pointer-up, and this call's
        // pointers, text and keys are dropped.
        presses_.clear();
        return;
    }
    // A handler may destroy the event system, for instance by changing the scene, so it is checked
    // before each pointer.
    const Ref<EventSystem> keep(system);
    for (const Pointer& p : pointers) {
        if (!keep) break;
        Deliver(*system, p);
    }

    // Gathered after the pointers, so a field that gains focus in this call also receives its
    // text.
    for (const Ref<InputField>& field : LiveIn<InputField>(world_, kFocused)) {
        if (!field || !field->IsFocused()) continue;
        if (!text.empty()) field->Type(text);
        for (UiKey key : keys) {
            // Return and Escape end the editing, so keys that follow them in the same batch don't
            // reach the field.
            if (!field || !field->IsFocused()) break;
            switch (key) {
                case UiKey::Backspace:
                    field->Backspace();
                    break;
                case UiKey::Return:
                    field->DeactivateInputField();
                    break;
                case UiKey::Escape:
                    field->DeactivateInputField();
                    break;
            }
        }
    }
}

void Ui::Select(EventSystem& system, SceneObject* object) {
    system.SetSelected(object);
}

// Returns true if an open list used up the press. No press is recorded then, so the later moves
// and release of that pointer find nothing and do nothing. A single list is dealt with per press.
bool Ui::RoutePopup(const Pointer& pointer) {
    if (pointer.phase != PointerPhase::Began) return false;
    for (const Ref<Dropdown>& dropdown : LiveIn<Dropdown>(world_, kExpanded)) {
        if (!dropdown || !dropdown->IsExpanded()) continue;
        const int n = static_cast<int>(dropdown->Options().size());
        int chosen = -1;
        for (int i = 0; i < n; ++i) {
            if (dropdown->ItemRect(i).Contains(pointer.position)) chosen = i;
        }
        // The open list takes the press, wherever it lands: on an option it picks it, elsewhere it closes.
        dropdown->Hide();
        // The item rectangles were read while the list was open; it is closed before the value is
        // set, so code that reacts to the change finds it closed.
        if (chosen >= 0) dropdown->SetValue(chosen);
        return true;
    }
    return false;
}

// Keeps at most one press per pointer id. What a pointer went down on decides who gets its drags,
// release and click, wherever it moves afterwards.
void Ui::Deliver(EventSystem& system, const Pointer& pointer) {
    auto press = std::find_if(presses_.begin(), presses_.end(),
                              [&](const Press& p) { return p.pointer == pointer.id; });
    switch (pointer.phase) {
        case PointerPhase::Began: {
            if (press != presses_.end()) presses_.erase(press);  // a lost release
            // A covered position ends the matter before the selection changes, and with no press
            // recorded the rest of the gesture is ignored too.
            if (cover_ && cover_(pointer.position)) return;
            if (RoutePopup(pointer)) return;
            SceneObject* hit = Raycast(pointer.position);
            Selectable* selectable = hit ? hit->GetComponentInParent<Selectable>() : nullptr;
            if (selectable && selectable->IsInteractable()) {
                Select(system, &selectable->Owner());
            } else {
                // Pressing empty space, or something that isn't interactable, clears the
                // selection.
                Select(system, nullptr);
            }
            // The handlers are looked up separately, so one gesture can press a child while its
            // drags go to an object further up.
            SceneObject* down = HandlerAbove<PointerDownHandler>(hit);
            SceneObject* click = HandlerAbove<PointerClickHandler>(hit);
            SceneObject* drag = HandlerAbove<DragHandler>(hit);
            // An object that handles clicks but not presses still counts as pressed, and so is the
            // one offered the release.
            SceneObject* pressed = down ? down : click;
            Press record{pointer.id,
                         Ref<SceneObject>(pressed),
                         Ref<SceneObject>(click),
                         Ref<SceneObject>(drag),
                         Ref<Selectable>(selectable),
                         pointer.position,
                         pointer.position};
            presses_.push_back(record);
            PointerEvent event{pointer.id, pointer.position, pointer.position, {0, 0}, pressed};
            SendTo<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(event); });
            return;
        }
        case PointerPhase::Moved:
        case PointerPhase::Stationary: {
            // Moves without a press are ignored, and a pointer that stays put sends no drag.
            if (press == presses_.end() || pointer.position == press->last) return;
            PointerEvent event{pointer.id, pointer.position, press->pressPosition,
                               pointer.position - press->last, press->pressed.Get()};
            press->last = pointer.position;
            // Copied, and the last position stored, before the handlers run, since they might
            // change the press list and leave the iterator dangling. A press at x 100 moved to 110
            // and then 125 reports a step of 15, with 100 still as its start.
            const Ref<SceneObject> drag = press->drag;
            SendTo<DragHandler>(drag.Get(), [&](DragHandler& h) { h.OnDrag(event); });
            return;
        }
        case PointerPhase::Ended:
        case PointerPhase::Cancelled: {
            if (press == presses_.end()) return;
            // Copied and removed first, so that handlers see the press as finished and can't
            // invalidate it.
            const Press record = *press;
            presses_.erase(press);
            PointerEvent event{pointer.id, pointer.position, record.pressPosition,
                               pointer.position - record.last, record.pressed.Get()};
            // Sent wherever the pointer is released, and for a cancelled pointer too, so that a
            // widget such as Slider can drop its pressed state.
            SendTo<PointerUpHandler>(record.pressed.Get(),
                                     [&](PointerUpHandler& h) { h.OnPointerUp(event); });
            if (pointer.phase == PointerPhase::Cancelled || !record.click) return;
            // A click: released over the object whose click handler was pressed.
            if (HandlerAbove<PointerClickHandler>(Raycast(pointer.position)) == record.click.Get()) {
                SendTo<PointerClickHandler>(record.click.Get(),
                                            [&](PointerClickHandler& h) { h.OnPointerClick(event); });
            }
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Animators

void Ui::Animate() {
    // Without a current clock there is no time step, and animators stand still.
    const Clock* clock = Clock::TryCurrent();
    if (!clock) return;
    for (const Ref<Animator>& a : LiveIn<Animator>(world_, [](const Animator&) { return true; })) {
        // Advancing one animator may run code that destroys or disables another.
        if (!a || !a->IsActiveAndEnabled()) continue;
        a->Advance(a->updateMode == AnimatorUpdateMode::RealTime ? clock->UnscaledDeltaTime()
                                                                 : clock->DeltaTime());
    }
}

// ---------------------------------------------------------------------------
// Drawing

namespace {

TextStyle StyleOf(const Text& text, float scale, Colour colour) {
    TextStyle style;
    style.font = &text.font.Get();
    style.size = text.size * scale;
    style.colour = colour;
    style.align = text.align;
    style.valign = text.valign;
    style.wrap = text.wrap;
    return style;
}

}  // namespace

void Ui::Draw(Canvas2D& canvas) {
    const std::optional<Vector2> saved = screenOverride_;
    // Lays out again for the size of this surface, since things may have moved since Route. An
    // override already in place wins, and the old state is put back afterwards so that ScreenSize
    // answers as before.
    if (!screenOverride_) screenOverride_ = canvas.Size();
    Layout();
    screenOverride_ = saved;
    for (const Element& e : elements_) {
        const Graphic* g = e.graphic.Get();
        if (!g) continue;
        Colour colour = g->colour * g->tint_;
        colour.a *= e.alpha;
        if (const auto* image = dynamic_cast<const Image*>(g)) {
            Quad q;
            q.rect = e.rect;
            q.colour = colour;
            q.texture = image->texture.texture;
            q.shape = image->shape;
            q.cornerRadius = image->cornerRadius * e.scale;
            q.fill = image->fillMethod;
            q.fillAmount = std::clamp(image->FillAmount(), 0.0f, 1.0f);
            q.fillFromEnd = image->fillFromEnd;
            q.fillStartAngle = image->fillStartAngle;
            q.fillClockwise = image->fillClockwise;
            canvas.DrawQuad(q);
        } else if (const auto* text = dynamic_cast<const Text*>(g)) {
            canvas.DrawText(text->text, e.rect, StyleOf(*text, e.scale, colour));
        }
    }
    // Carets, then open lists, come after the elements, so they lie above all canvases whatever
    // their sort order.
    for (const InputField* field : world_.Live<InputField>()) {
        if (field->IsFocused()) DrawCaret(canvas, *field);
    }
    for (const Dropdown* dropdown : world_.Live<Dropdown>()) {
        if (dropdown->IsExpanded()) DrawPopup(canvas, *dropdown);
    }
}

void Ui::DrawCaret(Canvas2D& canvas, const InputField& field) const {
    const Text* label = field.textComponent.Get();
    const auto* rt = label ? label->GetComponent<RectTransform>() : nullptr;
    if (!rt || !label->IsActiveAndEnabled()) return;
    // Blinks in real time, so it shows while the game is paused.
    const Clock* clock = Clock::TryCurrent();
    // Shown for the first half of each second: at 10.2 s it is drawn, at 10.7 s it is not. With no
    // clock it stays on.
    if (clock && std::fmod(clock->RealTime(), 1.0) >= 0.5) return;
    const Rect r = rt->ScreenRect();
    const float scale = rt->GetTransform().LossyScale().y;
    const float size = label->size * scale;
    const float width = label->font.Get().Measure(label->text, size);
    // The caret stands at the end of the text. In a rectangle from 100 to 300 with text 80 wide,
    // that is 180 when aligned left, 240 when centred and 300 when aligned right.
    float x = r.min.x + width;
    if (label->align == HAlign::Centre) x = r.Centre().x + width * 0.5f;
    if (label->align == HAlign::Right) x = r.Max().x;
    const float h = size * 1.1f;
    canvas.DrawRect({{x + 1, r.Centre().y - h * 0.5f}, {std::max(2.0f, size * 0.06f), h}}, field.caretColour);
}

void Ui::DrawPopup(Canvas2D& canvas, const Dropdown& dropdown) const {
    const int n = static_cast<int>(dropdown.Options().size());
    if (n == 0) return;
    const Rect first = dropdown.ItemRect(0);
    const Rect last = dropdown.ItemRect(n - 1);
    // Spans the first and last rows whichever is higher, so the frame fits a list that runs up or
    // down.
    const Vector2 lo = glm::min(first.min, last.min);
    const Vector2 hi = glm::max(first.Max(), last.Max());
    // A thin frame around the list, a shade darker than it.
    const Colour frame = dropdown.listColour * Colour(0.7f, 0.7f, 0.7f, 1);
    // Reaches 2 pixels out on each side, hence 4 more in size. The rows are drawn over it, leaving
    // just the rim visible.
    canvas.DrawRect({lo - Vector2(2, 2), hi - lo + Vector2(4, 4)}, frame);
    const Text* caption = dropdown.captionText.Get();
    const auto* rt = dropdown.GetComponent<RectTransform>();
    const float scale = rt ? rt->GetTransform().LossyScale().y : 1;
    for (int i = 0; i < n; ++i) {
        const Rect r = dropdown.ItemRect(i);
        canvas.DrawRect(r, i == dropdown.Value() ? dropdown.selectedColour : dropdown.listColour);
        TextStyle style;
        // Rows copy the caption's font and size, or fall back to the default font at 36 units.
        style.font = caption ? &caption->font.Get() : &Font::Default();
        style.size = (caption ? caption->size : 36) * scale;
        style.colour = dropdown.itemTextColour;
        style.valign = VAlign::Middle;
        // A row 40 high is inset by 12 on both sides, so its text gets 24 less width.
        const float inset = r.size.y * 0.3f;
        canvas.DrawText(dropdown.Options()[static_cast<size_t>(i)],
                        {r.min + Vector2(inset, 0), r.size - Vector2(inset * 2, 0)}, style);
    }
}

// ---------------------------------------------------------------------------
// Invariants

std::string Ui::Validate() const {
    for (const Canvas* canvas : world_.Live<Canvas>()) {
        if (canvas->Owner().Parent())
            return fmt::format("canvas '{}' is not on a root object", canvas->Owner().Path());
    }
    std::string problem;
    for (const auto& scene : world_.LoadedScenes()) {
        for (const auto& root : scene->Roots()) {
            root->VisitDepthFirst(true, [&](const SceneObject& o) {
                const auto rects = o.GetComponents<RectTransform>();
                if (rects.size() > 1)
                    problem = fmt::format("'{}' has {} RectTransforms", o.Path(), rects.size());
                const bool ui = !o.GetComponents<Graphic>().empty() ||
                                !o.GetComponents<Selectable>().empty() ||
                                o.GetComponent<HorizontalLayoutGroup>() || o.GetComponent<Joystick>();
                // The tests on an empty problem keep an earlier message about the same object from
                // being overwritten.
                if (problem.empty() && ui && rects.empty()) {
                    problem = fmt::format("'{}' has UI components but no RectTransform", o.Path());
                }
                if (problem.empty() && !rects.empty() && !rects.front()->ParentRect()) {
                    problem = fmt::format(
                        "'{}' has a RectTransform but no canvas above it through RectTransforms", o.Path());
                }
                return problem.empty();
            });
            if (!problem.empty()) return problem;
        }
    }
    std::vector<std::string> names;
    for (const Joystick* j : world_.Created<Joystick>()) {
        // Unnamed and disabled joysticks may share names freely.
        if (j->name.empty() || !j->Enabled()) continue;
        if (std::find(names.begin(), names.end(), j->name) != names.end()) {
            return fmt::format("two enabled joysticks are named '{}'", j->name);
        }
        names.push_back(j->name);
    }
    // Deliver looks up the first press with a given id, so a second one would not be found.
    for (size_t i = 0; i < presses_.size(); ++i) {
        for (size_t k = i + 1; k < presses_.size(); ++k) {
            if (presses_[i].pointer == presses_[k].pointer) {
                return fmt::format("pointer {} is pressed twice", presses_[i].pointer);
            }
        }
    }
    for (const Element& e : elements_) {
        if (e.graphic && (e.rect.size.x < 0 || e.rect.size.y < 0)) {
            return fmt::format("'{}' has a negative size", e.graphic->Owner().Path());
        }
    }
    return {};
}

}  // namespace engine
