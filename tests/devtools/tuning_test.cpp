/*
 * Drives the camera page, the stepper, the slider-with-text field, the number parser and the level
 * chooser in small scenes built from JSON. A fixture writes the scene, runs one frame so the
 * components start, and hands the test its component; the test then calls the handlers that the
 * buttons would call, or changes a widget, and reads back labels, widgets and engine objects. Text
 * and targets change within the call, whereas camera movement needs frames to run. Expected
 * numbers follow from the rates, bounds and start values in each fixture's JSON, so a change there
 * must be carried into the tests.
 */
#include "devtools/components/editor_input_field.h"
#include "devtools/components/number_text.h"
#include "devtools/components/range_input_field.h"
#include "devtools/editors/camera_settings.h"
#include "devtools/editors/editor_game_settings.h"
#include "devtools_fixture.h"

using Game::Scripts::UI::Components::EditorInputField;
using Game::Scripts::UI::Components::ParseNumber;
using Game::Scripts::UI::Components::RangeInputField;
using Game::Scripts::UI::Editors::CameraSettings;
using Game::Scripts::UI::Editors::EditorGameSettings;
using namespace devtools_testing;

namespace {

using engine::Vector3;

// Within 1e-4 of `expected`.
auto Near(const Vector3& expected) {
    // The tolerance absorbs float rounding, and also the small gap still left after a glide that
    // closes by a fraction each frame.
    return sinkhole::test::NearVector(expected, 1e-4f);
}

// Two virtual cameras with follow-offset bodies, and the camera page with its
// three axis labels.
class CameraPageTest : public DevtoolsTest {
protected:
    // Both cameras stand at the scene root, so their bare names are full paths. A step is 0.5
    // (rateOfChange), and the glide covers smootherSpeed x frame time = 10 x 0.02 = 0.2 of the
    // remaining gap in a frame; the tests' numbers rest on these two values.
    void SetUp() override {
        StartScene(R"({"name": "Follow", "components": [{"type": "VirtualCamera"},
                {"type": "FollowOffsetBody", "followOffset": [0, 5, -10]}]},
            {"name": "Top", "components": [{"type": "VirtualCamera"},
                {"type": "FollowOffsetBody", "followOffset": [0, 20, 0]}]},
            {"name": "Page", "components": [{"type": "CameraSettings", "rateOfChange": 0.5, "smootherSpeed": 10,
                "activeCameraText": "Canvas/Name", "offsets": [
                  {"offsetName": "X", "text": "Canvas/X"}, {"offsetName": "Y", "text": "Canvas/Y"},
                  {"offsetName": "Z", "text": "Canvas/Z"}]}]})",
                   Label("Name") + ", " + Label("X") + ", " + Label("Y") + ", " + Label("Z"));
        Frames();
    }
    CameraSettings& Page() { return Get<CameraSettings>("Page"); }
    // Reads the camera body itself. Page().offset is the target instead, and the two differ while
    // a glide is under way.
    Vector3 Offset(const char* camera) { return Get<engine::FollowOffsetBody>(camera).Offset(); }
};

// No frame runs between the choice and the checks: choosing copies the camera's own offset into
// the page and its labels at once.
TEST_F(CameraPageTest, ChoosingACameraShowsItsNameAndOffset) {
    Page().SetVirtualCameraAt("Follow");
    EXPECT_EQ(TextOf("Canvas/Name"), "Follow");
    EXPECT_EQ(TextOf("Canvas/X"), "0");
    EXPECT_EQ(TextOf("Canvas/Y"), "5");
    EXPECT_EQ(TextOf("Canvas/Z"), "-10");
    EXPECT_THAT(Page().offset, Near(Vector3(0, 5, -10)));
}

TEST_F(CameraPageTest, StepsMoveTheTargetAndTheCameraGlidesByTheScaledStep) {
    // The argument is the axis index in the order of the offsets list: 0 is X, 1 is Y, 2 is Z. Two
    // increases take Y from 5 to 6 and one decrease takes Z from -10 to -10.5. The labels show
    // this target before the camera has moved.
    Page().SetVirtualCameraAt("Follow");
    Page().OnOffsetIncrease(1);
    Page().OnOffsetIncrease(1);
    Page().OnOffsetDecrease(2);
    EXPECT_EQ(TextOf("Canvas/Y"), "6");
    EXPECT_EQ(TextOf("Canvas/Z"), "-10.5");
    EXPECT_THAT(Page().offset, Near(Vector3(0, 6, -10.5f)));
    // With factor 0.2, Y goes to 5 + 0.2 x 1 = 5.2 and Z to -10 - 0.2 x 0.5 = -10.1. Each later
    // frame leaves 0.8 of the gap, so after 200 more the rest is far below the tolerance.
    Frames();  // a fifth of the gap: smootherSpeed 10 x 0.02 s
    EXPECT_THAT(Offset("Follow"), Near(Vector3(0, 5.2f, -10.1f)));
    Frames(200);
    EXPECT_THAT(Offset("Follow"), Near(Vector3(0, 6, -10.5f)));
}

TEST_F(CameraPageTest, WhilePausedTheNumbersChangeButTheCameraWaits) {
    Page().SetVirtualCameraAt("Follow");
    // The glide runs on scaled time, so at scale 0 its factor is 0 and the twenty frames move
    // nothing. The button handler does not depend on time. The target it set is kept, and the
    // camera sets off for it once the scale is 1 again.
    env.Get().GetClock().SetTimeScale(0);
    Page().OnOffsetIncrease(0);
    Frames(20);
    EXPECT_EQ(TextOf("Canvas/X"), "0.5");
    EXPECT_THAT(Offset("Follow"), Near(Vector3(0, 5, -10)));
    env.Get().GetClock().SetTimeScale(1);
    Frames(200);
    EXPECT_THAT(Offset("Follow"), Near(Vector3(0.5f, 5, -10)));
}

TEST_F(CameraPageTest, AGlideFactorOfOneOrMoreJumpsInOneFrame) {
    Page().smootherSpeed = 50;  // 50 x 0.02 = 1
    Page().SetVirtualCameraAt("Follow");
    Page().OnOffsetIncrease(0);
    Frames();
    EXPECT_THAT(Offset("Follow"), Near(Vector3(0.5f, 5, -10)));
    // Here the factor is 500 x 0.02 = 10. Unlimited, it would throw X from 0.5 to 0.5 + 10 x 0.5 =
    // 5.5; the expected 1 shows that the factor is held at 1.
    Page().smootherSpeed = 500;
    Page().OnOffsetIncrease(0);
    Frames();
    EXPECT_THAT(Offset("Follow"), Near(Vector3(1, 5, -10)));
}

TEST_F(CameraPageTest, ChoosingAnotherCameraLeavesTheFirstWhereItIs) {
    Page().SetVirtualCameraAt("Follow");
    Page().OnOffsetIncrease(0);
    // One frame brings X to 0.2 x 0.5 = 0.1, so the first camera is left in the middle of its
    // glide.
    Frames();
    const Vector3 left = Offset("Follow");
    Page().SetVirtualCameraAt("Top");
    EXPECT_EQ(TextOf("Canvas/Y"), "20");
    Frames(50);
    // Compared exactly, without a tolerance: the page must stop writing to the camera it has left,
    // even though that camera had not reached its target. The new one starts with its own offset
    // as target, so it stays still as well.
    EXPECT_EQ(Offset("Follow"), left);
    EXPECT_THAT(Offset("Top"), Near(Vector3(0, 20, 0)));
}

// After a failed choice there is no current camera, so the step and the ten frames must pass
// without touching one. ElementsAre also demands that the bad path is the sole message: neither
// the step nor the frames may log again.
TEST_F(CameraPageTest, NoCameraChosenMovesNothingAndABadPathIsReported) {
    engine::log::Capture log;
    Page().SetVirtualCameraAt("Nowhere");
    Page().OnOffsetIncrease(0);
    Frames(10);
    EXPECT_EQ(Page().CurrentVirtualCamera(), nullptr);
    EXPECT_THAT(Offset("Follow"), Near(Vector3(0, 5, -10)));
    EXPECT_THAT(log.Texts("devtools"), testing::ElementsAre("camera page: no virtual camera at 'Nowhere'"));
}

// Cameras that do not stand at a scene root, as a level's stand inside the
// level instance: a choice names them by the path below their level.
struct NestedChoice {
    // Becomes the last part of the test's name, where GoogleTest accepts letters, digits and
    // underscores, so the path itself could not serve.
    const char* name;
    const char* path;
    const char* chosen;  // the chosen camera's path, or "" for none
    const char* logged;  // the devtools error, or "" for none
};
class NestedCameraChoiceTest : public DevtoolsTest, public testing::WithParamInterface<NestedChoice> {};

TEST_P(NestedCameraChoiceTest, ChoosesTheOneLiveCameraWhosePathEndsInTheChoice) {
    // Builds the JSON of one camera object, so that the scene below can place it at several
    // depths.
    const auto camera = [](const char* name) {
        return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "VirtualCamera"},
            {"type": "FollowOffsetBody", "followOffset": [0, 5, -10]}]})";
    };
    // One path ends in 'Cameras/Follow', while two end in 'Rig/Top', under A and under B. The
    // offsets name no text labels, so the page must also work without them.
    StartScene(R"({"name": "Level 3", "children": [{"name": "Cameras", "children": [)" + camera("Follow") + R"(]}]},
        {"name": "A", "children": [{"name": "Rig", "children": [)" + camera("Top") + R"(]}]},
        {"name": "B", "children": [{"name": "Rig", "children": [)" + camera("Top") + R"(]}]},
        {"name": "Page", "components": [{"type": "CameraSettings", "offsets": [
            {"offsetName": "X"}, {"offsetName": "Y"}, {"offsetName": "Z"}]}]})");
    Frames();
    // Capturing starts after the first frame, so messages from starting the scene do not count
    // against the choice.
    engine::log::Capture log;
    auto& page = Get<CameraSettings>("Page");
    page.SetVirtualCameraAt(GetParam().path);
    // Without a camera there is no owner to ask for a path, so null is turned into the empty
    // string that the table uses for none.
    const std::string chosen = page.CurrentVirtualCamera() ? page.CurrentVirtualCamera()->Owner().Path() : "";
    EXPECT_EQ(chosen, GetParam().chosen);
    const std::string logged = GetParam().logged;
    if (logged.empty()) {
        EXPECT_THAT(log.Texts("devtools"), testing::IsEmpty());
    } else {
        EXPECT_THAT(log.Texts("devtools"), testing::ElementsAre(logged));
    }
}

// A choice matches on whole path segments: 'ameras/Follow' is a plain text ending of 'Level
// 3/Cameras/Follow' and is still refused. When two cameras match, none is chosen, because picking
// the first would make the result depend on scene order; the message lists the paths instead.
INSTANTIATE_TEST_SUITE_P(
    Paths, NestedCameraChoiceTest,
    testing::Values(NestedChoice{"BelowItsLevel", "Cameras/Follow", "Level 3/Cameras/Follow", ""},
                    NestedChoice{"FromTheRoot", "Level 3/Cameras/Follow", "Level 3/Cameras/Follow", ""},
                    NestedChoice{"PartOfAName", "ameras/Follow", "", "camera page: no virtual camera at 'ameras/Follow'"},
                    NestedChoice{"TwoMatch", "Rig/Top", "",
                                 "camera page: 2 live virtual cameras end in 'Rig/Top' ('A/Rig/Top', 'B/Rig/Top' ...)"}),
    [](const testing::TestParamInfo<NestedChoice>& p) { return std::string(p.param.name); });

// A stepper with its caption and value labels, bounds [0, 1] and steps of 0.3.
class StepperTest : public DevtoolsTest {
protected:
    // The value starts inside the bounds at a distance that is no multiple of the step, so walking
    // to either end must overshoot and be clamped.
    void SetUp() override {
        StartScene(R"({"name": "Stepper", "components": [{"type": "EditorInputField", "title": "Speed",
            "value": 0.5, "changeRatio": 0.3, "minValue": 0, "maxValue": 1,
            "titleTxtMesh": "Canvas/Title", "valueTxtMesh": "Canvas/Value"}]})",
                   Label("Title") + ", " + Label("Value"));
        Frames();
    }
    EditorInputField& Stepper() { return Get<EditorInputField>("Stepper"); }
};

TEST_F(StepperTest, ShowsItsCaptionAndValueAtTheFirstFrame) {
    EXPECT_EQ(TextOf("Canvas/Title"), "Speed");
    EXPECT_EQ(TextOf("Canvas/Value"), "0.5");
}

TEST_F(StepperTest, ButtonsNeverLeaveTheBounds) {
    // Three steps up run 0.8, then 1.1 held at 1, then 1 again. The five steps down run 0.7, 0.4,
    // 0.1, then -0.2 held at 0, then 0. Ending on a bound makes the exact comparison possible
    // despite float rounding.
    for (int i = 0; i < 3; ++i) Stepper().OnIncreaseButtonTapped0();
    EXPECT_EQ(Stepper().GetValue(), 1);
    EXPECT_EQ(TextOf("Canvas/Value"), "1");
    for (int i = 0; i < 5; ++i) Stepper().OnDecreaseButtonTapped0();
    EXPECT_EQ(Stepper().GetValue(), 0);
    EXPECT_EQ(TextOf("Canvas/Value"), "0");
}

// Code may set a value outside the bounds and it is shown as given. The next button press computes
// 7.25 - 0.3 = 6.95 and clamps that to 1, so one press can move the value much further than a
// step.
TEST_F(StepperTest, SetValueIsNotClampedButTheNextStepIs) {
    Stepper().SetValue(7.25f);
    EXPECT_EQ(Stepper().GetValue(), 7.25f);
    EXPECT_EQ(TextOf("Canvas/Value"), "7.25");
    Stepper().OnDecreaseButtonTapped0();
    EXPECT_EQ(Stepper().GetValue(), 1);
}

// A slider in [0, 10] and a text field side by side, starting at 2.
class RangeFieldTest : public DevtoolsTest {
protected:
    // The scene binds the events back to the component: a slider move calls OnSliderChanged, the
    // end of an edit calls OnInputFieldChanged and the reset button calls OnResetButtonClick.
    // Since the component also writes to the slider and the field, its own writes must be silent
    // or they would come back as new input.
    void SetUp() override {
        StartScene(R"({"name": "Range", "components": [{"type": "RangeInputField", "title": "Zoom",
            "initialValue": 2, "sliderMinValue": 0, "sliderMaxValue": 10, "titleText": "Canvas/Title",
            "slider": "Canvas/Slider", "inputField": "Canvas/Field", "resetButton": "Canvas/Reset"}]})",
                   Label("Title") + R"(,
            {"name": "Slider", "components": [{"type": "RectTransform", "sizeDelta": [400, 40]}, {"type": "Image"},
              {"type": "Slider", "minValue": 0, "maxValue": 10,
               "onValueChanged": [{"target": "Range", "method": "RangeInputField.OnSliderChanged"}]}]},
            {"name": "Field", "components": [{"type": "RectTransform", "sizeDelta": [200, 60]}, {"type": "Image"},
              {"type": "InputField", "textComponent": "Canvas/Field/Text",
               "onEndEdit": [{"target": "Range", "method": "RangeInputField.OnInputFieldChanged"}]}],
             "children": [)" + Label("Text") + R"(]},
            {"name": "Reset", "components": [{"type": "RectTransform"}, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": "Range", "method": "RangeInputField.OnResetButtonClick"}]}]})");
        // The listeners are added after the first frame, so putting the initial value into the
        // widgets is not counted in either record.
        Frames();
        Range().AddChangedListener([this](RangeInputField& f) { notified.push_back(f.Value()); });
        sliderCalls = 0;
        Get<engine::Slider>("Canvas/Slider").onValueChanged.AddListener([this](const float&) { ++sliderCalls; });
    }
    RangeInputField& Range() { return Get<RangeInputField>("Range"); }
    engine::Slider& Slider() { return Get<engine::Slider>("Canvas/Slider"); }
    std::string FieldText() { return Get<engine::InputField>("Canvas/Field").Text(); }

    // The field's value at each notification, in order, so tests can check both how many there
    // were and what they carried.
    std::vector<float> notified;
    int sliderCalls = 0;
};

TEST_F(RangeFieldTest, StartsAtTheInitialValueInBothWidgets) {
    EXPECT_EQ(Range().Value(), 2);
    EXPECT_EQ(Slider().Value(), 2);
    EXPECT_EQ(FieldText(), "2");
}

TEST_F(RangeFieldTest, MovingTheSliderRewritesTheTextAndNotifiesOnce) {
    Slider().SetValue(7.5f);  // as a drag would
    EXPECT_EQ(FieldText(), "7.5");
    EXPECT_EQ(Range().Value(), 7.5f);
    EXPECT_EQ(Slider().Value(), 7.5f);
    EXPECT_THAT(notified, testing::ElementsAre(7.5f));
    EXPECT_EQ(sliderCalls, 1);  // the slider was set back without a second notification
}

TEST_F(RangeFieldTest, TypingANumberMovesTheSliderWithoutItsNotification) {
    // Called as the end of an edit would. The blanks around the number are dropped, and the field
    // is rewritten with the plain number.
    Range().OnInputFieldChanged(" 4.25 ");
    EXPECT_EQ(Slider().Value(), 4.25f);
    EXPECT_EQ(FieldText(), "4.25");
    EXPECT_THAT(notified, testing::ElementsAre(4.25f));
    // The slider was moved silently. Had it announced the move, OnSliderChanged would have run and
    // listeners would have heard of one edit twice.
    EXPECT_EQ(sliderCalls, 0);
}

TEST_F(RangeFieldTest, TextThatIsNotANumberChangesNothingAndNotifiesNobody) {
    // The text is placed in the field first, as typing would leave it; the handler receives just
    // the string.
    Get<engine::InputField>("Canvas/Field").SetTextWithoutNotify("abc");
    Range().OnInputFieldChanged("abc");
    EXPECT_EQ(Range().Value(), 2);
    EXPECT_EQ(Slider().Value(), 2);
    EXPECT_EQ(FieldText(), "abc");  // the field keeps what was typed
    EXPECT_TRUE(notified.empty());
}

TEST_F(RangeFieldTest, ResetReturnsToTheInitialValueAndNotifiesEvenWhenAlreadyThere) {
    Slider().SetValue(9);
    Range().OnResetButtonClick();
    EXPECT_EQ(Range().Value(), 2);
    EXPECT_EQ(FieldText(), "2");
    Range().OnResetButtonClick();
    // 9 comes from the slider move and one 2 from each reset. The second reset changes nothing and
    // still notifies, so listeners must cope with an unchanged value.
    EXPECT_THAT(notified, testing::ElementsAre(9, 2, 2));
}

// The range has to be widened first because 60 lies outside the old maximum of 10. Validation
// writes to the title, slider and field silently, so listeners hear nothing of edits made this
// way.
TEST_F(RangeFieldTest, ValidatingCopiesEditedFieldsToTheWidgets) {
    Range().title = "Field of view";
    Range().sliderMaxValue = 120;
    Range().OnMyValidate();
    // Each edit is validated on its own: the initial value after the new range.
    Range().initialValue = 60;
    Range().OnMyValidate();
    EXPECT_EQ(TextOf("Canvas/Title"), "Field of view");
    EXPECT_EQ(Slider().MaxValue(), 120);
    EXPECT_EQ(Slider().Value(), 60);
    EXPECT_EQ(FieldText(), "60");
    EXPECT_TRUE(notified.empty());
}

struct Parse {
    const char* text;
    // Empty when the text is refused, which keeps a refusal apart from a valid 0.
    std::optional<float> value;
};
class ParseNumberTest : public testing::TestWithParam<Parse> {};
// The whole text must be one number; blanks around it, a leading plus and an exponent are
// accepted.
TEST_P(ParseNumberTest, ReadsFiniteNumbersOnly) {
    EXPECT_EQ(ParseNumber(GetParam().text), GetParam().value) << GetParam().text;
}
// '1.5x' is refused as a whole, not read as 1.5, and a comma is no decimal point. '1e99' is well
// formed but exceeds the largest float, about 3.4e38, so it counts as no number rather than as
// infinity.
INSTANTIATE_TEST_SUITE_P(Texts, ParseNumberTest,
                         testing::Values(Parse{"2.5", 2.5f}, Parse{" -3 ", -3.0f}, Parse{"+1e2", 100.0f},
                                         Parse{".5", 0.5f}, Parse{"abc", std::nullopt}, Parse{"", std::nullopt},
                                         Parse{"1.5x", std::nullopt}, Parse{"--1", std::nullopt},
                                         Parse{"inf", std::nullopt}, Parse{"nan", std::nullopt},
                                         Parse{"1e99", std::nullopt}, Parse{"1,5", std::nullopt}));

class GameSettingsPageTest : public DevtoolsTest {
protected:
    // Takes the template list as JSON array text. The levels and the settings must be written
    // before the scene starts, since the page reads them when it fills the chooser. Each
    // template's root carries its file's name, which is the text expected in the chooser.
    void Start(const std::string& levels) {
        for (const char* name : {"Forest", "Desert", "Cave"})
            env.Write(std::string("Levels/") + name, std::string(R"({"template": {"name": ")") + name + R"("}})");
        env.Write("LevelSettings", R"({"type": "LevelSettings", "allLevelTemplates": )" + levels + "}");
        // The dropdown starts with an option that is no level, so a page that appended to the
        // options instead of replacing them would be caught.
        StartScene(R"({"name": "Page", "components": [{"type": "EditorGameSettings", "levelsDropdown": "Canvas/Levels"}]})",
                   R"({"name": "Levels", "components": [{"type": "RectTransform"}, {"type": "Image"},
                      {"type": "Dropdown", "options": ["stale"]}]})");
        Frames();
    }
};

// The list order differs both from the order in which the files are written and from the alphabet,
// so neither can pass for it.
TEST_F(GameSettingsPageTest, FillsTheLevelChooserWithTheTemplatesInListOrder) {
    Start(R"(["Levels/Desert", "Levels/Forest", "Levels/Cave"])");
    EXPECT_THAT(Get<engine::Dropdown>("Canvas/Levels").Options(), testing::ElementsAre("Desert", "Forest", "Cave"));
}

}  // namespace
