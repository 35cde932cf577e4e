// A small triangle rasteriser for Dear ImGui's draw lists: pixel centres,
// barycentric interpolation of uv and colour, nearest texels, and a fill rule
// that gives each pixel on an edge shared by two triangles to exactly one of
// them (ImGui's quads are pairs of translucent triangles: drawing their
// diagonal twice would show).
#include "engine/sdk/imgui_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::detail {

namespace {

struct Point {
    double x, y;
};

struct Corner {
    Point p;
    float u, v;
    float r, g, b, a;
};

Corner CornerOf(const ImDrawVert& v, double dx, double dy) {
    const ImU32 c = v.col;
    return {{v.pos.x - dx, v.pos.y - dy},
            v.uv.x,
            v.uv.y,
            static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xFF) / 255.0f,
            static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f};
}

// Twice the signed area of (a, b, c); positive when c is on the same side of
// a→b as the inside of a positively wound triangle. Written the same way for
// every edge, so E(b, a, c) is exactly -E(a, b, c) for the coordinates ImGui
// produces (floats, whose products fit a double).
double Edge(Point a, Point b, Point c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Which of the two triangles sharing edge a→b owns the pixels exactly on it:
// for a ≠ b exactly one of Owns(a, b) and Owns(b, a) holds.
bool Owns(Point a, Point b) {
    return a.y == b.y ? b.x < a.x : b.y < a.y;
}

bool Inside(double w, Point a, Point b) {
    return w > 0 || (w == 0 && Owns(a, b));
}

struct Target {
    int width, height;
    std::vector<float> premultiplied;  // r, g, b, a per pixel
};

struct Clip {
    int x0, y0, x1, y1;
};

float Texel(const AlphaTexture& atlas, float u, float v) {
    if (!atlas.pixels) return 1;
    const int tx = std::clamp(static_cast<int>(u * atlas.width), 0, atlas.width - 1);
    const int ty = std::clamp(static_cast<int>(v * atlas.height), 0, atlas.height - 1);
    return atlas.pixels[static_cast<size_t>(ty) * atlas.width + tx] / 255.0f;
}

void Blend(float* px, float r, float g, float b, float a) {
    const float keep = 1 - a;
    px[0] = r * a + px[0] * keep;
    px[1] = g * a + px[1] * keep;
    px[2] = b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

// Scanline by scanline: the span a row crosses is worked out from the edges,
// and only the pixels at its ends, where rounding could decide, are tested
// with the exact edge functions and the fill rule.
void Triangle(Corner c0, Corner c1, Corner c2, const Clip& clip, const AlphaTexture& atlas, Target& target) {
    double area = Edge(c0.p, c1.p, c2.p);
    if (area == 0) return;
    if (area < 0) {
        std::swap(c1, c2);
        area = -area;
    }
    const int x0 = std::max(clip.x0, static_cast<int>(std::floor(std::min({c0.p.x, c1.p.x, c2.p.x}))));
    const int x1 = std::min(clip.x1, static_cast<int>(std::ceil(std::max({c0.p.x, c1.p.x, c2.p.x}))));
    const int y0 = std::max(clip.y0, static_cast<int>(std::floor(std::min({c0.p.y, c1.p.y, c2.p.y}))));
    const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(std::max({c0.p.y, c1.p.y, c2.p.y}))));
    if (x0 >= x1 || y0 >= y1) return;
    const bool flat = c0.r == c1.r && c1.r == c2.r && c0.g == c1.g && c1.g == c2.g && c0.b == c1.b &&
                      c1.b == c2.b && c0.a == c1.a && c1.a == c2.a;
    // Solid fills sample one texel (ImGui's white pixel) everywhere.
    const bool oneTexel = c0.u == c1.u && c1.u == c2.u && c0.v == c1.v && c1.v == c2.v;
    const float flatAlpha = flat && oneTexel ? c0.a * Texel(atlas, c0.u, c0.v) : 0;
    const double inv = 1.0 / area;
    // Edge i runs from a[i] to b[i]; on a row its function is k + s * cx.
    const Point a[3] = {c1.p, c2.p, c0.p};
    const Point b[3] = {c2.p, c0.p, c1.p};
    auto inside = [&](double cx, double cy) {
        const Point c{cx, cy};
        for (int i = 0; i < 3; ++i) {
            if (!Inside(Edge(a[i], b[i], c), a[i], b[i])) return false;
        }
        return true;
    };
    for (int y = y0; y < y1; ++y) {
        const double cy = y + 0.5;
        double lo = x0 + 0.5, hi = x1 - 0.5;
        double k[3], s[3];
        bool empty = false;
        for (int i = 0; i < 3 && !empty; ++i) {
            s[i] = a[i].y - b[i].y;
            k[i] = (b[i].x - a[i].x) * (cy - a[i].y) + (b[i].y - a[i].y) * a[i].x;
            if (s[i] > 0) {
                lo = std::max(lo, -k[i] / s[i]);
            } else if (s[i] < 0) {
                hi = std::min(hi, -k[i] / s[i]);
            } else {
                // A horizontal edge: the whole row is on one side of it (k is
                // exactly the edge function here, so the fill rule applies as is).
                empty = !Inside(k[i], a[i], b[i]);
            }
        }
        if (empty) continue;
        const int first = std::max(x0, static_cast<int>(std::ceil(lo - 0.5)) - 1);
        const int last = std::min(x1 - 1, static_cast<int>(std::floor(hi - 0.5)) + 1);
        float* row = &target.premultiplied[static_cast<size_t>(y) * target.width * 4];
        for (int x = first; x <= last; ++x) {
            const double cx = x + 0.5;
            if ((x <= first + 2 || x >= last - 2) && !inside(cx, cy)) continue;
            float* px = row + static_cast<size_t>(x) * 4;
            if (flat && oneTexel) {
                if (flatAlpha > 0) Blend(px, c0.r, c0.g, c0.b, flatAlpha);
                continue;
            }
            const float b0 = static_cast<float>((k[0] + s[0] * cx) * inv);
            const float b1 = static_cast<float>((k[1] + s[1] * cx) * inv);
            const float b2 = 1 - b0 - b1;
            float r = c0.r, g = c0.g, bl = c0.b, al = c0.a;
            if (!flat) {
                r = b0 * c0.r + b1 * c1.r + b2 * c2.r;
                g = b0 * c0.g + b1 * c1.g + b2 * c2.g;
                bl = b0 * c0.b + b1 * c1.b + b2 * c2.b;
                al = b0 * c0.a + b1 * c1.a + b2 * c2.a;
            }
            al *= Texel(atlas, b0 * c0.u + b1 * c1.u + b2 * c2.u, b0 * c0.v + b1 * c1.v + b2 * c2.v);
            if (al > 0) Blend(px, r, g, bl, al);
        }
    }
}

}  // namespace

Bitmap Rasterise(const ImDrawData& data, const AlphaTexture& atlas, int left, int top, int width,
                        int height) {
    Bitmap image;
    if (width <= 0 || height <= 0) return image;
    Target target{width, height, std::vector<float>(static_cast<size_t>(width) * height * 4, 0.0f)};
    const double dx = data.DisplayPos.x + left, dy = data.DisplayPos.y + top;
    for (int l = 0; l < data.CmdListsCount; ++l) {
        const ImDrawList& list = *data.CmdLists[l];
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            if (cmd.UserCallback) continue;  // the console adds none
            // Scissor rectangles are whole pixels, as a GL backend would set them.
            const Clip clip{std::max(0, static_cast<int>(cmd.ClipRect.x - dx)),
                            std::max(0, static_cast<int>(cmd.ClipRect.y - dy)),
                            std::min(width, static_cast<int>(cmd.ClipRect.z - dx)),
                            std::min(height, static_cast<int>(cmd.ClipRect.w - dy))};
            if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
            for (unsigned int i = 0; i + 2 < cmd.ElemCount; i += 3) {
                const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset + i;
                const ImDrawVert* v = list.VtxBuffer.Data + cmd.VtxOffset;
                Triangle(CornerOf(v[idx[0]], dx, dy), CornerOf(v[idx[1]], dx, dy),
                         CornerOf(v[idx[2]], dx, dy), clip, atlas, target);
            }
        }
    }
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        const float* p = &target.premultiplied[i * 4];
        std::uint8_t* out = &image.rgba[i * 4];
        if (p[3] <= 0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        const float unpremultiply = 1 / p[3];
        out[0] = byte(p[0] * unpremultiply);
        out[1] = byte(p[1] * unpremultiply);
        out[2] = byte(p[2] * unpremultiply);
        out[3] = byte(p[3]);
    }
    return image;
}

}  // namespace engine::detail
