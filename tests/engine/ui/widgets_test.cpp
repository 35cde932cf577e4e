/*
 * Exercises the widgets from both ends: values are set from code, or pointers, text and keys are
 * put into the Ui and routed, and the results are read from the widget, from what its listeners
 * recorded and from the quads and glyphs that Draw leaves in a Canvas2D. The slider, dropdown and
 * input field each have a fixture that builds the widget, attaches its listeners and lays it out,
 * so that its screen rectangle is there to aim at. The last tests load scenes whose responses are
 * bound to methods by name, and check the message when a binding is wrong.
 */
#include "engine/ui/fixture.h"

namespace ui_test {
namespace {

using Widgets = UiTest;

// The quads the UI recorded, glyphs left out.
std::vector<engine::Quad> Quads(const engine::Canvas2D& canvas) {
    std::vector<engine::Quad> out;
    for (const auto& item : canvas.Items()) {
        // An item with a font is a glyph; the rest keep the order they were drawn in.
        if (!item.font) out.push_back(item.quad);
    }
    return out;
}

TEST_F(Widgets, ImagesDrawTheirShapeAndFill) {
    struct Case {
        const char* what;
        QuadShape shape;
        FillMethod fill;
        float amount;
        bool fromEnd, clockwise;
        float startAngle;
        engine::QuadShape quadShape;
        engine::FillMethod quadFill;
        float drawnAmount;
    };
    // The settings have to reach the quad unchanged. A start angle of 0 is the right and 90 the
    // top, and fillFromEnd turns a bar round, which makes the vertical case fill from the top.
    const Case cases[] = {
        {"plain", QuadShape::Rectangle, FillMethod::None, 1, false, true, 90, engine::QuadShape::Rectangle,
         engine::FillMethod::None, 1},
        {"half radial from the top, clockwise", QuadShape::Circle, FillMethod::Radial, 0.5f, false, true, 90,
         engine::QuadShape::Circle, engine::FillMethod::Radial, 0.5f},
        {"a quarter radial from the right, counter-clockwise", QuadShape::Circle, FillMethod::Radial, 0.25f,
         false, false, 0, engine::QuadShape::Circle, engine::FillMethod::Radial, 0.25f},
        {"a bar filling from the left", QuadShape::Rounded, FillMethod::Horizontal, 0.3f, false, true, 90,
         engine::QuadShape::Rounded, engine::FillMethod::Horizontal, 0.3f},
        {"from the top", QuadShape::Rectangle, FillMethod::Vertical, 0.75f, true, true, 90,
         engine::QuadShape::Rectangle, engine::FillMethod::Vertical, 0.75f},
    };
    SceneObject& canvas = MakeCanvas();
    for (const Case& c : cases) {
        Image& image = AddImage(Widget(canvas, c.what, {300, 150}), {1, 0.5f, 0, 1});
        image.shape = c.shape;
        image.cornerRadius = 30;
        image.fillMethod = c.fill;
        image.SetFillAmount(c.amount);
        image.fillFromEnd = c.fromEnd;
        image.fillClockwise = c.clockwise;
        image.fillStartAngle = c.startAngle;
        engine::Canvas2D drawn({720, 1280});
        // No Layout comes first, so Draw has to place the new widget itself; otherwise its 300
        // units would not come out as 300 * 2/3 = 200 pixels below.
        ui.Draw(drawn);
        const auto quads = Quads(drawn);
        ASSERT_EQ(quads.size(), 1u) << c.what;
        const engine::Quad& q = quads[0];
        EXPECT_EQ(q.shape, c.quadShape) << c.what;
        EXPECT_EQ(q.fill, c.quadFill) << c.what;
        EXPECT_FLOAT_EQ(q.fillAmount, c.drawnAmount) << c.what;
        EXPECT_EQ(q.fillFromEnd, c.fromEnd) << c.what;
        EXPECT_EQ(q.fillClockwise, c.clockwise) << c.what;
        EXPECT_FLOAT_EQ(q.fillStartAngle, c.startAngle) << c.what;
        // The radius scales like the rectangle does: 30 * 2/3 = 20.
        EXPECT_NEAR(q.cornerRadius, 20, 1e-4f) << "canvas units to pixels: " << c.what;
        EXPECT_NEAR(q.rect.size.x, 200, 1e-3f);
        EXPECT_EQ(q.colour, Colour(1, 0.5f, 0, 1));
        // Removed before the next case, since each Draw is expected to record a single quad.
        world.DestroyImmediate(image.Owner());
    }
}

TEST_F(Widgets, FillAmountIsClampedToZeroToOne) {
    SceneObject& canvas = MakeCanvas();
    Image& image = AddImage(Widget(canvas, "Bar", {100, 100}));
    // A value outside the range ends at the nearer limit: -1 is kept as 0 and 1.5 as 1, while 1
    // itself passes unchanged.
    for (auto [given, kept] : {std::pair{0.4f, 0.4f}, {-1.0f, 0.0f}, {1.5f, 1.0f}, {1.0f, 1.0f}}) {
        image.SetFillAmount(given);
        EXPECT_FLOAT_EQ(image.FillAmount(), kept) << given;
    }
}

TEST_F(Widgets, GroupsAlphaAndPressTintShowInTheDrawnColour) {
    MakeEventSystem();
    SceneObject& canvas = MakeCanvas();
    SceneObject& panel = Widget(canvas, "Panel", {800, 800});
    panel.AddComponent<CanvasGroup>()->alpha = 0.5f;
    SceneObject& inner = Widget(panel, "Inner", {600, 600});
    inner.AddComponent<CanvasGroup>()->alpha = 0.5f;
    Button& button = MakeButton(inner, "Button", {300, 300}, {0, 0}, nullptr);
    Image& image = *button.GetComponent<Image>();
    image.colour = {1, 1, 1, 0.8f};
    button.pressedColour = {0.5f, 0.5f, 0.5f, 1};
    // The alphas of nested groups multiply with the image's own: 0.8 * 0.5 * 0.5 = 0.2.
    ui.Layout();
    EXPECT_NEAR(image.DrawnColour().a, 0.2f, 1e-6f) << "0.8 under two groups of 0.5";
    Pointer(PointerPhase::Began, Vector2(360, 640));
    EXPECT_TRUE(button.IsPressed());
    // The tint multiplies the image's colour, so red is 1 * 0.5. The pressed colour's alpha is 1,
    // which is why the drawn alpha below is still 0.2.
    EXPECT_NEAR(image.DrawnColour().r, 0.5f, 1e-6f) << "pressed tint";
    engine::Canvas2D drawn({720, 1280});
    ui.Draw(drawn);
    ASSERT_EQ(Quads(drawn).size(), 1u);
    EXPECT_NEAR(Quads(drawn)[0].colour.r, 0.5f, 1e-6f);
    EXPECT_NEAR(Quads(drawn)[0].colour.a, 0.2f, 1e-6f);
    Pointer(PointerPhase::Ended, Vector2(360, 640));
    // The release takes the tint off again, and the image's own colour was never overwritten by
    // it.
    EXPECT_NEAR(image.DrawnColour().r, 1, 1e-6f);
    button.interactable = false;
    ui.Layout();
    // The disabled tint has an alpha of its own, 0.5, which multiplies with the image's 0.8 and
    // the groups' 0.25 to give 0.1.
    EXPECT_EQ(image.DrawnColour(), Colour(0.78f, 0.78f, 0.78f, 0.5f * 0.8f * 0.25f)) << "disabled tint";
}

TEST_F(Widgets, DrawOrderIsParentsFirstThenChildrenInSiblingOrder) {
    SceneObject& canvas = MakeCanvas();
    SceneObject& back = Widget(canvas, "Back", {800, 800});
    AddImage(back, {1, 0, 0, 1});
    SceneObject& label = Widget(back, "Label", {800, 100});
    auto* text = label.AddComponent<Text>();
    text->text = "Hi";
    AddImage(Widget(canvas, "Front", {100, 100}), {0, 0, 1, 1});
    engine::Canvas2D drawn({720, 1280});
    ui.Draw(drawn);
    const auto& items = drawn.Items();
    // The tree is walked depth first: Back, then the two letters of its child Label, and only then
    // Back's sibling Front, which therefore covers them.
    ASSERT_EQ(items.size(), 4u) << "a quad, two glyphs, a quad";
    EXPECT_EQ(items[0].quad.colour, Colour(1, 0, 0, 1));
    EXPECT_NE(items[1].font, nullptr);
    EXPECT_NE(items[2].font, nullptr);
    EXPECT_EQ(items[3].quad.colour, Colour(0, 0, 1, 1));
    // Text sizes are canvas units too.
    EXPECT_LT(items[1].quad.rect.size.y, text->size * (2.0f / 3.0f));
}

// A slider from 0 to 1 whose fill lies in an area stretched over the whole widget, so the fill's
// full width is the slider's 600 units. The listener keeps the values it was told, in order, which
// lets a test tell a silent change from a notified one.
class SliderTest : public UiTest {
protected:
    SliderTest() {
        MakeEventSystem();
        SceneObject& canvas = MakeCanvas();
        SceneObject& o = Widget(canvas, "Slider", {600, 60});
        AddImage(o);
        SceneObject& area = Widget(o, "Fill Area", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        SceneObject& fill = Widget(area, "Fill", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        AddImage(fill);
        slider = o.AddComponent<Slider>();
        slider->fillRect = fill.GetComponent<RectTransform>();
        slider->onValueChanged.AddListener([this](float v) { heard.push_back(v); });
        ui.Layout();
    }
    // A point at fraction t along the slider, in screen pixels (it spans x 240..840 of the canvas).
    Vector2 At(float t) const { return Screen({240 + 600 * t, 960}); }

    Slider* slider;
    std::vector<float> heard;
};

// The value starts at 0. The second 0.25 changes nothing and 0.5 is set silently, so neither is
// heard; 2 is clamped to 1 and -1 to 0, and both of those are changes.
TEST_F(SliderTest, SettingTheValueNotifiesOnlyWhenItChanges) {
    slider->SetValue(0.25f);
    slider->SetValue(0.25f);
    slider->SetValueWithoutNotify(0.5f);
    slider->SetValue(2);
    slider->SetValue(-1);
    EXPECT_THAT(heard, testing::ElementsAre(0.25f, 1.0f, 0.0f));
    EXPECT_EQ(slider->Value(), 0);
}

TEST_F(SliderTest, ARangeWithWholeNumbersRoundsAndClamps) {
    // The maximum goes first, as a minimum of 10 would lie above the old maximum of 1. The value 0
    // still fits 0..20, so nothing is heard until the minimum moves it to 10.
    slider->SetMaxValue(20);
    slider->SetMinValue(10);
    EXPECT_EQ(slider->Value(), 10) << "the old value is pulled into the new range";
    slider->wholeNumbers = true;
    struct Case {
        float given, kept, normalized;
    };
    // Rounding and clamping come before the normalized value is taken: 12.4 is kept as 12, and (12
    // - 10) / (20 - 10) = 0.2. Likewise 25 ends at 20, which is 1, and 3 at 10, which is 0.
    for (const Case c : {Case{12.4f, 12, 0.2f}, {12.6f, 13, 0.3f}, {25, 20, 1}, {3, 10, 0}}) {
        slider->SetValue(c.given);
        EXPECT_EQ(slider->Value(), c.kept) << c.given;
        EXPECT_NEAR(slider->NormalizedValue(), c.normalized, 1e-6f) << c.given;
    }
    // The leading 10 comes from SetMinValue above; the other four are one for each case.
    EXPECT_THAT(heard, testing::ElementsAre(10.0f, 12.0f, 13.0f, 20.0f, 10.0f));
}

TEST_F(SliderTest, PressingAndDraggingMoveTheValueAndTheFill) {
    // The press alone moves the value, before any drag: At(0.75) is x 690 on the canvas, and (690
    // - 240) / 600 = 0.75.
    Pointer(PointerPhase::Began, At(0.75f));
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-4f);
    Pointer(PointerPhase::Moved, At(0.4f));
    EXPECT_NEAR(slider->Value(), 0.4f, 1e-4f);
    // This point is at x 1020, beyond the slider's right edge at 840. The drag goes on outside the
    // widget and the value stops at 1.
    Pointer(PointerPhase::Moved, At(1.3f));
    EXPECT_EQ(slider->Value(), 1);
    Pointer(PointerPhase::Ended, At(1.3f));
    // One notification for the press and one for each move; the release at the same point adds
    // none.
    ASSERT_EQ(heard.size(), 3u);
    // The fill runs from the start to the value.
    slider->SetValueWithoutNotify(0.5f);
    ui.Layout();
    // At 0.5 the fill covers the left half of the slider, x 240..540 on the canvas or 160..360 in
    // pixels.
    const Rect fill = slider->fillRect->ScreenRect();
    EXPECT_NEAR(fill.min.x, At(0).x, 1e-3f);
    EXPECT_NEAR(fill.Max().x, At(0.5f).x, 1e-3f);
    // Not interactable, it ignores presses.
    slider->interactable = false;
    Pointer(PointerPhase::Began, At(0.1f));
    // The press at 0.1 would have set 0.1 on a slider that takes input.
    EXPECT_EQ(slider->Value(), 0.5f);
}

// A dropdown without options whose caption is a stretched child. The listener keeps each index it
// was told, so a test can see which changes were silent.
class DropdownTest : public UiTest {
protected:
    DropdownTest() {
        MakeEventSystem();
        SceneObject& canvas = MakeCanvas();
        SceneObject& o = Widget(canvas, "Levels", {500, 100}, {0, 500});
        AddImage(o);
        SceneObject& caption = Widget(o, "Caption", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        dropdown = o.AddComponent<Dropdown>();
        dropdown->captionText = caption.AddComponent<Text>();
        dropdown->onValueChanged.AddListener([this](int v) { heard.push_back(v); });
        ui.Layout();
    }
    std::string Caption() const { return dropdown->captionText->text; }
    // In screen pixels, as Tap wants it; it depends on the Layout at the end of the constructor.
    Vector2 Centre() const { return dropdown->GetComponent<RectTransform>()->ScreenRect().Centre(); }

    Dropdown* dropdown;
    std::vector<int> heard;
};

TEST_F(DropdownTest, OptionsAreClearedAndAddedFromCodeWithoutNotifying) {
    // Filling an empty dropdown shows its first option at once, with the value still 0 and no
    // notification.
    dropdown->AddOptions({"Level #1", "Level #2", "Level #3"});
    EXPECT_EQ(Caption(), "Level #1");
    dropdown->SetValue(2);
    EXPECT_EQ(Caption(), "Level #3");
    // The value goes from 2 back to 0 here without a notification, which is why the list of heard
    // values at the end has a single entry.
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->Value(), 0);
    EXPECT_EQ(Caption(), "");
    dropdown->AddOption("Only");
    // With one option the highest index is 0, so 5 is clamped to 0. That is the value already
    // held, so nothing is heard.
    dropdown->SetValue(5);
    EXPECT_EQ(dropdown->Value(), 0) << "clamped to the options";
    dropdown->SetValueWithoutNotify(0);
    EXPECT_THAT(heard, testing::ElementsAre(2)) << "only the SetValue that changed it";
}

TEST_F(DropdownTest, AClickOpensTheListAndAPressOnAnOptionSelectsIt) {
    dropdown->AddOptions({"A", "B", "C"});
    // A tap is a press and a release, each routed on its own, and the click they make opens the
    // list.
    Tap(Centre());
    ASSERT_TRUE(dropdown->IsExpanded());
    const Rect second = dropdown->ItemRect(1);
    // The origin is at the bottom left, so further down means a smaller y: the top of the second
    // option may not be above the bottom of the first. The 1e-3 leaves room for rounding.
    EXPECT_LT(second.Max().y, dropdown->ItemRect(0).min.y + 1e-3f) << "options run downwards";
    Tap(second.Centre());
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->Value(), 1);
    EXPECT_EQ(Caption(), "B");
    // A press away from the list only closes it.
    Tap(Centre());
    Tap({10, 10});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->Value(), 1);
    // The tap outside the list left the value alone, so only the choice of B was heard.
    EXPECT_THAT(heard, testing::ElementsAre(1));
    // Drawn on top: the list after everything else.
    Tap(Centre());
    engine::Canvas2D drawn({720, 1280});
    ui.Draw(drawn);
    ASSERT_FALSE(drawn.Items().empty());
    EXPECT_NE(drawn.Items().back().font, nullptr) << "the last option's text is drawn last";
}

// An input field with a Text child that shows its content. One listener records the text after
// each change and the other the text with which an edit ended.
class InputFieldTest : public UiTest {
protected:
    InputFieldTest() {
        MakeEventSystem();
        SceneObject& canvas = MakeCanvas();
        SceneObject& o = Widget(canvas, "Password", {500, 100});
        AddImage(o);
        SceneObject& label = Widget(o, "Text", {0, 0}, {0, 0}, {0, 0}, {1, 1});
        field = o.AddComponent<InputField>();
        field->textComponent = label.AddComponent<Text>();
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
        ui.Layout();
    }
    Vector2 Centre() const { return field->GetComponent<RectTransform>()->ScreenRect().Centre(); }
    // Injected text only waits in the Ui until Route hands it to the focused field, so each call
    // is one routed step; Key below works alike.
    void Type(const std::string& text) {
        ui.InjectText(text);
        ui.Route();
    }
    void Key(UiKey key) {
        ui.InjectKey(key);
        ui.Route();
    }

    InputField* field;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypingNeedsTheFocusAndReturnEndsTheEdit) {
    // This text is dropped, not kept for later: after the tap the field starts out empty.
    Type("12");
    EXPECT_EQ(field->Text(), "") << "not focused";
    Tap(Centre());
    EXPECT_TRUE(field->IsFocused());
    Type("12");
    Key(UiKey::Backspace);
    Type("é3");
    EXPECT_EQ(field->Text(), "1é3");
    EXPECT_EQ(field->textComponent->text, "1é3");
    Key(UiKey::Return);
    EXPECT_FALSE(field->IsFocused());
    // Each character is a change of its own, even when several are typed in one step: "12" gives
    // two entries, Backspace one and "é3" two. The é counts once, although it is two bytes in
    // UTF-8.
    EXPECT_THAT(changes, testing::ElementsAre("1", "12", "1", "1é", "1é3"));
    EXPECT_THAT(ends, testing::ElementsAre("1é3"));
    // Return gave up the focus, so this has no field to go to.
    Type("4");
    EXPECT_EQ(field->Text(), "1é3");
}

TEST_F(InputFieldTest, APressElsewhereEndsTheEdit) {
    Tap(Centre());
    Type("7");
    // Near the screen's lower left corner, outside the field; losing the focus this way reports
    // the text just as Return does.
    Tap({10, 10});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_THAT(ends, testing::ElementsAre("7"));
}

TEST_F(InputFieldTest, ContentTypeAndLimitFilterWhatIsTyped) {
    struct Case {
        ContentType type;
        int limit;
        const char* typed;
        const char* kept;
    };
    // A limit of 0 means no limit. An integer keeps its leading minus and drops the letter and the
    // point, so "-1a2.5" becomes "-125". A decimal keeps the first point only, so "1.2.3x" becomes
    // "1.23". Line breaks and tabs are dropped even from standard text.
    const Case cases[] = {
        {ContentType::Standard, 0, "ab 1", "ab 1"},        {ContentType::IntegerNumber, 0, "-1a2.5", "-125"},
        {ContentType::DecimalNumber, 0, "1.2.3x", "1.23"}, {ContentType::Standard, 3, "abcdef", "abc"},
        {ContentType::Standard, 0, "a\nb\tc", "abc"},
    };
    for (const Case& c : cases) {
        // Emptied first, because typing adds to the text that is there and counts towards the
        // limit. The Return at the end of the case gives up the focus, so the next tap starts a
        // new edit.
        field->SetTextWithoutNotify("");
        field->contentType = c.type;
        field->characterLimit = c.limit;
        Tap(Centre());
        Type(c.typed);
        EXPECT_EQ(field->Text(), c.kept) << c.typed;
        Key(UiKey::Return);
    }
    // The last case left the content type at Standard, so only the limit shortens this text.
    field->characterLimit = 2;
    field->SetText("toolong");
    EXPECT_EQ(field->Text(), "to") << "SetText keeps the limit too";
}

// Buttons, sliders and dropdowns from a data file, with their responses bound to methods.
TEST_F(Widgets, ResponsesBoundInDataCallPublishedMethods) {
    // Each target is an object's path in the scene, and a method is written with its component, as
    // in "Probe.Poke"; SetActive has no component in front, as it acts on the object itself. A
    // click carries no value, so Probe.Say needs its "argument", while the slider and the dropdown
    // hand their new value to Amount and Count.
    Write("Scenes/Panel", R"({"scene": [
      {"name": "Target", "components": [{"type": "UiTests::Probe"}]},
      {"name": "Flag"},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Go", "components": [
          {"type": "RectTransform", "sizeDelta": [200, 100]},
          {"type": "Image"},
          {"type": "Button", "onClick": [
            {"target": "Target", "method": "Probe.Poke"},
            {"target": "Target", "method": "Probe.Say", "argument": "go"},
            {"target": "Flag", "method": "SetActive", "argument": false}]}]},
        {"name": "Volume", "components": [
          {"type": "RectTransform"},
          {"type": "Slider", "onValueChanged": [{"target": "Target", "method": "Probe.Amount"},
                                                {"target": "Target", "method": "Probe.Poke"}]}]},
        {"name": "Choice", "components": [
          {"type": "RectTransform"},
          {"type": "Dropdown", "options": ["a", "b"], "onValueChanged": [{"target": "Target", "method": "Probe.Count"}]}]}
      ]}]})");
    std::string error;
    const auto roots = LoadScene("Scenes/Panel", &error);
    ASSERT_EQ(roots.size(), 3u) << error;
    auto* probe = world.FindObject("Target")->GetComponent<Probe>();
    // One press runs all three bound calls, each checked below.
    world.FindObject("Canvas/Go")->GetComponent<Button>()->Press();
    EXPECT_EQ(probe->pokes, 1);
    EXPECT_THAT(probe->said, testing::ElementsAre("go"));
    EXPECT_FALSE(world.FindObject("Flag")->ActiveSelf());
    world.FindObject("Canvas/Volume")->GetComponent<Slider>()->SetValue(0.3f);
    EXPECT_THAT(probe->amounts, testing::ElementsAre(0.3f));
    EXPECT_EQ(probe->pokes, 2) << "a parameterless method is called without the payload";
    world.FindObject("Canvas/Choice")->GetComponent<Dropdown>()->SetValue(1);
    EXPECT_THAT(probe->counted, testing::ElementsAre(1));

    // A clone copies the bound calls, pointed at the clone's own objects, but not listeners added from code.
    auto* go = world.FindObject("Canvas/Go")->GetComponent<Button>();
    int fromCode = 0;
    go->onClick.AddListener([&] { ++fromCode; });
    // Target is outside the copied object, so the clone's call still reaches the same probe and
    // takes its count from 2 to 3.
    SceneObject& copy = world.Instantiate(go->Owner());
    copy.GetComponent<Button>()->Press();
    EXPECT_EQ(probe->pokes, 3);
    EXPECT_EQ(fromCode, 0);
    // The original keeps the listener added from code, so the copy's missing call is not due to a
    // listener that was lost.
    go->Press();
    EXPECT_EQ(fromCode, 1);
}

TEST_F(Widgets, BadResponsesFailTheLoadNamingTheCall) {
    struct Case {
        const char* call;
        const char* message;
    };
    // The first six are calls that read well but can't be bound: a missing method, object,
    // component or component type, and an argument that is absent or of the wrong type. The last
    // has a key that a call does not know. The messages are parts of the full text; those that
    // begin with "/onClick/0" also give the place in the data.
    const Case cases[] = {
        {R"({"target": "Target", "method": "Probe.Nothing"})",
         "/onClick/0/method (object 'Canvas/Go'): Probe publishes no method 'Nothing'"},
        {R"({"target": "Nobody", "method": "Probe.Poke"})",
         "/onClick/0/target (object 'Canvas/Go'): no object at path 'Nobody'"},
        {R"({"target": "Canvas", "method": "Probe.Poke"})",
         "object 'Canvas' has no Probe component for method 'Probe.Poke'"},
        {R"({"target": "Target", "method": "Nope.Poke"})",
         "unknown component type 'Nope' in method 'Nope.Poke'"},
        {R"({"target": "Target", "method": "Probe.Count"})",
         "method 'Probe.Count' takes int and this list gives nothing; give an \"argument\""},
        {R"({"target": "Target", "method": "Probe.Count", "argument": "three"})",
         "/onClick/0/argument (object 'Canvas/Go'): expected a whole number, got"},
        {R"({"target": "Target", "method": "Probe.Poke", "when": 1})", "unknown key 'when'"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a file of its own, Bad0 to Bad6, so none can be answered with a scene
        // loaded for an earlier one.
        const std::string path = "Scenes/Bad" + std::to_string(n++);
        // The case's call is put in as the only onClick entry, which is why the messages speak of
        // index 0.
        Write(path, std::string(R"({"scene": [{"name": "Target", "components": [{"type": "UiTests::Probe"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [)") +
                        c.call + "]}]}]}]}");
        std::string error;
        // The failure comes from loading the data, before anything is instantiated, so a bad scene
        // adds no objects to the world.
        EXPECT_TRUE(LoadScene(path, &error).empty()) << c.call;
        EXPECT_THAT(error, testing::HasSubstr(c.message)) << c.call;
    }
}

}  // namespace
}  // namespace ui_test
