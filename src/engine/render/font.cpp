// TrueType fonts through stb_truetype: metrics and kerning for measuring, and
// one signed-distance atlas per font, baked once, that every text size samples.
#include <cstdlib>
#include <fstream>
#include <map>
#include <unordered_map>

#include "engine/render/render.h"

// The packer comes first: stb_truetype carries a stand-in for it otherwise.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {

// The em size glyphs are baked at, and the distance (in baked pixels) the field
// spans on each side of an outline. Large enough for crisp 200-pixel titles.
constexpr float kBakeSize = 48;
constexpr int kPadding = 6;
constexpr int kAtlasWidth = 1024;

// What the atlas holds: Latin-1 and the few symbols game texts use.
std::vector<int> AtlasCodepoints() {
    std::vector<int> out;
    for (int c = 32; c < 127; ++c) out.push_back(c);
    for (int c = 160; c < 256; ++c) out.push_back(c);
    for (int c :
         {0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x2713, 0x2715, 0x221E, 0x2605})
        out.push_back(c);
    return out;
}

// Next code point of UTF-8 text; malformed bytes read as U+FFFD.
int NextCodepoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    int cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return cp;
}

}  // namespace

struct Font::Data {
    std::vector<unsigned char> file;
    stbtt_fontinfo info{};
    float ascent = 0, descent = 0, lineGap = 0;  // font units
    float unitsToEm = 0;                         // font units to em (1 em = 1)
    struct Glyph {
        int index = 0;
        float advance = 0;  // em
        bool baked = false;
        Rect rect;  // em, relative to the pen on the baseline, +y up
        Rect uv;
    };
    std::unordered_map<int, Glyph> glyphs;
    Bitmap atlas;  // single channel stored in .rgba as one byte per texel

    const Glyph& Find(int cp) const {
        if (auto it = glyphs.find(cp); it != glyphs.end()) return it->second;
        return glyphs.at('?');
    }
};

Font::~Font() = default;

std::filesystem::path Font::DataDir() {
    if (Assets* assets = Assets::TryCurrent()) return assets->DataDir();
    if (const char* env = std::getenv("SINKHOLE_DATA")) return env;
    return "data";
}

const Font* Font::Load(std::string_view path) {
    // A font that failed stays failed (nullptr), so a label asking every frame logs once.
    static std::map<std::filesystem::path, std::unique_ptr<Font>> cache;
    const auto file = DataDir() / std::filesystem::path(path);
    if (auto it = cache.find(file); it != cache.end()) return it->second.get();
    auto& slot = cache[file];
    slot = LoadFile(file, path);
    return slot.get();
}

std::unique_ptr<Font> Font::LoadFile(const std::filesystem::path& file, std::string_view path) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        log::Error("render", "cannot read font {}: no such file", file.string());
        return nullptr;
    }
    std::unique_ptr<Font> font(new Font());
    font->path_ = std::string(path);
    font->data_ = std::make_unique<Data>();
    Data& d = *font->data_;
    d.file.assign(std::istreambuf_iterator<char>(in), {});
    const int offset = d.file.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.file.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&d.info, d.file.data(), offset)) {
        log::Error("render", "cannot read font {}: not a TrueType font", file.string());
        return nullptr;
    }
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&d.info, &ascent, &descent, &gap);
    d.ascent = static_cast<float>(ascent);
    d.descent = static_cast<float>(-descent);
    d.lineGap = static_cast<float>(gap);
    d.unitsToEm = stbtt_ScaleForMappingEmToPixels(&d.info, 1.0f);

    // Bake the distance fields, then pack them into one atlas.
    const float bakeScale = stbtt_ScaleForMappingEmToPixels(&d.info, kBakeSize);
    struct Baked {
        int cp, w, h, xoff, yoff;
        unsigned char* pixels;
    };
    std::vector<Baked> baked;
    std::vector<stbrp_rect> rects;
    for (int cp : AtlasCodepoints()) {
        const int index = stbtt_FindGlyphIndex(&d.info, cp);
        if (index == 0 && cp != '?') continue;
        Data::Glyph g;
        g.index = index;
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&d.info, index, &advance, &bearing);
        g.advance = advance * d.unitsToEm;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(&d.info, bakeScale, index, kPadding, 128, 128.0f / kPadding,
                                               &w, &h, &xoff, &yoff);
        if (sdf) {
            baked.push_back({cp, w, h, xoff, yoff, sdf});
            stbrp_rect r{};
            r.id = static_cast<int>(baked.size() - 1);
            r.w = w + 1;
            r.h = h + 1;
            rects.push_back(r);
        }
        d.glyphs[cp] = g;
    }
    int height = 64;
    for (;; height *= 2) {
        stbrp_context ctx;
        std::vector<stbrp_node> nodes(kAtlasWidth);
        stbrp_init_target(&ctx, kAtlasWidth, height, nodes.data(), static_cast<int>(nodes.size()));
        if (stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) break;
    }
    d.atlas.width = kAtlasWidth;
    d.atlas.height = height;
    d.atlas.rgba.assign(static_cast<size_t>(kAtlasWidth) * height, 0);
    for (const stbrp_rect& r : rects) {
        const Baked& b = baked[r.id];
        for (int y = 0; y < b.h; ++y) {
            std::copy_n(b.pixels + y * b.w, b.w,
                        &d.atlas.rgba[static_cast<size_t>(r.y + y) * kAtlasWidth + r.x]);
        }
        Data::Glyph& g = d.glyphs[b.cp];
        g.baked = true;
        const float toEm = 1.0f / kBakeSize;
        // stb's offsets are y-down from the baseline to the bitmap's top.
        g.rect = {{b.xoff * toEm, -(b.yoff + b.h) * toEm}, {b.w * toEm, b.h * toEm}};
        const float W = static_cast<float>(kAtlasWidth), H = static_cast<float>(height);
        g.uv = {{r.x / W, 1.0f - (r.y + b.h) / H}, {b.w / W, b.h / H}};
        stbtt_FreeSDF(b.pixels, nullptr);
    }
    if (!d.glyphs.count('?')) {
        log::Error("render", "cannot read font {}: it has no '?' glyph", file.string());
        return nullptr;
    }
    return font;
}

const Font& Font::Default() {
    const Font* font = Load("fonts/DejaVuSans.ttf");
    ENGINE_ASSERT(font, "the shipped font data/fonts/DejaVuSans.ttf cannot be loaded");
    return *font;
}

float Font::Ascent(float size) const {
    return data_->ascent * data_->unitsToEm * size;
}
float Font::Descent(float size) const {
    return data_->descent * data_->unitsToEm * size;
}
float Font::LineHeight(float size) const {
    return (data_->ascent + data_->descent + data_->lineGap) * data_->unitsToEm * size;
}

float Font::Measure(std::string_view utf8, float size) const {
    float width = 0;
    int previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Data::Glyph& g = data_->Find(NextCodepoint(utf8, i));
        if (previous) width += stbtt_GetGlyphKernAdvance(&data_->info, previous, g.index) * data_->unitsToEm;
        width += g.advance;
        previous = g.index;
    }
    return width * size;
}

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, float size) const {
    std::vector<GlyphQuad> out;
    float pen = 0;
    int previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Data::Glyph& g = data_->Find(NextCodepoint(utf8, i));
        if (previous) pen += stbtt_GetGlyphKernAdvance(&data_->info, previous, g.index) * data_->unitsToEm;
        if (g.baked) out.push_back({{Vector2(pen, 0) * size + g.rect.min * size, g.rect.size * size}, g.uv});
        pen += g.advance;
        previous = g.index;
    }
    return out;
}

std::vector<std::string> Font::BreakLines(std::string_view utf8, float size, float wrapWidth) const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = utf8.find('\n', start);
        std::string_view paragraph =
            utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (wrapWidth <= 0) {
            lines.emplace_back(paragraph);
        } else {
            std::string line;
            size_t pos = 0;
            bool any = false;
            while (pos <= paragraph.size()) {
                size_t space = paragraph.find(' ', pos);
                if (space == std::string_view::npos) space = paragraph.size();
                std::string_view word = paragraph.substr(pos, space - pos);
                std::string candidate = any ? line + " " + std::string(word) : std::string(word);
                if (any && Measure(candidate, size) > wrapWidth) {
                    lines.push_back(line);
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
                }
                any = true;
                pos = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

const Bitmap& Font::Atlas() const {
    return data_->atlas;
}

}  // namespace engine
