#include <algorithm>

#include "engine/ui/ui.h"

namespace engine {

// ---------------------------------------------------------------------------
// Graphics

Colour Graphic::DrawnColour() const {
    Colour c = colour * tint_;
    for (const SceneObject* o = &Owner(); o; o = o->Parent()) {
        if (const auto* group = o->GetComponent<CanvasGroup>(); group && group->Enabled())
            c.a *= group->alpha;
        if (o->GetComponent<Canvas>()) break;
    }
    return c;
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

float Text::PreferredWidth() const {
    return font.Get().Measure(text, size);
}

const Font& FontRef::Get() const {
    if (font) return *font;
    // Fonts live as long as the process; finding the default one by its path each
    // time a label is drawn costs more than drawing it.
    static const Font* fallback = &Font::Default();
    return *fallback;
}

// ---------------------------------------------------------------------------
// Selectable and Button

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupsAllow();
}

bool Selectable::GroupsAllow() const {
    for (const SceneObject* o = &Owner(); o; o = o->Parent()) {
        if (const auto* group = o->GetComponent<CanvasGroup>();
            group && group->Enabled() && !group->interactable) {
            return false;
        }
        if (o->GetComponent<Canvas>()) break;
    }
    return true;
}

Graphic* Selectable::TargetGraphic() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::UpdateTint(bool groups) {
    Graphic* g = TargetGraphic();
    if (!g) return;
    const bool on = interactable && IsActiveAndEnabled() && groups;
    g->tint_ = !on ? disabledColour : pressed_ ? pressedColour : normalColour;
}

void Selectable::SetPressedState(bool pressed) {
    pressed_ = pressed;
    UpdateTint();
}

void Selectable::OnDisable() {
    pressed_ = false;
    UpdateTint();
}

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) SetPressedState(true);
}

void Button::OnPointerUp(const PointerEvent&) {
    SetPressedState(false);
}

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

}  // namespace engine

// ---------------------------------------------------------------------------
// Fonts and textures named in data

namespace engine::reflect {

namespace {
void CheckDataPath(const std::string& path, ReadContext& ctx) {
    if (path.front() == '/' || path.find("..") != std::string::npos) {
        ctx.Fail(fmt::format("'{}' is not a path under the data folder (no leading '/', no \"..\")", path));
    }
}
}  // namespace

void FieldCodec<FontRef>::Read(const Json& j, FontRef& v, ReadContext& ctx) {
    if (!j.is_string())
        ctx.Expected("the path of a font under the data folder (\"fonts/DejaVuSans.ttf\")", j);
    FontRef out;
    out.path = j.get<std::string>();
    if (!out.path.empty()) {
        CheckDataPath(out.path, ctx);
        out.font = Font::Load(out.path);
        if (!out.font) ctx.Fail(fmt::format("cannot load the font '{}'", out.path));
    }
    v = out;
}

void FieldCodec<TextureRef>::Read(const Json& j, TextureRef& v, ReadContext& ctx) {
    if (!j.is_string()) ctx.Expected("the path of a PNG under the data folder", j);
    TextureRef out;
    out.path = j.get<std::string>();
    if (!out.path.empty()) {
        CheckDataPath(out.path, ctx);
        out.texture = Texture::Load(out.path);
        if (!out.texture) ctx.Fail(fmt::format("cannot load the texture '{}'", out.path));
    }
    v = out;
}

}  // namespace engine::reflect
