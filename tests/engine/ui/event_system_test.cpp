/*
 * Follows presses from a pointer to the widgets: a raycast picks the topmost object under the
 * point, the press goes to the nearest object up the tree that handles it, and the current
 * EventSystem keeps the selection. Most tests inject pointer phases in screen pixels and read the
 * result straight after the call; one runs engine frames to check the order against frame hooks.
 * The joystick tests use the same routing for a widget that holds on to its pointer, with injected
 * keys as a second source. Widgets are laid out in canvas units, which are 2/3 of a pixel here.
 */
#include "engine/ui/fixture.h"
#include "support/test_engine.h"

namespace ui_test {
namespace {

using EventSystemTest = UiTest;

// The middle of the canvas, in screen pixels.
const Vector2 kCentre = Screen({540, 960});

TEST_F(EventSystemTest, TheTopmostWidgetUnderThePointerGetsThePress) {
    struct Case {
        const char* what;
        std::function<void(UiTest&, SceneObject& canvas, Button& under, Button& over)> arrange;
        bool overWins;
    };
    const Case cases[] = {
        {"the later sibling is drawn on top", [](UiTest&, SceneObject&, Button&, Button&) {}, true},
        {"a graphic that is no raycast target lets the press through",
         [](UiTest&, SceneObject&, Button&, Button& over) {
             over.GetComponent<Image>()->raycastTarget = false;
         },
         false},
        {"a canvas group that does not block raycasts lets it through",
         [](UiTest&, SceneObject&, Button&, Button& over) {
             over.Owner().AddComponent<CanvasGroup>()->blocksRaycasts = false;
         },
         false},
        {"an invisible graphic still takes the press",
         [](UiTest&, SceneObject&, Button&, Button& over) { over.GetComponent<Image>()->colour.a = 0; },
         true},
        {"a canvas of higher sort order is on top of one made later",
         [](UiTest& t, SceneObject& canvas, Button& under, Button&) {
             canvas.GetComponent<Canvas>()->sortOrder = 0;
             under.GetTransform().SetParent(nullptr);
             SceneObject& top = t.world.CreateObject("Top");
             top.AddComponent<Canvas>()->sortOrder = 5;
             under.GetTransform().SetParent(&top.GetTransform(), false);
         },
         false},
    };
    MakeEventSystem();
    for (const Case& c : cases) {
        SceneObject& canvas = MakeCanvas();
        // The buttons are handed the addresses of these counters, which start at 0 for each case.
        // The objects are destroyed at the end of the loop body, before the counters go out of
        // scope.
        int underClicks = 0, overClicks = 0;
        Button& under = MakeButton(canvas, "Under", {400, 400}, {0, 0}, &underClicks);
        Button& over = MakeButton(canvas, "Over", {400, 400}, {100, 100}, &overClicks);
        c.arrange(*this, canvas, under, over);
        // With the canvas centre at (540, 960), Under covers x 340 to 740 and y 760 to 1160, and
        // Over covers x 440 to 840 and y 860 to 1260. The point (600, 1020) lies in both, so
        // position alone does not decide who gets the press.
        Tap(Screen({600, 1020}));
        EXPECT_EQ(overClicks, c.overWins ? 1 : 0) << c.what;
        EXPECT_EQ(underClicks, c.overWins ? 0 : 1) << c.what;
        EXPECT_EQ(ui.Raycast(Screen({600, 1020})), c.overWins ? &over.Owner() : &under.Owner()) << c.what;
        // The cases share one world, so a canvas left behind could take the next case's press.
        // Both names are needed because the last case moves Under out of Canvas into Top.
        for (const char* name : {"Canvas", "Top"}) {
            while (SceneObject* o = world.FindObject(name)) world.DestroyImmediate(*o);
        }
    }
}

TEST_F(EventSystemTest, APressSelectsItsSelectableAndAnyOtherPressClearsTheSelection) {
    EventSystem& events = MakeEventSystem();
    SceneObject& canvas = MakeCanvas();
    Button& play = MakeButton(canvas, "Play", {300, 120}, {0, 400}, nullptr);
    SceneObject& label = Widget(play.Owner(), "Label", {300, 120});
    label.AddComponent<Text>()->text = "Play";
    Button& locked = MakeButton(canvas, "Locked", {300, 120}, {0, 200}, nullptr);
    locked.interactable = false;
    SceneObject& tray = Widget(canvas, "Tray", {600, 200}, {0, -200});
    tray.AddComponent<CanvasGroup>()->interactable = false;
    MakeButton(tray, "InTray", {300, 120}, {0, 0}, nullptr);
    AddImage(Widget(canvas, "Picture", {300, 120}, {0, -500}));

    struct Step {
        const char* what;
        Vector2 at;  // canvas units
        SceneObject* selected;
    };
    // Each step that should clear the selection follows one that selects Play, so there is a
    // selection to lose. Heights are the canvas middle plus the offset: Play is at 960 + 400 =
    // 1360, the tray at 960 - 200 = 760.
    const Step steps[] = {
        {"a button", {540, 1360}, &play.Owner()},
        {"a plain picture", {540, 460}, nullptr},
        {"the button's label, over the button", {540, 1360}, &play.Owner()},
        {"empty space", {100, 100}, nullptr},
        {"the button again", {540, 1360}, &play.Owner()},
        {"a button that is not interactable", {540, 1160}, nullptr},
        {"the button", {540, 1360}, &play.Owner()},
        {"a button in a group that is not interactable", {540, 760}, nullptr},
    };
    for (const Step& s : steps) {
        Pointer(PointerPhase::Began, Screen(s.at));
        EXPECT_EQ(events.SelectedObject(), s.selected) << s.what;
        Pointer(PointerPhase::Ended, Screen(s.at));
        EXPECT_EQ(events.SelectedObject(), s.selected) << "the selection outlives the release: " << s.what;
    }
    // The selection reads as none once its object is gone.
    Pointer(PointerPhase::Began, Screen({540, 1360}));
    // The button is destroyed while selected and with its press still down, so the event system
    // must notice the loss by itself; no release comes first.
    world.DestroyImmediate(play.Owner());
    EXPECT_EQ(events.SelectedObject(), nullptr);
}

TEST_F(EventSystemTest, ReleaseGoesToThePressedObjectAndClicksOnlyOverIt) {
    MakeEventSystem();
    SceneObject& canvas = MakeCanvas();
    SceneObject& a = Widget(canvas, "A", {300, 300}, {-300, 0});
    SceneObject& b = Widget(canvas, "B", {300, 300}, {300, 0});
    AddImage(a);
    AddImage(b);
    auto* pa = a.AddComponent<Probe>();
    auto* pb = b.AddComponent<Probe>();
    // A child without handlers passes its presses up to the first object that has them.
    SceneObject& icon = Widget(a, "Icon", {100, 100});
    AddImage(icon);

    // The press begins in the middle of A, at x = 540 - 300 = 240, where the icon lies on top, and
    // ends over B at 840. A gets the release because the press is its own, but no click, as the
    // pointer has left it.
    Pointer(PointerPhase::Began, Screen({240, 960}), 3);
    Pointer(PointerPhase::Moved, Screen({840, 960}), 3);
    Pointer(PointerPhase::Ended, Screen({840, 960}), 3);
    EXPECT_THAT(pa->log, testing::ElementsAre("down A", "up A"));
    EXPECT_THAT(pb->log, testing::IsEmpty()) << "no click where the press did not begin";
    EXPECT_EQ(pa->last.pointerId, 3);
    // The object that handled the press is recorded, not the icon that was hit. The press position
    // stays where the press began, while the position follows the pointer.
    EXPECT_EQ(pa->last.pressed, &a);
    EXPECT_EQ(pa->last.pressPosition, Screen({240, 960}));
    EXPECT_EQ(pa->last.position, Screen({840, 960}));

    pa->log.clear();
    Tap(Screen({240, 960}));
    EXPECT_THAT(pa->log, testing::ElementsAre("down A", "up A", "click A")) << "through the icon";

    // Two fingers at once are two presses.
    pa->log.clear();
    // The two presses overlap in time, so each has to be kept under its own pointer id; with a
    // single record the second would displace the first.
    Pointer(PointerPhase::Began, Screen({240, 960}), 0);
    Pointer(PointerPhase::Began, Screen({840, 960}), 1);
    Pointer(PointerPhase::Ended, Screen({240, 960}), 0);
    Pointer(PointerPhase::Ended, Screen({840, 960}), 1);
    EXPECT_THAT(pa->log, testing::ElementsAre("down A", "up A", "click A"));
    EXPECT_THAT(pb->log, testing::ElementsAre("down B", "up B", "click B"));
    EXPECT_EQ(ui.Validate(), "");
}

TEST_F(EventSystemTest, TheFirstOfSeveralEventSystemsRoutesAndWithoutOneNothingDoes) {
    EventSystem& first = MakeEventSystem("First");
    EventSystem& second = MakeEventSystem("Second");
    SceneObject& canvas = MakeCanvas();
    int clicks = 0;
    Button& button = MakeButton(canvas, "Button", {300, 300}, {0, 0}, &clicks);
    EXPECT_EQ(EventSystem::Current(), &first);
    EXPECT_THAT(world.Live<EventSystem>().ToVector(), testing::ElementsAre(&first, &second));
    Tap(kCentre);
    EXPECT_EQ(first.SelectedObject(), &button.Owner());
    EXPECT_EQ(second.SelectedObject(), nullptr);

    first.Owner().SetActive(false);
    EXPECT_EQ(EventSystem::Current(), &second);
    Tap(kCentre);
    EXPECT_EQ(second.SelectedObject(), &button.Owner());
    EXPECT_EQ(clicks, 2);

    // An overlay above the UI that takes its own presses keeps them from the widgets.
    ui.SetCover([](Vector2 p) { return p.y > 600; });
    // The centre is at y = 960 * 2/3 = 640 pixels, beyond the limit of 600, so the cover takes
    // this tap.
    Tap(kCentre);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(second.SelectedObject(), &button.Owner()) << "a covered press changes no selection";
    ui.SetCover({});

    world.DestroyImmediate(second.Owner());
    EXPECT_EQ(EventSystem::Current(), nullptr);
    Tap(kCentre);
    EXPECT_EQ(clicks, 2) << "no event system, no routing";
}

// Reads the selection in its frame hook.
class SelectionReader : public Component {
public:
    std::vector<SceneObject*> seen;

protected:
    void OnFrame() override {
        // Adds one entry per frame, null also when there is no event system, so an index into the
        // list is a frame counted from 0.
        seen.push_back(EventSystem::Current() ? EventSystem::Current()->SelectedObject() : nullptr);
    }
};

TEST(EventSystemInEngine, PressesAreRoutedBeforeTheFrameHooksOfTheirFrame) {
    sinkhole::test::TestEngine test("ui-routing");
    Engine& engine = test.Start();
    World& world = engine.GetWorld();
    world.CreateObject("EventSystem").AddComponent<EventSystem>();
    SceneObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    SceneObject& button = world.CreateObject("Button");
    button.GetTransform().SetParent(&canvas.GetTransform(), false);
    button.AddComponent<RectTransform>()->sizeDelta = {300, 300};
    button.AddComponent<Image>();
    button.AddComponent<Button>();
    auto* reader = world.CreateObject("Reader").AddComponent<SelectionReader>();
    engine.GetUi().SetScreenSize(Vector2(720, 1280));
    engine.RunFrames(1);
    // The press is injected between two frames. The first entry was read before it, the second in
    // the frame that routes it; if routing came after the hooks, the second would still be null.
    engine.GetUi().InjectPointer({0, {360, 640}, PointerPhase::Began});
    engine.RunFrames(1);
    ASSERT_EQ(reader->seen.size(), 2u);
    EXPECT_EQ(reader->seen[0], nullptr);
    EXPECT_EQ(reader->seen[1], &button) << "the frame of the press already sees the selection";
}

class JoystickTest : public UiTest {
protected:
    JoystickTest() {
        MakeEventSystem();
        SceneObject& canvas = MakeCanvas();
        // Anchors from 0 to 1 with no extra size make the area fill the canvas, and its image with
        // alpha 0 takes presses anywhere without being seen.
        SceneObject& area = Widget(canvas, "Area", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        AddImage(area, {0, 0, 0, 0});
        stick = area.AddComponent<Joystick>();
        stick->name = "Movement";
        SceneObject& bg = Widget(area, "Background", {300, 300}, {0, -500});
        AddImage(bg);
        SceneObject& knob = Widget(bg, "Handle", {100, 100});
        AddImage(knob);
        stick->background = bg.GetComponent<RectTransform>();
        stick->handle = knob.GetComponent<RectTransform>();
        // Tests read the background's screen rectangle straight away as the place where the stick
        // rests, so the layout has to be current by now.
        ui.Layout();
    }
    Vector2 BackgroundCentre() const { return stick->background->ScreenRect().Centre(); }

    Joystick* stick;
    const float radius = 100;  // 150 canvas units at 2/3
};

TEST_F(JoystickTest, APressCentresItAndDraggingSetsTheAxes) {
    EXPECT_EQ(Joystick::Find("Movement"), stick);
    EXPECT_EQ(Joystick::Find("Steering"), nullptr);
    const Vector2 rest = BackgroundCentre();
    const Vector2 press{500, 900};
    Pointer(PointerPhase::Began, press);
    EXPECT_NEAR(BackgroundCentre().x, press.x, 1e-3f);
    EXPECT_NEAR(BackgroundCentre().y, press.y, 1e-3f);
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_TRUE(stick->IsHeld());

    struct Case {
        Vector2 offset;  // from the press, screen pixels
        Vector2 axes;
    };
    const Case cases[] = {
        {{radius, 0}, {1, 0}},
        {{0, -radius / 2}, {0, -0.5f}},
        {{radius / 2, radius / 2}, {0.5f, 0.5f}},
        {{-3 * radius, 0}, {-1, 0}},  // clamped to the rim
        {{radius * 3, radius * 4}, {0.6f, 0.8f}},
    };
    // Each position counts from the press, not from the previous move. An offset of (50, 50)
    // pixels gives (0.5, 0.5). One of (300, 400) is 500 long, beyond the radius of 100, so it is
    // shortened to the rim with its direction kept: (0.6, 0.8).
    for (const Case& c : cases) {
        Pointer(PointerPhase::Moved, press + c.offset);
        EXPECT_NEAR(stick->Horizontal(), c.axes.x, 1e-4f) << c.offset.x << "," << c.offset.y;
        EXPECT_NEAR(stick->Vertical(), c.axes.y, 1e-4f) << c.offset.x << "," << c.offset.y;
    }
    // The handle shows the deflection, on the rim at most.
    EXPECT_NEAR(stick->handle->anchoredPosition.x, 0.6f * 150, 1e-3f);
    // A second finger does not take the stick over.
    Pointer(PointerPhase::Began, {100, 100}, 1);
    EXPECT_NEAR(BackgroundCentre().x, press.x, 1e-3f);

    Pointer(PointerPhase::Ended, press + Vector2(radius, 0));
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_FALSE(stick->IsHeld());
    ui.Layout();
    EXPECT_NEAR(BackgroundCentre().x, rest.x, 1e-3f) << "back to where it rests";
}

TEST_F(JoystickTest, KeysDeflectItWhileNoFingerHoldsIt) {
    ui.SetInjectedKeyAxes({1, 0});
    ui.Route();
    EXPECT_EQ(stick->Direction(), Vector2(1, 0));
    // Both axes together make a vector 1.414 long, which is brought back to length 1: 1 / 1.414 =
    // 0.7071. A diagonal is thus no stronger than a single key.
    ui.SetInjectedKeyAxes({-1, 1});
    ui.Route();
    EXPECT_NEAR(stick->Horizontal(), -0.7071f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 0.7071f, 1e-4f);
    // A finger wins over the keys.
    Pointer(PointerPhase::Began, {500, 900});
    // The keys still stand at (-1, 1) here. The zero comes from the fresh press, which has no
    // offset yet.
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    Pointer(PointerPhase::Ended, {500, 900});
    ui.SetInjectedKeyAxes({0, 0});
    ui.Route();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    // Disabled, it reads 0 and takes no keys.
    ui.SetInjectedKeyAxes({1, 0});
    stick->SetEnabled(false);
    ui.Route();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    EXPECT_EQ(Joystick::Find("Movement"), stick) << "found by name while disabled";
}

// The mouse is pointer -1, which the stick once also took for "held by none":
// held still, it let the (idle) keys zero it, and a second press took it over.
TEST_F(JoystickTest, HeldByTheMouseItKeepsItsAxesWhileTheMouseStandsStill) {
    constexpr int kMouse = -1;
    const Vector2 press{500, 900};
    Pointer(PointerPhase::Began, press, kMouse);
    Pointer(PointerPhase::Moved, press + Vector2(radius, 0), kMouse);
    EXPECT_TRUE(stick->IsHeld());
    ui.SetInjectedKeyAxes({0, 0});
    ui.Route();
    EXPECT_EQ(stick->Direction(), Vector2(1, 0)) << "idle keys leave a held stick alone";
    // The area fills the screen, so this press does land on the stick. Had the finger taken over,
    // the axes would start again from 0.
    Pointer(PointerPhase::Began, {100, 100}, 0);
    EXPECT_EQ(stick->Direction(), Vector2(1, 0)) << "a finger does not take it from the mouse";
    Pointer(PointerPhase::Ended, press, kMouse);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
}

TEST_F(JoystickTest, PressingItClearsTheSelection) {
    int clicks = 0;
    Button& button = MakeButton(*world.FindObject("Canvas"), "Button", {200, 200}, {0, 700}, &clicks);
    // The button is made after the area and so lies on top of it, which lets the tap through to
    // it. Its rectangle must be laid out before the centre is read for that tap.
    ui.Layout();
    Tap(button.GetComponent<RectTransform>()->ScreenRect().Centre());
    EXPECT_EQ(EventSystem::Current()->SelectedObject(), &button.Owner());
    Pointer(PointerPhase::Began, {500, 300});
    EXPECT_EQ(EventSystem::Current()->SelectedObject(), nullptr) << "the stick is no selectable";
}

}  // namespace
}  // namespace ui_test
