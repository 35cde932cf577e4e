/*
 * Checks where rectangles land: the tests build a small tree of widgets, run Layout and compare
 * screen rectangles, or positions in the parent's space, with numbers worked out by hand in canvas
 * units. Fields written directly take effect at the next Layout, so one is run before a rectangle
 * is read. The last test asks Validate for its message on trees that are put together wrongly.
 */
#include "engine/ui/fixture.h"

namespace ui_test {
namespace {

// Compares the lower-left corner and the size, each axis within the tolerance, since scaling by
// 2/3 leaves rounding errors in the pixels.
MATCHER_P2(RectNear, expected, tolerance, "") {
    return glm::all(glm::lessThanEqual(glm::abs(arg.min - expected.min), Vector2(tolerance))) &&
           glm::all(glm::lessThanEqual(glm::abs(arg.size - expected.size), Vector2(tolerance)));
}

// Holds only while the canvas is at scale 2/3, as on the fixture's 720 x 1280 screen.
Rect CanvasRect(Vector2 min, Vector2 size) {
    return {Screen(min), Screen(size)};
}

using Layout = UiTest;

TEST_F(Layout, AnchorsPivotSizeAndOffsetPlaceTheRectangle) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, size, position;
        Rect expected;  // in canvas units
    };
    // An anchor is a fraction of the parent, and the position leads from there to the pivot. In
    // the top-left case the anchor is (0, 1920) and the pivot lands on (20, 1900); as the pivot is
    // on the upper edge, the rectangle starts 100 lower, at 1800. Where the anchors are apart, the
    // size is added to the span between them: 1080 - 100 = 980 wide and 1920 - 200 = 1720 high.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 150}, {0, 0}, {{390, 885}, {300, 150}}},
        {"offset from the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {300, 150},
         {100, -60},
         {{490, 825}, {300, 150}}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {200, 100}, {20, -20}, {{20, 1800}, {200, 100}}},
        {"bottom-right, pivot at its corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {200, 100},
         {-10, 10},
         {{870, 10}, {200, 100}}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-100, -200},
         {0, 0},
         {{50, 100}, {980, 1720}}},
        {"a bar along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 40}, {{0, 40}, {1080, 120}}},
    };
    SceneObject& canvas = MakeCanvas();
    for (const Case& c : cases) {
        SceneObject& o = Widget(canvas, c.what, c.size, c.position, c.anchorMin, c.anchorMax, c.pivot);
        ui.Layout();
        EXPECT_THAT(o.GetComponent<RectTransform>()->ScreenRect(),
                    RectNear(CanvasRect(c.expected.min, c.expected.size), 0.01f))
            << c.what;
    }
    // The widgets of all the cases are still under the canvas, so this covers them together.
    EXPECT_EQ(ui.Validate(), "");
}

TEST_F(Layout, CanvasScalesToTheScreenByWidthHeightOrBoth) {
    struct Case {
        Vector2 screen;
        float match;
        float scale;
        Vector2 size;
    };
    // Match 0 takes the scale from the width and 1 from the height: 1080 / 1080 = 1 or 1080 / 1920
    // = 0.5625. The canvas size is the screen divided by the scale, so 1080 / 0.5625 = 1920.
    // Halfway gives sqrt(1 * 0.5625) = 0.75 and 1080 / 0.75 = 1440.
    const Case cases[] = {
        {{720, 1280}, 0, 2.0f / 3, {1080, 1920}},
        {{1080, 1080}, 0, 1, {1080, 1080}},
        {{1080, 1080}, 1, 0.5625f, {1920, 1920}},
        // Halfway in log space: the geometric mean of the two scales.
        {{1080, 1080}, 0.5f, 0.75f, {1440, 1440}},
    };
    SceneObject& o = MakeCanvas();
    auto* canvas = o.GetComponent<Canvas>();
    for (const Case& c : cases) {
        ui.SetScreenSize(c.screen);
        canvas->match = c.match;
        ui.Layout();
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
        EXPECT_NEAR(canvas->Size().x, c.size.x, 0.05f);
        EXPECT_NEAR(canvas->Size().y, c.size.y, 0.05f);
        // World space under the canvas is screen pixels.
        EXPECT_EQ(o.GetTransform().Position(), Vector3(c.screen * 0.5f, 0));
    }
}

TEST_F(Layout, ChildrenFollowTheirParentsRectangle) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& panel = Widget(canvas, "Panel", {600, 400}, {0, 300});
    SceneObject& corner = Widget(panel, "Corner", {100, 100}, {0, 0}, {1, 1}, {1, 1}, {1, 1});
    SceneObject& fill = Widget(panel, "Fill", {-40, -40}, {0, 0}, {0, 0}, {1, 1});
    ui.Layout();
    // The panel spans x 240..840, y 1060..1460 in canvas units.
    EXPECT_THAT(corner.GetComponent<RectTransform>()->ScreenRect(),
                RectNear(CanvasRect({740, 1360}, {100, 100}), 0.01f));
    // Fill is anchored to the whole panel, and its size of -40 leaves 20 units free on each side:
    // 600 x 400 becomes 560 x 360.
    EXPECT_THAT(fill.GetComponent<RectTransform>()->ScreenRect(),
                RectNear(CanvasRect({260, 1080}, {560, 360}), 0.01f));
    // Scaling the panel scales what is under it about the panel's pivot.
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    ui.Layout();
    // Halved about its centre (540, 1260), the panel's upper right corner is (690, 1360); the
    // child is now 50 x 50, so it starts at (640, 1310).
    EXPECT_THAT(corner.GetComponent<RectTransform>()->ScreenRect(),
                RectNear(CanvasRect({640, 1310}, {50, 50}), 0.01f));
}

TEST_F(Layout, AMoveThroughTheTransformIsReadBackAndKept) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& item = Widget(canvas, "Item", {100, 100}, {0, 0}, {0, 0}, {0, 0});
    auto* rt = item.GetComponent<RectTransform>();
    ui.Layout();
    // Game code moves UI by world position, which is in screen pixels here.
    item.GetTransform().SetPosition({200, 400, 0});
    ui.Layout();
    // Layout turns the moved position into an offset from the anchor in canvas units: 200 / (2/3)
    // = 300 and 400 / (2/3) = 600.
    EXPECT_NEAR(rt->anchoredPosition.x, 300, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition.y, 600, 1e-3f);
    // One more pass must not make the item drift: the offset just read back has to lead to the
    // same pixels.
    ui.Layout();
    EXPECT_NEAR(item.GetTransform().Position().x, 200, 1e-3f);
    EXPECT_NEAR(item.GetTransform().Position().y, 400, 1e-3f);
    // A change of screen keeps it at the same place in canvas terms.
    ui.SetScreenSize(Vector2(1080, 1920));
    ui.Layout();
    // The scale is 1 now, so the offset of 300 units is 300 pixels.
    EXPECT_NEAR(item.GetTransform().Position().x, 300, 1e-3f);
    rt->SetAnchoredPosition({10, 20});
    EXPECT_NEAR(item.GetTransform().Position().x, 10, 1e-3f)
        << "SetAnchoredPosition moves the Transform at once";
}

// A row with three items 100, 200 and 100 wide and gaps of 20, 440 in all. The row's pivot is its
// centre, so positions inside it run from -500 to 500 across.
class LayoutGroup : public UiTest {
protected:
    LayoutGroup() {
        SceneObject& canvas = MakeCanvas();
        row = &Widget(canvas, "Row", {1000, 300});
        group = row->AddComponent<HorizontalLayoutGroup>();
        group->spacing = 20;
        for (float width : {100.0f, 200.0f, 100.0f}) items.push_back(&Widget(*row, "Item", {width, 100}));
    }
    // Left edges of the items' rectangles in the row's space (canvas units).
    std::vector<float> Lefts() const {
        std::vector<float> out;
        for (SceneObject* o : items) {
            if (!o->ActiveSelf()) continue;
            auto* rt = o->GetComponent<RectTransform>();
            // LocalPosition is where the pivot lies and LocalRect is measured from the pivot, so
            // the sum is the left edge.
            out.push_back(o->GetTransform().LocalPosition().x + rt->LocalRect().min.x);
        }
        return out;
    }
    float Bottom(int i) const {
        auto* rt = items[static_cast<size_t>(i)]->GetComponent<RectTransform>();
        return items[static_cast<size_t>(i)]->GetTransform().LocalPosition().y + rt->LocalRect().min.y;
    }

    SceneObject* row;
    HorizontalLayoutGroup* group;
    std::vector<SceneObject*> items;
};

TEST_F(LayoutGroup, LinesUpActiveChildrenByAlignment) {
    struct Case {
        Alignment alignment;
        std::vector<float> lefts;
        float bottom;  // of the first item, row space (the row spans -150..150)
    };
    // Padding 30 left, 10 right, 20 top and bottom; the items span 440 units.
    const Case cases[] = {
        {Alignment::UpperLeft, {-470, -350, -130}, 30},
        {Alignment::MiddleCentre, {-210, -90, 130}, -50},
        {Alignment::LowerRight, {50, 170, 390}, -130},
    };
    // This leaves x -470..490 and y -130..130 for the items. From the left they start at -470,
    // then at -470 + 100 + 20 = -350. In the middle 960 - 440 = 520 units are spare, and half of
    // that gives -470 + 260 = -210. On the right they start at 490 - 440 = 50. The first item's
    // bottom is 130 - 100 = 30, then -50, then -130.
    group->padding = {30, 10, 20, 20};
    for (const Case& c : cases) {
        group->childAlignment = c.alignment;
        ui.Layout();
        EXPECT_THAT(Lefts(), testing::Pointwise(testing::FloatNear(1e-3f), c.lefts))
            << reflect::EnumOf<Alignment>().Find(static_cast<int>(c.alignment))->first;
        EXPECT_NEAR(Bottom(0), c.bottom, 1e-3f);
    }
    items[1]->SetActive(false);
    group->childAlignment = Alignment::MiddleLeft;
    ui.Layout();
    EXPECT_THAT(Lefts(), testing::Pointwise(testing::FloatNear(1e-3f), std::vector<float>{-470, -350}))
        << "an inactive child takes no place";
    group->reverseArrangement = true;
    ui.Layout();
    // Lefts lists the items in the order they were made, not by place, so the reversal shows as
    // the two numbers swapped.
    EXPECT_THAT(Lefts(), testing::Pointwise(testing::FloatNear(1e-3f), std::vector<float>{-350, -470}));
}

TEST_F(LayoutGroup, DisabledItLetsChildrenMoveAndEnabledItTakesThemBack) {
    ui.Layout();
    const auto lined = Lefts();
    group->SetEnabled(false);
    items[0]->GetTransform().SetPosition({50, 60, 0});
    // Two passes, so that a group pulling the item back one pass late would show too.
    ui.Layout();
    ui.Layout();
    EXPECT_NEAR(items[0]->GetTransform().Position().x, 50, 1e-3f);
    EXPECT_NEAR(items[0]->GetTransform().Position().y, 60, 1e-3f);
    group->SetEnabled(true);
    ui.Layout();
    EXPECT_THAT(Lefts(), testing::Pointwise(testing::FloatNear(1e-3f), lined));
}

TEST_F(Layout, ValidateNamesBrokenTrees) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& loose = world.CreateObject("Loose");
    loose.GetTransform().SetParent(&canvas.GetTransform(), false);
    loose.AddComponent<Image>();
    EXPECT_EQ(ui.Validate(), "'Canvas/Loose' has UI components but no RectTransform");
    loose.AddComponent<RectTransform>();
    EXPECT_EQ(ui.Validate(), "");
    SceneObject& stray = world.CreateObject("Stray");
    stray.AddComponent<RectTransform>();
    EXPECT_EQ(ui.Validate(), "'Stray' has a RectTransform but no canvas above it through RectTransforms");
    // Taken away so that the nested canvas is the only thing wrong in the next check.
    world.DestroyImmediate(stray);
    SceneObject& inner = MakeCanvas("Inner");
    inner.GetTransform().SetParent(&canvas.GetTransform(), false);
    EXPECT_EQ(ui.Validate(), "canvas 'Canvas/Inner' is not on a root object");
}

}  // namespace
}  // namespace ui_test
