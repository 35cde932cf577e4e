/*
 * Drives the Ui through the input module instead of injecting into the Ui itself: the tests put
 * touches, mouse state, keys or text into an Input, run a Frame and then look at a button, a
 * joystick or a text field. Frame begins the input frame before it routes, so what was injected
 * since the last call is seen together.
 */
#include "engine/input/input.h"
#include "engine/ui/fixture.h"

namespace ui_test {
namespace {

// The Ui reads the input module's Input when no other source is set.
class InputBridge : public UiTest {
protected:
    InputBridge() {
        MakeEventSystem();
        SceneObject& canvas = MakeCanvas();
        button = &MakeButton(canvas, "Button", {300, 300}, {0, 0}, &clicks);
        ui.Layout();
    }
    void Frame() {
        input.BeginFrame(1.0f / 60);
        ui.Route();
    }

    Input input;
    Button* button;
    int clicks = 0;
};

TEST_F(InputBridge, FingersAndTheMouseArePointers) {
    // The screen's centre is the middle of the button, which covers x 260..460 and y 540..740 in
    // pixels.
    input.InjectTouchDown(7, {360, 640});
    Frame();
    EXPECT_TRUE(button->IsPressed());
    input.InjectTouchUp(7);
    Frame();
    EXPECT_EQ(clicks, 1);

    input.InjectMouseMove({360, 640});
    input.InjectMouseButton(0, true);
    Frame();
    EXPECT_TRUE(button->IsPressed());
    input.InjectMouseButton(0, false);
    Frame();
    EXPECT_EQ(clicks, 2);
    // A click within one frame: down and up together.
    input.InjectMouseButton(0, true);
    input.InjectMouseButton(0, false);
    Frame();
    EXPECT_EQ(clicks, 3);
    // Dragged off before the release, no click.
    input.InjectMouseButton(0, true);
    Frame();
    input.InjectMouseMove({10, 10});
    Frame();
    input.InjectMouseButton(0, false);
    Frame();
    EXPECT_EQ(clicks, 3);
}

TEST_F(InputBridge, ArrowsAndWasdSteerTheStickUnlessAFieldTakesTheKeys) {
    SceneObject& area = Widget(*world.FindObject("Canvas"), "Stick", {300, 300}, {0, -600});
    auto* stick = area.AddComponent<Joystick>();
    input.InjectKey(SDL_SCANCODE_D, true);
    input.InjectKey(SDL_SCANCODE_UP, true);
    Frame();
    // Right and up together give (1, 1), brought to length 1: 1 / sqrt(2) = 0.7071 on each axis.
    EXPECT_NEAR(stick->Horizontal(), 0.7071f, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), 0.7071f, 1e-4f);
    input.InjectKey(SDL_SCANCODE_UP, false);
    input.InjectKey(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_EQ(stick->Direction(), Vector2(0, 0)) << "left and right cancel";
    input.InjectKey(SDL_SCANCODE_D, false);
    input.InjectKey(SDL_SCANCODE_A, false);

    SceneObject& o = Widget(*world.FindObject("Canvas"), "Field", {300, 100}, {0, 400});
    AddImage(o);
    auto* field = o.AddComponent<InputField>();
    field->ActivateInputField();
    // One keystroke arrives both as a key and as text; W would steer up if the focused field did
    // not take it.
    input.InjectKey(SDL_SCANCODE_W, true);
    input.InjectText("w4é");
    Frame();
    EXPECT_EQ(field->Text(), "w4é");
    EXPECT_EQ(stick->Direction(), Vector2(0, 0)) << "typing does not steer";
    // Both keys fall in one frame: Backspace removes é whole, though it is two bytes in UTF-8, and
    // Return ends the edit.
    input.InjectKey(SDL_SCANCODE_BACKSPACE, true);
    input.InjectKey(SDL_SCANCODE_RETURN, true);
    Frame();
    EXPECT_EQ(field->Text(), "w4");
    EXPECT_FALSE(field->IsFocused());
}

}  // namespace
}  // namespace ui_test
