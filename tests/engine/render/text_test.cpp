// Fonts and text layout: what the UI measures with, no GPU needed.
#include <algorithm>

#include <gmock/gmock.h>

#include "engine/render/render.h"

namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::HasSubstr;

const engine::Font& Font() {
    return engine::Font::Default();
}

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
    EXPECT_THAT(Font().Measure("\xE4\xB8\xAD", 20), FloatNear(Font().Measure("?", 20), 1e-3f));
    // Accented Latin letters are in the atlas.
    EXPECT_GT(Font().Layout("\xC3\xA9", 20).size(), 0u);
}

TEST(Font, BreakLinesAtNewlinesAndToFitAWidth) {
    EXPECT_THAT(Font().BreakLines("one\ntwo", 20), ElementsAre("one", "two"));
    const float width = std::max(Font().Measure("alpha beta", 20), Font().Measure("gamma delta", 20)) + 1;
    EXPECT_THAT(Font().BreakLines("alpha beta gamma delta", 20, width),
                ElementsAre("alpha beta", "gamma delta"));
    // A word too long for the width keeps a line of its own.
    EXPECT_THAT(Font().BreakLines("a extraordinarily b", 20, Font().Measure("a b", 20)),
                ElementsAre("a", "extraordinarily", "b"));
}

TEST(Font, MissingFileIsReportedWithItsPath) {
    engine::log::Capture capture;
    EXPECT_EQ(engine::Font::Load("fonts/NoSuchFont.ttf"), nullptr);
    EXPECT_TRUE(capture.Contains("fonts/NoSuchFont.ttf"));
    // The failure is remembered: asking again logs nothing more.
    capture.Clear();
    EXPECT_EQ(engine::Font::Load("fonts/NoSuchFont.ttf"), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(Font, NotAFontIsRefused) {
    engine::log::Capture capture;
    EXPECT_EQ(engine::Font::Load("project.json"), nullptr);
    EXPECT_THAT(capture.Texts("render").back(), HasSubstr("not a TrueType font"));
}

struct AlignCase {
    engine::HAlign align;
    engine::VAlign valign;
    float expectLeft;  // where the ink's left edge should be, roughly
    float expectBase;  // baseline height
};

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
    EXPECT_EQ(canvas.Items()[0].clip.size, engine::Vector2(100, 100));
    canvas.Reset({50, 50});
    EXPECT_TRUE(canvas.Items().empty());
    EXPECT_EQ(canvas.Size(), engine::Vector2(50, 50));
}

}  // namespace
