// Fonts and text layout: what the UI measures with, no GPU needed.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include "engine/render/render.h"
#include "support/scratch.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::HasSubstr;

// The engine's shared default font. Callers may compare addresses with it: the alignment test
// below expects canvas items to point at this very object.
const engine::Font& Font() {
    return engine::Font::Default();
}

// Sizes scale linearly, so doubling 20 to 40 doubles the width, within a small tolerance for float
// rounding. An empty string measures exactly 0.
TEST(Font, WidthGrowsWithTextAndScalesWithSize) {
    const float one = Font().Measure("Hello", 20);
    EXPECT_GT(one, 20);
    EXPECT_THAT(Font().Measure("Hello", 40), FloatNear(one * 2, 1e-3f));
    EXPECT_GT(Font().Measure("Hello world", 20), one);
    EXPECT_EQ(Font().Measure("", 20), 0);
    EXPECT_GT(Font().LineHeight(20), Font().Ascent(20));
}

TEST(Font, MalformedUtf8AndMissingGlyphsStillMeasure) {
    // A lone continuation byte and a code point outside the atlas both read as '?'.
    EXPECT_THAT(Font().Measure("a\x80", 20), FloatNear(Font().Measure("a?", 20), 1e-3f));
    // These three bytes are one code point, U+4E2D, so they must measure as a single '?' and not
    // as three.
    EXPECT_THAT(Font().Measure("\xE4\xB8\xAD", 20), FloatNear(Font().Measure("?", 20), 1e-3f));
    // Accented Latin letters are in the atlas.
    EXPECT_GT(Font().Layout("\xC3\xA9", 20).size(), 0u);
}

TEST(Font, BreakLinesAtNewlinesAndToFitAWidth) {
    EXPECT_THAT(Font().BreakLines("one\ntwo", 20), ElementsAre("one", "two"));
    // The wider of the two expected lines plus one unit: both lines fit with room for rounding,
    // while a third word on the first line does not.
    const float width = std::max(Font().Measure("alpha beta", 20), Font().Measure("gamma delta", 20)) + 1;
    EXPECT_THAT(Font().BreakLines("alpha beta gamma delta", 20, width),
                ElementsAre("alpha beta", "gamma delta"));
    // A word too long for the width keeps a line of its own.
    EXPECT_THAT(Font().BreakLines("a extraordinarily b", 20, Font().Measure("a b", 20)),
                ElementsAre("a", "extraordinarily", "b"));
}

TEST(Font, MissingFileIsReportedWithItsPath) {
    const auto font = engine::Font::Load("fonts/NoSuchFont.ttf");
    ASSERT_FALSE(font);
    EXPECT_THAT(font.Error(), HasSubstr("fonts/NoSuchFont.ttf: no such file"));
    // Asking again must give the same message, so a failed load reads the same however often it is
    // tried.
    EXPECT_EQ(engine::Font::Load("fonts/NoSuchFont.ttf").Error(), font.Error());
}

TEST(Font, NotAFontIsRefused) {
    // The file has to exist in the data folder for this test to mean anything: a missing one would
    // give the "no such file" message instead of the FreeType one.
    const auto font = engine::Font::Load("project.json");
    ASSERT_FALSE(font);
    EXPECT_THAT(font.Error(), HasSubstr("not a font FreeType can read"));
}

TEST(Font, APathOutOfTheDataFolderIsRefusedUnread) {
    // With a data folder named "data" this path leads back to a real font, so the refusal has to
    // come from the path leaving the folder, not from the file's contents.
    EXPECT_FALSE(engine::Font::Load("../data/fonts/DejaVuSans.ttf"));
    EXPECT_FALSE(engine::Font::Load("/etc/passwd"));
}

// Fonts in a scratch data folder of their own, made from the shipped one.
class FontFileTest : public testing::Test {
protected:
    // Reads the real font straight from disk, because the engine's own lookups go to the scratch
    // folder while this fixture lives. Without SINKHOLE_DATA the folder is "data", relative to the
    // working directory.
    static std::string Shipped() {
        const char* data = std::getenv("SINKHOLE_DATA");
        return sinkhole::test::ReadText(std::filesystem::path(data ? data : "data") / engine::Font::kDefaultPath);
    }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) {
        return scratch.Write(name, bytes);
    }
    // Must stay declared before assets, which is built from its path; members are also destroyed
    // in reverse, so the folder outlives the assets using it.
    sinkhole::test::ScratchDir scratch{"fonts"};
    engine::Assets assets{scratch.Path()};
};

// The shipped font with the body of one of its tables overwritten by garbage.
std::string WithGarbageTable(std::string font, std::string_view tag) {
    // Reads a big-endian 32-bit number: bytes 00 01 00 02 give 65538. The cast to unsigned char
    // keeps bytes from 0x80 up from being sign-extended over the higher bits.
    auto word = [&](size_t at) {
        std::uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(font[at + i]);
        return v;
    };
    // The table count is a 16-bit big-endian number at byte 4 of the font header. The directory
    // follows the 12-byte header with 16 bytes a table: tag, checksum, offset at +8, length at
    // +12. The record for i = 2 thus starts at 44, with its offset at 52 and its length at 56.
    const size_t tables = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * i;
        if (font.compare(record, 4, tag) != 0) continue;
        const std::string garbage = sinkhole::test::GarbageBytes(word(record + 12));
        // As many bytes go in as come out, so the file keeps its size and the directory still
        // describes it correctly. Only the table's contents are wrong, which gets the font past
        // checks of the directory and on to the glyphs. A tag that is not found leaves the font
        // unchanged.
        font.replace(word(record + 8), garbage.size(), garbage);
    }
    return font;
}

// A font broken the ways a modder's copy can be: refused at load with the file
// and the reason in the message (and, in the sanitizer build, without reading
// one byte outside the file).
struct BrokenFont {
    const char* name;
    std::string (*make)(const std::string& shipped);
    // Text that must appear in the error, so that a font refused for some other reason fails the
    // case.
    const char* reason;
};

class BrokenFontTest : public FontFileTest, public testing::WithParamInterface<BrokenFont> {};

TEST_P(BrokenFontTest, IsRefusedWithTheFileAndTheReason) {
    const std::string shipped = Shipped();
    // Makes sure the shipped font was really read. The cases cut it by fixed amounts, and f.size()
    // - 12 would wrap round to a huge number for an empty string.
    ASSERT_GT(shipped.size(), 100000u);
    const auto file = Write("Broken.ttf", GetParam().make(shipped));
    const auto font = engine::Font::Load("Broken.ttf");
    ASSERT_FALSE(font) << "loaded";
    // Load was given only the short name; the message must carry the full path of the file.
    EXPECT_THAT(font.Error(), HasSubstr("cannot read font " + file.string() + ": "));
    EXPECT_THAT(font.Error(), HasSubstr(GetParam().reason));
}

// The cuts fall at different depths. 12 bytes are the header alone, announcing tables that do not
// follow; 100 bytes hold the header and five whole records (12 + 5 * 16 = 92) and end inside the
// sixth. The longer cuts keep the directory whole, so the error can name the table that runs past
// the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenFontTest,
    testing::Values(
        BrokenFont{"Empty", [](const std::string&) { return std::string(); }, "not a font FreeType can read"},
        BrokenFont{"HeaderOnly", [](const std::string& f) { return f.substr(0, 12); },
                   "cut short inside its table directory"},
        BrokenFont{"DirectoryCutShort", [](const std::string& f) { return f.substr(0, 100); },
                   "cut short inside its table directory"},
        BrokenFont{"CutInHalf", [](const std::string& f) { return f.substr(0, f.size() / 2); }, "is cut short: its table"},
        BrokenFont{"LastByteMissing", [](const std::string& f) { return f.substr(0, f.size() - 1); },
                   "is cut short: its table 'prep'"},
        BrokenFont{"Garbage", [](const std::string& f) { return sinkhole::test::GarbageBytes(f.size()); }, "not a font FreeType can read"},
        BrokenFont{"GlyphOutlinesOfGarbage", [](const std::string& f) { return WithGarbageTable(f, "glyf"); },
                   "glyph '!': "},
        BrokenFont{"GarbageBehindAGoodHeader", [](const std::string& f) { return f.substr(0, 12) + sinkhole::test::GarbageBytes(f.size() - 12); },
                   "cut short"}),
    [](const testing::TestParamInfo<BrokenFont>& p) { return std::string(p.param.name); });

TEST_F(FontFileTest, WithoutTheShippedFontTextsAreBlankNotACrash) {
    // Has to exist before the first call of Default(), since that call logs the missing font.
    engine::log::Capture capture;
    const engine::Font& blank = engine::Font::Default();
    ASSERT_EQ(capture.Texts("render").size(), 1u);
    EXPECT_THAT(capture.Texts("render")[0], HasSubstr(engine::Font::kDefaultPath));
    // Two characters at half of size 20 each: 2 * 10 = 20. Text keeps a width even though it has
    // no glyphs to lay out.
    EXPECT_FLOAT_EQ(blank.Measure("ab", 20), 20) << "half an em a character";
    EXPECT_TRUE(blank.Layout("ab", 20).empty());
    EXPECT_GT(blank.LineHeight(20), 0);
    engine::Canvas2D canvas;
    canvas.DrawText("nothing to see", {{0, 0}, {200, 50}}, {});
    EXPECT_TRUE(canvas.Items().empty());
    EXPECT_EQ(&engine::Font::Default(), &blank);
    EXPECT_EQ(capture.Texts("render").size(), 1u) << "reported once";
}

struct AlignCase {
    engine::HAlign align;
    engine::VAlign valign;
    float expectLeft;  // where the ink's left edge should be, roughly
    float expectBase;  // baseline height
};

// Canvas y runs up, so this box spans x 100 to 400 and y 200 to 300. Top puts the baseline one
// ascent below 300, and Bottom puts it one descent above 200, descent being a positive number.
// Middle centres ascent plus descent on 250: with 28 and 7, say, the text's top is at 267.5 and
// the baseline at 239.5.
TEST(Canvas2D, TextIsPlacedByItsAlignmentInsideTheBox) {
    const engine::Rect box{{100, 200}, {300, 100}};
    const float size = 30;
    const float width = Font().Measure("Wide", size);
    const float ascent = Font().Ascent(size), descent = Font().Descent(size);
    const AlignCase cases[] = {
        {engine::HAlign::Left, engine::VAlign::Top, 100, 300 - ascent},
        {engine::HAlign::Centre, engine::VAlign::Middle, 250 - width / 2,
         250 + (ascent + descent) / 2 - ascent},
        {engine::HAlign::Right, engine::VAlign::Bottom, 400 - width, 200 + descent},
    };
    for (const AlignCase& c : cases) {
        engine::Canvas2D canvas({1080, 1920});
        engine::TextStyle style;
        style.size = size;
        style.align = c.align;
        style.valign = c.valign;
        canvas.DrawText("Wide", box, style);
        // One item for each glyph of "Wide".
        ASSERT_EQ(canvas.Items().size(), 4u);
        const auto& first = canvas.Items().front();
        EXPECT_EQ(first.font, &Font());
        // The W starts within a couple of pixels of the pen (its bearing).
        EXPECT_THAT(first.quad.rect.min.x, FloatNear(c.expectLeft, 4));
        // Glyph quads of the cap W reach from about the baseline to the cap height.
        EXPECT_THAT(first.quad.rect.min.y + first.quad.rect.size.y / 2,
                    FloatNear(c.expectBase + ascent * 0.37f, 6));
    }
}

// Each draw is dropped for a reason of its own: zero alpha, zero width, a radial fill of nothing,
// and a clip the rectangle lies outside. The same rectangle drawn after PopClip is recorded, so it
// was the clip that hid it.
TEST(Canvas2D, NothingIsRecordedForInvisibleItemsOrOutsideTheClip) {
    engine::Canvas2D canvas({100, 100});
    canvas.DrawRect({{0, 0}, {10, 10}}, {1, 1, 1, 0});
    canvas.DrawRect({{0, 0}, {0, 10}}, {1, 1, 1, 1});
    engine::Quad empty;
    empty.rect = {{0, 0}, {10, 10}};
    empty.fill = engine::FillMethod::Radial;
    empty.fillAmount = 0;
    canvas.DrawQuad(empty);
    canvas.PushClip({{200, 200}, {10, 10}});
    canvas.DrawRect({{0, 0}, {10, 10}}, {1, 1, 1, 1});
    canvas.PopClip();
    EXPECT_TRUE(canvas.Items().empty());
    canvas.DrawRect({{0, 0}, {10, 10}}, {1, 1, 1, 1});
    ASSERT_EQ(canvas.Items().size(), 1u);
    // With the pushed clip gone, items are clipped to the whole canvas again.
    EXPECT_EQ(canvas.Items()[0].clip.size, engine::Vector2(100, 100));
    canvas.Reset({50, 50});
    EXPECT_TRUE(canvas.Items().empty());
    EXPECT_EQ(canvas.Size(), engine::Vector2(50, 50));
}

}  // namespace

namespace {

// Baked fields kept between runs: read back into the same atlas, and baked
// anew over a file that does not match.
class FontCacheTest : public FontFileTest {
protected:
    // The cache folder is a static setting that outlasts the fixture, so TearDown has to clear it
    // or later tests would go on using this test's folder.
    void SetUp() override { engine::Font::SetCacheFolder(scratch.Path() / "cache"); }
    void TearDown() override { engine::Font::SetCacheFolder({}); }
    // Builds a new font from bytes on each call instead of using the shared default, so every call
    // goes through the cache. A failure is recorded and gives null.
    static std::unique_ptr<engine::Font> Fresh() {
        auto font = engine::Font::FromBytes(Shipped(), "fonts/DejaVuSans.ttf");
        EXPECT_TRUE(font) << font.Error();
        return font ? std::move(*font) : nullptr;
    }
    // Lists what is in the cache folder. The iterator throws if the folder does not exist, so
    // something must have been written there first.
    std::vector<std::filesystem::path> Kept() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(scratch.Path() / "cache")) out.push_back(e.path());
        return out;
    }
};

TEST_F(FontCacheTest, BakedFieldsAreKeptAndReadBackIntoTheSameAtlas) {
    const auto baked = Fresh();
    const engine::Bitmap atlas = baked->Atlas();
    ASSERT_EQ(Kept().size(), 1u);
    const std::string file = sinkhole::test::ReadText(Kept()[0]);
    EXPECT_EQ(Fresh()->Atlas().rgba, atlas.rgba);
    // What a later font shows comes from the file: a changed field byte shows.
    std::string changed = file;
    // XOR with a nonzero value is sure to change the byte, while the file keeps its length and its
    // beginning. Had the font been baked anew instead of read, the atlas would come out equal and
    // the check below would fail.
    changed[changed.size() - 1] = static_cast<char>(changed.back() ^ 0x5a);
    Write("cache/" + Kept()[0].filename().string(), changed);
    EXPECT_NE(Fresh()->Atlas().rgba, atlas.rgba);
}

struct DamagedCache {
    const char* name;
    // Takes the bytes of a good cache file and returns those to put in its place.
    std::function<std::string(const std::string&)> damage;
};
class DamagedFontCacheTest : public FontCacheTest, public testing::WithParamInterface<DamagedCache> {};

TEST_P(DamagedFontCacheTest, IsBakedAnewAndReplaced) {
    // One bake for every case: the atlas and the file it keeps.
    static const auto [atlas, name, good] = [&] {
        // Runs only in the first case executed in this process; later ones reuse the result and
        // write the damaged file into their own folder without baking first. Fresh() must come
        // before Kept(), as it is what creates the file.
        const engine::Bitmap a = Fresh()->Atlas();
        const std::filesystem::path k = Kept().at(0);
        return std::tuple(a, k.filename().string(), sinkhole::test::ReadText(k));
    }();
    const std::filesystem::path kept = scratch.Path() / "cache" / name;
    Write("cache/" + name, GetParam().damage(good));
    Write("cache/" + kept.filename().string() + ".tmp-1", "left by a killed run");
    EXPECT_EQ(Fresh()->Atlas().rgba, atlas.rgba);
    // The same atlas alone would not show that the file was repaired. It must match the good one
    // byte for byte, which also requires baking to give the same result each time.
    EXPECT_EQ(sinkhole::test::ReadText(kept), good);
    EXPECT_EQ(Kept(), std::vector<std::filesystem::path>{kept}) << "the killed run's file is gone";
}

// The first three cases change the file's length; the others keep it, so a check of the length
// alone would not catch them.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFontCacheTest,
    testing::Values(DamagedCache{"Empty", [](const std::string&) { return std::string(); }},
                    DamagedCache{"CutShort", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
                    DamagedCache{"OneByteTooMany", [](const std::string& s) { return s + "x"; }},
                    DamagedCache{"AnotherMagic", [](const std::string& s) { return "X" + s.substr(1); }},
                    // Another key: another font, baking or FreeType made it.
                    DamagedCache{"AnotherKey",
                                 [](const std::string& s) {
                                     std::string out = s;
                                     out[8] = static_cast<char>(out[8] ^ 1);
                                     return out;
                                 }},
                    // A glyph claiming to be wider than the atlas (read as untrusted).
                    DamagedCache{"AGlyphTooWide",
                                 [](const std::string& s) {
                                     std::string out = s;
                                     const std::int32_t wide = 1 << 20;
                                     // Overwrites four bytes at offset 28 with 1048576. memcpy is
                                     // used because a string's bytes cannot properly be written
                                     // through an int32 pointer.
                                     std::memcpy(&out[24 + 4], &wide, sizeof wide);
                                     return out;
                                 }}),
    [](const testing::TestParamInfo<DamagedCache>& p) { return std::string(p.param.name); });

}  // namespace
