/*
 * Records quads and text as a flat list of items in call order, drawing nothing itself. An item
 * stores the clip in force when it was added, so later pushes and pops do not affect it. Pushes
 * and pops must pair up, and Reset starts a new recording by dropping items, clips and cover.
 */
#include "engine/render/render.h"

namespace engine {

Canvas2D::Canvas2D(Vector2 size) {
    Reset(size);
}

void Canvas2D::Reset(Vector2 size) {
    size_ = size;
    clips_.clear();
    items_.clear();
    cover_.reset();
}

// Discards what was recorded so far and forces the alpha to 1. Open clips stay in force for later
// draws, but do not limit the cover.
void Canvas2D::Cover(const Colour& colour) {
    items_.clear();
    cover_ = Colour{colour.r, colour.g, colour.b, 1};
}

Rect Canvas2D::CurrentClip() const {
    return clips_.empty() ? Rect{{0, 0}, size_} : clips_.back();
}

// Stored already intersected with the clips beneath, so the top entry alone is the full clip and a
// nested clip can't widen its parent.
void Canvas2D::PushClip(const Rect& rect) {
    clips_.push_back(CurrentClip().Intersect(rect));
}

void Canvas2D::PopClip() {
    ENGINE_ASSERT(!clips_.empty(), "PopClip without a matching PushClip");
    clips_.pop_back();
}

void Canvas2D::DrawQuad(const Quad& quad) {
    if (quad.colour.a <= 0 || quad.rect.size.x <= 0 || quad.rect.size.y <= 0) return;
    if (quad.fill != FillMethod::None && quad.fillAmount <= 0) return;
    const Rect clip = CurrentClip();
    if (clip.size.x <= 0 || clip.size.y <= 0) return;
    // The null font sets a plain quad apart from a glyph, which carries its font.
    items_.push_back({quad, clip, nullptr});
}

void Canvas2D::DrawRect(const Rect& rect, const Colour& colour) {
    Quad q;
    q.rect = rect;
    q.colour = colour;
    DrawQuad(q);
}

// The box places and wraps the text but does not cut it; only the clip stack does. Items keep a
// pointer to the font, which must outlive them.
void Canvas2D::DrawText(std::string_view utf8, const Rect& box, const TextStyle& style) {
    if (utf8.empty() || style.colour.a <= 0 || style.size <= 0) return;
    const Rect clip = CurrentClip();
    if (clip.size.x <= 0 || clip.size.y <= 0) return;
    const Font& font = style.font ? *style.font : Font::Default();
    const auto lines = font.BreakLines(utf8, style.size, style.wrap ? box.size.x : 0);
    const float ascent = font.Ascent(style.size);
    const float descent = font.Descent(style.size);
    const float lineHeight = font.LineHeight(style.size);
    const float blockHeight = ascent + descent + lineHeight * static_cast<float>(lines.size() - 1);
    float top = box.Max().y;
    if (style.valign == VAlign::Middle) top = box.Centre().y + blockHeight * 0.5f;
    if (style.valign == VAlign::Bottom) top = box.min.y + blockHeight;
    float baseline = top - ascent;
    for (const auto& line : lines) {
        const float width = font.Measure(line, style.size);
        float x = box.min.x;
        if (style.align == HAlign::Centre) x = box.Centre().x - width * 0.5f;
        if (style.align == HAlign::Right) x = box.Max().x - width;
        for (const GlyphQuad& g : font.Layout(line, style.size)) {
            Item item;
            item.quad.rect = {g.rect.min + Vector2(x, baseline), g.rect.size};
            item.quad.uv = g.uv;
            item.quad.colour = style.colour;
            item.clip = clip;
            item.font = &font;
            items_.push_back(item);
        }
        baseline -= lineHeight;
    }
}

}  // namespace engine
