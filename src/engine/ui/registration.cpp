// The widgets, the event system and the animators in the type registry, so that
// data files can author them and templates can be cloned.
#include "engine/ui/ui.h"

namespace engine {

// A friend of the widgets whose fields sit behind setters.
struct UiRegistration {
    // Has to be a member, since friendship is what lets its body take pointers to private fields.
    // The result carries no information; it gives a constant something to be initialised from.
    static bool Run();
};

// Enums come first, then classes, with a base placed ahead of the classes that name it in Base:
// Graphic before Image and Text, Selectable before Button, Slider, Dropdown and InputField. The
// strings are what data has to spell, apart from the C++ names beside them: renaming a member
// leaves data alone, while changing a string breaks data that uses the old one.
bool UiRegistration::Run() {
    using reflect::Register;
    using reflect::RegisterEnum;
    // The widget's names for render's quad shapes, as data files spell them.
    RegisterEnum<QuadShape>("ImageShape", {{"Rectangle", QuadShape::Rectangle},
                                           {"Rounded", QuadShape::Rounded},
                                           {"Circle", QuadShape::Circle}});
    RegisterEnum<FillMethod>("FillMethod", {{"None", FillMethod::None},
                                            {"Horizontal", FillMethod::Horizontal},
                                            {"Vertical", FillMethod::Vertical},
                                            {"Radial", FillMethod::Radial}});
    // The name tells which way the value grows. Slider counts RightToLeft and TopToBottom as
    // reversed and measures those from the far end of the axis.
    RegisterEnum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                      {"RightToLeft", SliderDirection::RightToLeft},
                                                      {"BottomToTop", SliderDirection::BottomToTop},
                                                      {"TopToBottom", SliderDirection::TopToBottom}});
    RegisterEnum<ContentType>("ContentType", {{"Standard", ContentType::Standard},
                                              {"IntegerNumber", ContentType::IntegerNumber},
                                              {"DecimalNumber", ContentType::DecimalNumber}});
    // Chooses the time step in Ui::Animate: RealTime takes the clock's unscaled step, Scaled takes
    // the ordinary one.
    RegisterEnum<AnimatorUpdateMode>("AnimatorUpdateMode", {{"Scaled", AnimatorUpdateMode::Scaled},
                                                            {"RealTime", AnimatorUpdateMode::RealTime}});

    Register<Graphic>("engine::Graphic")
        .Base<Component>()
        .Field("colour", &Graphic::colour)
        .Field("raycastTarget", &Graphic::raycastTarget);
    // fillAmount is bound to the field behind the setter, so a value written through it skips
    // SetFillAmount. Draw clamps what it reads, so 1.5 is drawn as 1.
    Register<Image>("engine::Image")
        .Base<Graphic>()
        .Field("texture", &Image::texture)
        .Field("shape", &Image::shape)
        .Field("cornerRadius", &Image::cornerRadius)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("fillFromEnd", &Image::fillFromEnd)
        .Field("fillStartAngle", &Image::fillStartAngle)
        .Field("fillClockwise", &Image::fillClockwise)
        .Method("SetFillAmount", &Image::SetFillAmount);
    // The size is in canvas units, not pixels: StyleOf multiplies it by the element's scale, so 36
    // on a canvas scaled by 2 is drawn at 72.
    Register<Text>("engine::Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("size", &Text::size).Range(0, 1000)
        .Field("align", &Text::align)
        .Field("valign", &Text::valign)
        .Field("wrap", &Text::wrap);

    Register<Selectable>("engine::Selectable")
        .Base<Component>()
        .Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColour", &Selectable::normalColour)
        .Field("pressedColour", &Selectable::pressedColour)
        .Field("disabledColour", &Selectable::disabledColour)
        .Method("SetInteractable", &Selectable::SetInteractable);
    Register<Button>("engine::Button")
        .Base<Selectable>()
        .Field("onClick", &Button::onClick)
        .Method("Press", &Button::Press);
    // minValue, maxValue and value are bound past their setters, so they can be filled in one
    // after another without clamping or events. Slider::OnCreate is what brings the value into
    // range, without notifying.
    Register<Slider>("engine::Slider")
        .Base<Selectable>()
        .Field("minValue", &Slider::minValue_)
        .Field("maxValue", &Slider::maxValue_)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value_)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Method("SetValue", &Slider::SetValue)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    // The value is an index into options, tied to that list by its registered name, so renaming
    // the options field means changing IndexInto as well.
    Register<Dropdown>("engine::Dropdown")
        .Base<Selectable>()
        .Field("options", &Dropdown::options_)
        .Field("value", &Dropdown::value_).IndexInto("options")
        .Field("captionText", &Dropdown::captionText)
        .Field("onValueChanged", &Dropdown::onValueChanged)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("listColour", &Dropdown::listColour)
        .Field("selectedColour", &Dropdown::selectedColour)
        .Field("itemTextColour", &Dropdown::itemTextColour)
        .Method("SetValue", &Dropdown::SetValue)
        .Method("AddOption", &Dropdown::AddOption)
        .Method("ClearOptions", &Dropdown::ClearOptions)
        .Method("Show", &Dropdown::Show)
        .Method("Hide", &Dropdown::Hide);
    Register<InputField>("engine::InputField")
        .Base<Selectable>()
        .Field("text", &InputField::text_)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("caretColour", &InputField::caretColour)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Method("SetText", &InputField::SetText)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
    // Two enabled joysticks with the same non-empty name are reported by Ui::Validate; an empty
    // name is exempt.
    Register<Joystick>("engine::Joystick")
        .Base<Component>()
        .Field("name", &Joystick::name)
        .Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("floating", &Joystick::floating)
        .Field("hideWhenIdle", &Joystick::hideWhenIdle)
        .Field("keyboard", &Joystick::keyboard)
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle);
    Register<EventSystem>("engine::EventSystem").Base<Component>();

    Register<AnimatorController>("engine::AnimatorController")
        .Base<Asset>()
        .Field("machine", &AnimatorController::machine);
    // Advance is not callable by name; Ui::Animate calls it with the time step.
    Register<Animator>("engine::Animator")
        .Base<Component>()
        .Field("controller", &Animator::controller)
        .Field("updateMode", &Animator::updateMode)
        .Field("onAnimationEnd", &Animator::onAnimationEnd)
        .Method("SetTrigger", &Animator::SetTrigger)
        .Method("ResetTrigger", &Animator::ResetTrigger)
        .Method("Play", &Animator::Play);
    return true;
}

namespace {
// Runs while static objects are initialised. C++ leaves the order of that between source files
// open, so Run must not rely on globals that another file initialises dynamically. Nothing else
// here calls it, so dropping the constant drops the registrations.
const bool g_registered = UiRegistration::Run();
}  // namespace

}  // namespace engine
