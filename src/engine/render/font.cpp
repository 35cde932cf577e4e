// Fonts read by FreeType: metrics and kerning for measuring, and one
// signed-distance atlas per font, baked once at its first draw with FreeType's
// distance field renderer, that every text size samples.
//
// Why FreeType: a font file comes from the data folder, and a font parser that
// trusts the offsets inside the file reads past its end when the file is cut
// short. FreeType checks each table and glyph against the file it was handed;
// every glyph the atlas holds is loaded here, so a broken file is refused whole
// at load instead of failing later while a text is drawn.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>
#include <unordered_map>

#include "engine/base/hash.h"
#include "engine/base/platform.h"
#include "engine/render/render.h"

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

namespace engine {

namespace {

// The em size glyphs are baked at, and the distance (in baked pixels) the field
// spans on each side of an outline. Large enough for crisp 200-pixel titles.
constexpr int kBakeSize = 48;
constexpr int kSpread = 6;
constexpr int kAtlasWidth = 1024;
// Larger glyphs are refused: no text face draws one, but a broken file can hold one.
constexpr int kMaxGlyphEms = 4;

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

// FreeType's own words for its errors (its library may be built without them).
std::string FreeTypeError(FT_Error error) {
    static const struct {
        int code;
        const char* text;
    } kErrors[] =
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
#include FT_ERRORS_H
    for (const auto& e : kErrors) {
        if (e.text && e.code == FT_ERROR_BASE(error)) return fmt::format("{} (FreeType error 0x{:02x})", e.text, error);
    }
    return fmt::format("FreeType error 0x{:02x}", error);
}

std::uint32_t BigEndian(const std::string& bytes, size_t at, int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// FreeType drops a table that runs past the end of the file and goes on without
// it, so a font cut short could load with pieces quietly missing: the table
// directory of a TrueType / OpenType file is checked first. "" when it holds.
std::string CheckTableDirectory(const std::string& bytes) {
    if (bytes.size() < 12) return {};  // too short to be one; FreeType says what it is
    const std::uint32_t version = BigEndian(bytes, 0, 4);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */) return {};
    const size_t tables = BigEndian(bytes, 4, 2);
    if (12 + 16 * tables > bytes.size()) return "the file is cut short inside its table directory";
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        const std::uint64_t offset = BigEndian(bytes, record + 8, 4), length = BigEndian(bytes, record + 12, 4);
        if (offset + length > bytes.size()) {
            return fmt::format("the file is cut short: its table '{}' ends at byte {}, the file at {}",
                               bytes.substr(record, 4), offset + length, bytes.size());
        }
    }
    return {};
}

std::string Codepoint(int cp) {
    return cp >= 32 && cp < 127 ? fmt::format("'{}'", static_cast<char>(cp)) : fmt::format("U+{:04X}", cp);
}

}  // namespace

struct Font::Data {
    std::string file;  // FreeType reads the face from here for as long as it is open
    FT_Face face = nullptr;
    float ascent = 0, descent = 0, lineGap = 0;  // font units
    float unitsToEm = 0;                         // font units to em (1 em = 1)
    struct Glyph {
        unsigned index = 0;
        float advance = 0;  // em
        bool baked = false;
        Rect rect;  // em, relative to the pen on the baseline, +y up
        Rect uv;
    };
    std::unordered_map<int, Glyph> glyphs;
    // Baking every field costs a few hundred ms, and most runs (tests, headless
    // runs without a picture) only measure: the atlas is made at the first draw.
    std::vector<int> outlined;  // the codepoints whose glyphs have outlines
    bool baked = false;
    Bitmap atlas;  // single channel stored in .rgba as one byte per texel

    // Makes the atlas and the glyphs' quads, once; `path` names the font in errors.
    void Bake(const std::string& path);

    ~Data() {
        if (face) FT_Done_Face(face);
    }
    const Glyph& Find(int cp) const {
        if (auto it = glyphs.find(cp); it != glyphs.end()) return it->second;
        if (auto it = glyphs.find('?'); it != glyphs.end()) return it->second;
        // The blank stand-in has no glyphs at all.
        static const Glyph blank{0, 0.5f, false, {}, {}};
        return blank;
    }
    // In font units; 0 without kerning.
    float Kerning(unsigned left, unsigned right) const {
        if (!face || !left || !FT_HAS_KERNING(face)) return 0;
        FT_Vector delta{};
        if (FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &delta)) return 0;
        return static_cast<float>(delta.x);
    }
};

namespace {

// The process's FreeType and every font loaded through it, each once per file
// (failures too, so that a text asking every frame is reported once). The
// fonts go before the library that made them.
struct FontStore {
    FT_Library library = nullptr;
    FT_Error startError = 0;
    std::map<std::filesystem::path, Result<std::unique_ptr<Font>>> fonts;

    FontStore() {
        startError = FT_Init_FreeType(&library);
        if (startError) return;
        // The spread the shaders expect: 128 on the outline, kSpread pixels to 0.
        FT_Int spread = kSpread;
        FT_Property_Set(library, "sdf", "spread", &spread);
        FT_Property_Set(library, "bsdf", "spread", &spread);
    }
    ~FontStore() {
        fonts.clear();
        if (library) FT_Done_FreeType(library);
    }
};

FontStore& Store() {
    static FontStore store;
    return store;
}

// Renders the loaded glyph of `slot` as a distance field: from its outline, or,
// where that renderer gives up (self-intersecting contours), from its coverage.
FT_Error RenderDistanceField(FT_Face face, unsigned index) {
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) == 0) return 0;
    if (const FT_Error e = FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return e;
    if (const FT_Error e = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return e;
    return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF);
}

}  // namespace

Font::Font() = default;
Font::~Font() = default;

std::filesystem::path Font::DataDir() {
    if (Assets* assets = Assets::TryCurrent()) return assets->DataDir();
    if (const char* env = std::getenv("SINKHOLE_DATA")) return env;
    return "data";
}

Result<const Font*> Font::Load(std::string_view path) {
    if (auto checked = Assets::CheckDataPath(path); !checked) return Fail(checked.Error());
    FontStore& store = Store();
    const auto file = DataDir() / std::filesystem::path(path);
    auto it = store.fonts.find(file);
    if (it == store.fonts.end()) it = store.fonts.emplace(file, LoadFile(file, path)).first;
    if (!it->second) return Fail(it->second.Error());
    return static_cast<const Font*>(it->second->get());
}

const Font& Font::Default() {
    // Asked for by every text without a font of its own: the last answer is kept
    // for as long as the data folder stays the same.
    static std::filesystem::path lastDir;
    static const Font* last = nullptr;
    const std::filesystem::path dir = DataDir();
    if (last && dir == lastDir) return *last;
    lastDir = dir;
    auto loaded = LoadDefault();
    if (loaded) return *(last = *loaded);
    log::Error("render", "{} (texts are blank until it can be read)", loaded.Error());
    static const std::unique_ptr<Font> blank = [] {
        std::unique_ptr<Font> f(new Font());
        f->data_ = std::make_unique<Data>();
        f->data_->ascent = 0.8f;
        f->data_->descent = 0.2f;
        f->data_->unitsToEm = 1;
        f->data_->atlas = {1, 1, {0}};
        f->data_->baked = true;
        return f;
    }();
    return *(last = blank.get());
}

Result<std::unique_ptr<Font>> Font::LoadFile(const std::filesystem::path& file, std::string_view path) {
    const auto refuse = [&](const std::string& why) { return Fail(fmt::format("cannot read font {}: {}", file.string(), why)); };
    auto read = ReadRegularFile(file, kMaxFileBytes);
    if (!read) return refuse(read.Error());
    if (!*read) return refuse("no such file");
    auto font = FromBytes(std::move(**read), path);
    if (!font) return refuse(font.Error());
    return font;
}

Result<std::unique_ptr<Font>> Font::FromBytes(std::string bytes, std::string_view name) {
    const auto refuse = [](const std::string& why) { return Fail(why); };
    FontStore& store = Store();
    if (!store.library) return refuse("FreeType does not start (" + FreeTypeError(store.startError) + ")");
    std::unique_ptr<Font> font(new Font());
    font->path_ = std::string(name);
    font->data_ = std::make_unique<Data>();
    Data& d = *font->data_;
    d.file = std::move(bytes);
    if (const std::string cut = CheckTableDirectory(d.file); !cut.empty()) return refuse(cut);
    if (const FT_Error e = FT_New_Memory_Face(store.library, reinterpret_cast<const FT_Byte*>(d.file.data()),
                                              static_cast<FT_Long>(d.file.size()), 0, &d.face)) {
        d.face = nullptr;
        return refuse("not a font FreeType can read (" + FreeTypeError(e) + ")");
    }
    FT_Face face = d.face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return refuse("it has no outlines to scale");
    if (const FT_Error e = FT_Set_Pixel_Sizes(face, 0, kBakeSize)) return refuse(FreeTypeError(e));
    d.ascent = static_cast<float>(face->ascender);
    d.descent = static_cast<float>(-face->descender);
    d.lineGap = std::max(0.0f, static_cast<float>(face->height - face->ascender + face->descender));
    d.unitsToEm = 1.0f / static_cast<float>(face->units_per_EM);

    // Every glyph the atlas will hold is loaded now, so that a broken file is
    // refused here; its distance field is baked when the font is first drawn.
    for (int cp : AtlasCodepoints()) {
        const unsigned index = FT_Get_Char_Index(face, static_cast<FT_ULong>(cp));
        if (index == 0 && cp != '?') continue;
        const auto glyphError = [&](FT_Error e) { return refuse(fmt::format("glyph {}: {}", Codepoint(cp), FreeTypeError(e))); };
        Data::Glyph g;
        g.index = index;
        FT_Fixed advance = 0;
        if (const FT_Error e = FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance)) return glyphError(e);
        g.advance = static_cast<float>(advance) * d.unitsToEm;
        if (const FT_Error e = FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return glyphError(e);
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours > 0) {
            // A glyph out of all proportion would take the distance field renderer
            // a long time, and the atlas a great deal of room.
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            const double ems = static_cast<double>(std::max(box.xMax - box.xMin, box.yMax - box.yMin)) / 64 / kBakeSize;
            if (ems > kMaxGlyphEms)
                return refuse(fmt::format("glyph {} is {:.0f} em across, more than {}", Codepoint(cp), ems, kMaxGlyphEms));
            d.outlined.push_back(cp);
        }
        d.glyphs[cp] = g;
    }
    if (!d.glyphs.count('?')) return refuse("it has no '?' glyph");
    return font;
}

namespace {

// One glyph's distance field, rows top down.
struct BakedField {
    int cp = 0, w = 0, h = 0, left = 0, top = 0;
    std::vector<unsigned char> pixels;
    FT_Error error = 0;  // the renderer gave up on it: it stays blank
};

// Bakes fields[i] for every i = first, first + step, ...: FreeType's distance
// field renderer takes ~3 ms a glyph, so the glyphs are shared out among
// threads, each with a library and a face of its own (FreeType lets threads
// work at once only on objects that are not shared).
void BakeFields(const std::string& file, std::vector<BakedField>& fields, size_t first, size_t step) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Error e = FT_Init_FreeType(&library);
    if (!e) {
        FT_Int spread = kSpread;
        FT_Property_Set(library, "sdf", "spread", &spread);
        FT_Property_Set(library, "bsdf", "spread", &spread);
        e = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(file.data()),
                               static_cast<FT_Long>(file.size()), 0, &face);
    }
    if (!e) e = FT_Set_Pixel_Sizes(face, 0, kBakeSize);
    for (size_t i = first; i < fields.size(); i += step) {
        BakedField& b = fields[i];
        const unsigned index = FT_Get_Char_Index(face, static_cast<FT_ULong>(b.cp));
        b.error = e ? e : FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
        if (!b.error) b.error = RenderDistanceField(face, index);
        if (b.error) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        b.w = static_cast<int>(bitmap.width);
        b.h = static_cast<int>(bitmap.rows);
        b.left = face->glyph->bitmap_left;
        b.top = face->glyph->bitmap_top;
        if (b.w <= 0 || b.h <= 0 || b.w >= kAtlasWidth) continue;
        const int pitch = bitmap.pitch;
        b.pixels.resize(static_cast<size_t>(b.w) * static_cast<size_t>(b.h));
        for (int y = 0; y < b.h; ++y) {
            // A negative pitch means the rows run bottom up.
            const unsigned char* row = pitch >= 0 ? bitmap.buffer + y * pitch : bitmap.buffer + (b.h - 1 - y) * -pitch;
            std::copy_n(row, b.w, &b.pixels[static_cast<size_t>(y) * static_cast<size_t>(b.w)]);
        }
    }
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
}

// Baked fields kept between runs: a file per font in the folder SetCacheFolder
// names, under a key of everything the fields come from, so a later run skips
// FreeType's renderer. The file is this process's own making, but it is read as
// untrusted: any size that does not add up, and it is baked anew.
std::filesystem::path& CacheFolder() {
    static std::filesystem::path folder;
    return folder;
}

constexpr char kCacheMagic[8] = {'S', 'D', 'F', 'C', 'A', 'C', 'H', '1'};

std::uint64_t CacheKey(const std::string& file, const std::vector<BakedField>& fields) {
    Fnv1a key;
    key.Add(std::string_view(file));
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
    }
    for (const int v : {kBakeSize, kSpread, major, minor, patch}) key.Add(v);
    for (const BakedField& b : fields) key.Add(b.cp);
    return key.Value();
}

std::filesystem::path CacheFile(std::uint64_t key) {
    return CacheFolder() / fmt::format("{:016x}.sdf", key);
}

// Fills `fields` (their codepoints set) from the kept file; false, with the
// fields untouched, when there is none or it does not match.
bool ReadCachedFields(std::uint64_t key, std::vector<BakedField>& fields) {
    std::ifstream in(CacheFile(key), std::ios::binary);
    if (!in) return false;
    std::vector<BakedField> read(fields.size());
    char magic[sizeof kCacheMagic];
    std::uint64_t stored = 0, count = 0;
    in.read(magic, sizeof magic);
    in.read(reinterpret_cast<char*>(&stored), sizeof stored);
    in.read(reinterpret_cast<char*>(&count), sizeof count);
    if (!in || std::memcmp(magic, kCacheMagic, sizeof magic) != 0 || stored != key || count != fields.size())
        return false;
    for (size_t i = 0; i < read.size(); ++i) {
        BakedField& b = read[i];
        std::int32_t v[6];
        in.read(reinterpret_cast<char*>(v), sizeof v);
        if (!in || v[0] != fields[i].cp || v[1] < 0 || v[2] < 0 || v[1] >= kAtlasWidth || v[2] > kAtlasWidth) return false;
        b.cp = v[0];
        b.w = v[1];
        b.h = v[2];
        b.left = v[3];
        b.top = v[4];
        b.error = v[5];
        b.pixels.resize(static_cast<size_t>(b.w) * static_cast<size_t>(b.h));
        in.read(reinterpret_cast<char*>(b.pixels.data()), static_cast<std::streamsize>(b.pixels.size()));
        if (!in) return false;
    }
    if (in.peek() != std::char_traits<char>::eof()) return false;
    fields = std::move(read);
    return true;
}

void WriteCachedFields(std::uint64_t key, const std::vector<BakedField>& fields) {
    std::error_code ec;
    std::filesystem::create_directories(CacheFolder(), ec);
    const std::filesystem::path file = CacheFile(key);
    const std::filesystem::path temp = file.string() + fmt::format(".tmp-{}", ::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::uint64_t count = fields.size();
        out.write(kCacheMagic, sizeof kCacheMagic);
        out.write(reinterpret_cast<const char*>(&key), sizeof key);
        out.write(reinterpret_cast<const char*>(&count), sizeof count);
        for (const BakedField& b : fields) {
            const std::int32_t v[6] = {b.cp, b.w, b.h, b.left, b.top, static_cast<std::int32_t>(b.error)};
            out.write(reinterpret_cast<const char*>(v), sizeof v);
            out.write(reinterpret_cast<const char*>(b.pixels.data()), static_cast<std::streamsize>(b.pixels.size()));
        }
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(temp, ec);
            log::Warning("render", "cannot keep the baked font in {}: the write failed", file.string());
            return;
        }
    }
    // Whole or not at all, whatever else runs beside.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        log::Warning("render", "cannot keep the baked font in {}", file.string());
        return;
    }
    // What a run killed while writing left behind (one writing now loses its
    // file and keeps nothing: the fields are the same).
    const std::string stale = file.filename().string() + ".tmp-";
    for (const auto& entry : std::filesystem::directory_iterator(CacheFolder(), ec)) {
        if (entry.path().filename().string().starts_with(stale)) std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

void Font::SetCacheFolder(std::filesystem::path folder) {
    CacheFolder() = std::move(folder);
}

void Font::Data::Bake(const std::string& path) {
    if (baked) return;
    baked = true;
    // Distance fields first, then one atlas that packs them all.
    std::vector<BakedField> all(outlined.size());
    for (size_t i = 0; i < outlined.size(); ++i) all[i].cp = outlined[i];
    const bool cached = !CacheFolder().empty();
    const std::uint64_t key = cached ? CacheKey(file, all) : 0;
    if (cached && ReadCachedFields(key, all)) {
        log::Debug("render", "font {}: distance fields read from {}", path, CacheFile(key).string());
    } else {
        // The browser build has no threads.
        const size_t threads = platform::kWeb ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
        {
            // std::thread, joined by hand: the browser's C++ library has no std::jthread.
            std::vector<std::thread> workers;
            for (size_t t = 1; t < threads; ++t) workers.emplace_back([&, t] { BakeFields(file, all, t, threads); });
            BakeFields(file, all, 0, threads);
            for (std::thread& w : workers) w.join();
        }
        if (cached) WriteCachedFields(key, all);
    }
    std::vector<BakedField> fields;
    std::vector<stbrp_rect> rects;
    for (BakedField& b : all) {
        if (b.error) {
            // It loaded at Load(): only the renderer can have given up. The glyph stays blank.
            log::Error("render", "font {}: glyph {} cannot be drawn: {}", path, Codepoint(b.cp), FreeTypeError(b.error));
            continue;
        }
        if (b.pixels.empty()) continue;
        stbrp_rect r{};
        r.id = static_cast<int>(fields.size());
        r.w = b.w + 1;
        r.h = b.h + 1;
        rects.push_back(r);
        fields.push_back(std::move(b));
    }
    int height = 64;
    for (;; height *= 2) {
        stbrp_context ctx;
        std::vector<stbrp_node> nodes(kAtlasWidth);
        stbrp_init_target(&ctx, kAtlasWidth, height, nodes.data(), static_cast<int>(nodes.size()));
        if (stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) break;
    }
    atlas.width = kAtlasWidth;
    atlas.height = height;
    atlas.rgba.assign(static_cast<size_t>(kAtlasWidth) * static_cast<size_t>(height), 0);
    for (const stbrp_rect& r : rects) {
        const BakedField& b = fields[static_cast<size_t>(r.id)];
        for (int y = 0; y < b.h; ++y) {
            std::copy_n(&b.pixels[static_cast<size_t>(y) * static_cast<size_t>(b.w)], b.w,
                        &atlas.rgba[static_cast<size_t>(r.y + y) * kAtlasWidth + static_cast<size_t>(r.x)]);
        }
        Glyph& g = glyphs[b.cp];
        g.baked = true;
        const float toEm = 1.0f / kBakeSize;
        // FreeType's offsets: from the pen to the bitmap's left edge, and up from
        // the baseline to its top row.
        g.rect = {{b.left * toEm, (b.top - b.h) * toEm}, {b.w * toEm, b.h * toEm}};
        const float W = static_cast<float>(kAtlasWidth), H = static_cast<float>(height);
        g.uv = {{r.x / W, 1.0f - (r.y + b.h) / H}, {b.w / W, b.h / H}};
    }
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
    unsigned previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Data::Glyph& g = data_->Find(NextCodepoint(utf8, i));
        width += data_->Kerning(previous, g.index) * data_->unitsToEm + g.advance;
        previous = g.index;
    }
    return width * size;
}

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, float size) const {
    data_->Bake(path_);
    std::vector<GlyphQuad> out;
    float pen = 0;
    unsigned previous = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Data::Glyph& g = data_->Find(NextCodepoint(utf8, i));
        pen += data_->Kerning(previous, g.index) * data_->unitsToEm;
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

float Font::FieldReachEms() {
    return static_cast<float>(kSpread) / static_cast<float>(kBakeSize);
}

const Bitmap& Font::Atlas() const {
    data_->Bake(path_);
    return data_->atlas;
}

std::span<const std::uint8_t> Font::FileData() const {
    return {reinterpret_cast<const std::uint8_t*>(data_->file.data()), data_->file.size()};
}

}  // namespace engine

namespace engine::reflect {

void FieldCodec<FontRef>::Read(const Json& j, FontRef& v, ReadContext& ctx) {
    if (!j.is_string())
        ctx.Expected(fmt::format("the path of a font under the data folder (\"{}\")", Font::kDefaultPath), j);
    FontRef out;
    out.path = j.get<std::string>();
    if (!out.path.empty()) {
        auto font = Font::Load(out.path);
        if (!font) ctx.Fail(font.Error());
        out.font = *font;
    }
    v = out;
}

}  // namespace engine::reflect
