/*
 * Computes rectangles from anchors, pivots and size offsets, and writes the resulting positions
 * into Transforms. Sizes are worked out on demand by walking up the parents to a Canvas, while
 * positions are stored and change only when Place runs. Place also picks up moves made directly on
 * the Transform, by comparing it with the position it last wrote. The layout group lines up its
 * children by handing each one a pivot position through PlacePivotAt.
 */
#include <algorithm>

#include "engine/ui/ui.h"

namespace engine {

// ---------------------------------------------------------------------------
// Canvas

Rect Canvas::LocalRect() const {
    // The origin is the canvas centre: a size of 800 by 600 gives a minimum corner of (-400,
    // -300).
    return {-size_ * 0.5f, size_};
}


// ---------------------------------------------------------------------------
// RectTransform

std::optional<Rect> RectTransform::ParentRect() const {
    const SceneObject* parent = Owner().Parent();
    if (!parent) return std::nullopt;
    // A canvas is the top of the chain even if its object carries a RectTransform too.
    if (const auto* canvas = parent->GetComponent<Canvas>()) return canvas->LocalRect();
    if (const auto* rt = parent->GetComponent<RectTransform>()) {
        const auto grand = rt->ParentRect();
        if (!grand) return std::nullopt;
        return rt->RectFor(grand->size);
    }
    return std::nullopt;
}

Rect RectTransform::RectFor(Vector2 parentSize) const {
    // The anchors take a share of the parent and sizeDelta is added to it. In a parent 400 wide,
    // anchors 0 and 1 with a sizeDelta of -20 give 380, and a pivot of 0.5 puts the left edge at
    // -190. Equal anchors leave just sizeDelta.
    const Vector2 size = parentSize * (anchorMax - anchorMin) + sizeDelta;
    return {-pivot * size, size};
}

Vector2 RectTransform::Size() const {
    const auto parent = ParentRect();
    // With no canvas above, the parent counts as zero-sized, so the size is simply sizeDelta.
    return RectFor(parent ? parent->size : Vector2(0, 0)).size;
}

Rect RectTransform::LocalRect() const {
    const auto parent = ParentRect();
    return RectFor(parent ? parent->size : Vector2(0, 0));
}

Rect RectTransform::ScreenRect() const {
    return ScreenRectOf(LocalRect());
}

Rect RectTransform::ScreenRectOf(const Rect& local) const {
    const Matrix4& m = GetTransform().LocalToWorld();
    const Vector4 a = m * Vector4(local.min, 0, 1);
    const Vector4 b = m * Vector4(local.Max(), 0, 1);
    // A negative scale swaps the transformed corners, so they are sorted again to keep the size
    // from going negative.
    const Vector2 lo(std::min(a.x, b.x), std::min(a.y, b.y));
    const Vector2 hi(std::max(a.x, b.x), std::max(a.y, b.y));
    return {lo, hi - lo};
}

Canvas* RectTransform::GetCanvas() const {
    return Owner().GetComponentInParent<Canvas>(true);
}

// Moves the pivot to the anchor point plus anchoredPosition. The anchor point lies between the two
// anchors in proportion to the pivot: in a parent from -400 to 400 with both anchors at 1 it is
// 400, and an anchoredPosition of -10 gives 390.
void RectTransform::Place(const Rect& parent) {
    const Vector2 anchorPoint = parent.min + parent.size * glm::mix(anchorMin, anchorMax, pivot);
    Transform& t = GetTransform();
    const Vector3 local = t.LocalPosition();
    // Someone moved the object through its Transform since the last layout: that
    // move is where it is now.
    if (written_ && (local.x != written_->x || local.y != written_->y)) {
        // Recomputes the offset from the moved position, so the placing below keeps the move
        // instead of undoing it. Joystick's floating background is moved this way.
        anchoredPosition = Vector2(local.x, local.y) - anchorPoint;
    }
    const Vector2 target = anchorPoint + anchoredPosition;
    if (local.x != target.x || local.y != target.y) t.SetLocalPosition({target.x, target.y, local.z});
    // Read back from the Transform rather than copied from target, since the next call compares
    // for exact equality.
    written_ = Vector2(t.LocalPosition().x, t.LocalPosition().y);
}

void RectTransform::PlacePivotAt(const Rect& parent, Vector2 local) {
    const Vector2 anchorPoint = parent.min + parent.size * glm::mix(anchorMin, anchorMax, pivot);
    anchoredPosition = local - anchorPoint;
    // Forgets the last written position. Otherwise Place could take the Transform's present
    // position for an outside move and overwrite the offset just set.
    written_.reset();
    Place(parent);
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    anchoredPosition = p;
    written_.reset();
    // Without a parent rectangle the offset is only stored, and a later Refresh applies it once
    // there is one.
    if (const auto parent = ParentRect()) Place(*parent);
}

void RectTransform::Refresh() {
    if (const auto parent = ParentRect()) Place(*parent);
}

void RectTransform::SetSize(Vector2 size) {
    const auto parent = ParentRect();
    const Vector2 parentSize = parent ? parent->size : Vector2(0, 0);
    // The inverse of RectFor: a width of 380 in a parent 400 wide with anchors 0 and 1 stores -20.
    // Nothing is placed here, because the object's own pivot position does not depend on its size.
    sizeDelta = size - parentSize * (anchorMax - anchorMin);
}

// ---------------------------------------------------------------------------
// HorizontalLayoutGroup

void Padding::Describe(reflect::RecordBuilder<Padding>& b) {
    b.Field("left", &Padding::left)
        .Field("right", &Padding::right)
        .Field("top", &Padding::top)
        .Field("bottom", &Padding::bottom);
}

void HorizontalLayoutGroup::Arrange() {
    const auto* own = GetComponent<RectTransform>();
    if (!own || !own->ParentRect()) return;
    ArrangeIn(own->LocalRect());
}

// Lays the children out in a single row inside the padding, keeping their own sizes. Inactive and
// destroyed children take up no room. The rectangle is in this object's local space, which is the
// parent space of the children.
void HorizontalLayoutGroup::ArrangeIn(const Rect& rect) {
    struct Item {
        RectTransform* rt;
        Vector2 size;
    };
    std::vector<Item> items;
    for (const auto& child : Owner().Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        if (auto* rt = child->GetComponent<RectTransform>())
            items.push_back({rt, rt->RectFor(rect.size).size});
    }
    if (reverseArrangement) std::reverse(items.begin(), items.end());
    if (items.empty()) return;

    const Vector2 innerMin = rect.min + Vector2(padding.left, padding.bottom);
    const Vector2 innerSize = rect.size - Vector2(padding.left + padding.right, padding.top + padding.bottom);
    // The early return on an empty list matters here: size() - 1 is unsigned and would wrap. Three
    // items 50 wide with a spacing of 10 total 170; centred in a width of 300 starting at 0, they
    // begin at 65, 125 and 185.
    float total = spacing * static_cast<float>(items.size() - 1);
    for (const Item& item : items) total += item.size.x;

    // Depends on Alignment being numbered row by row from 0, so that 5 gives column 2 and row 1.
    // Reordering the enumerators would break both lines.
    const int column = static_cast<int>(childAlignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(childAlignment) / 3;     // 0 upper, 1 middle, 2 lower
    float x = innerMin.x;
    if (column == 1) x = innerMin.x + (innerSize.x - total) * 0.5f;
    if (column == 2) x = innerMin.x + innerSize.x - total;
    for (const Item& item : items) {
        float y = innerMin.y;
        // Y grows upwards, so the upper row is reached by going up the inner height and back down
        // by the item's own.
        if (row == 0) y = innerMin.y + innerSize.y - item.size.y;
        if (row == 1) y = innerMin.y + (innerSize.y - item.size.y) * 0.5f;
        // x and y are the item's lower left corner, while PlacePivotAt wants the pivot, hence the
        // added share of the size.
        item.rt->PlacePivotAt(rect, Vector2(x, y) + item.rt->pivot * item.size);
        x += item.size.x + spacing;
    }
}

namespace {
// The lambda runs while static objects are initialised, and the constant exists only to trigger
// it. The registrations are its real effect.
const bool g_registered = [] {
    using reflect::Register;
    reflect::RegisterEnum<Alignment>("Alignment", {{"UpperLeft", Alignment::UpperLeft},
                                                   {"UpperCentre", Alignment::UpperCentre},
                                                   {"UpperRight", Alignment::UpperRight},
                                                   {"MiddleLeft", Alignment::MiddleLeft},
                                                   {"MiddleCentre", Alignment::MiddleCentre},
                                                   {"MiddleRight", Alignment::MiddleRight},
                                                   {"LowerLeft", Alignment::LowerLeft},
                                                   {"LowerCentre", Alignment::LowerCentre},
                                                   {"LowerRight", Alignment::LowerRight}});
    Register<Canvas>("engine::Canvas")
        .Base<Component>()
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("match", &Canvas::match)
        .Field("sortOrder", &Canvas::sortOrder);
    Register<RectTransform>("engine::RectTransform")
        .Base<Component>()
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("anchoredPosition", &RectTransform::anchoredPosition);
    Register<CanvasGroup>("engine::CanvasGroup")
        .Base<Component>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    Register<HorizontalLayoutGroup>("engine::HorizontalLayoutGroup")
        .Base<Component>()
        .Field("padding", &HorizontalLayoutGroup::padding)
        .Field("spacing", &HorizontalLayoutGroup::spacing)
        .Field("childAlignment", &HorizontalLayoutGroup::childAlignment)
        .Field("reverseArrangement", &HorizontalLayoutGroup::reverseArrangement)
        .Method("Arrange", &HorizontalLayoutGroup::Arrange);
    return true;
}();
}  // namespace

}  // namespace engine
