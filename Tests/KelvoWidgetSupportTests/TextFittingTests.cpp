/*
 * Checks how text is measured and fitted into the limited room of a widget card. A single line
 * first shrinks to its least scale, then tightens its letters if allowed, and is cut with an
 * ellipsis only after that; a paragraph wraps, shrinks and then cuts its last line. Expected sizes
 * are derived from widths measured with the same fonts, so the tests do not hold fixed pixel
 * widths. Small tolerances absorb floating-point rounding.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include "KelvoIconLibrary/TextFitting.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardTypography.hpp"

namespace kelvo {
namespace {

// The single character U+2026, not three dots.
const QChar ellipsis(0x2026);

TEST(TextFittingTests, TheCardFontsAreInstalledAndTheirDigitsAreOfEqualWidth) {
    for (const char* family : {WidgetCardTypography::textFamily, WidgetCardTypography::digitFamily}) {
        EXPECT_EQ(QFontInfo(WidgetCardTypography::text(20).referenceFont()).family(), QString::fromLatin1(family));
    }
    for (const QFont::Weight weight : {QFont::Normal, QFont::Medium}) {
        const QFontMetricsF metrics(WidgetCardTypography::digits(20, weight).referenceFont());
        // The other digits are compared with zero; a countdown would shift sideways as it changes
        // if their widths differed.
        const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
        for (char digit = '1'; digit <= '9'; ++digit) {
            EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), zero) << digit;
        }
        // So numbers of as many digits line up whatever their digits.
        EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("111")), metrics.horizontalAdvance(QStringLiteral("808")),
                    1e-9);
    }
}

TEST(TextFittingTests, WidthsAreProportionalToFractionalSizes) {
    // Mixes Chinese, digits and Latin letters, so the proportion has to hold across scripts.
    const QString text = QStringLiteral("还有 365 天 Kelvo");
    const qreal at10 = TextFitting::width(text, WidgetCardTypography::text(10));
    EXPECT_GT(at10, 0);
    // 16.8 is 1.68 times 10, and so must the width be. Rounding sizes to whole pixels would break
    // this, and with it the scales that fitLine() works out from widths.
    EXPECT_NEAR(TextFitting::width(text, WidgetCardTypography::text(16.8)), at10 * 1.68, 1e-6);
    EXPECT_NEAR(TextFitting::width(text, WidgetCardTypography::text(7.7, QFont::Normal)), at10 * 0.77, 1e-6);
    EXPECT_EQ(WidgetCardTypography::text(16.8).scaled(0.5).pixelSize, 8.4);
    // The line height is 1.2 times the size here: 20 gives 24. Later tests rely on this 24.
    EXPECT_DOUBLE_EQ(WidgetCardTypography::text(20).lineHeight(), 24);
}

TEST(TextFittingTests, ALineShrinksBeforeItIsTruncated) {
    const TextStyle style = WidgetCardTypography::text(20);
    const QString text = QStringLiteral("毕业旅行去看海");
    const qreal natural = TextFitting::width(text, style);

    // One pixel more than needed: the line stays as it is, and a least scale alone does not make
    // it shrink.
    const FittedLine fits = TextFitting::fitLine({{text, style}}, natural + 1, {.minimumScale = 0.5});
    EXPECT_EQ(fits.scale, 1);
    EXPECT_FALSE(fits.truncated);
    EXPECT_EQ(fits.runs.at(0).text, text);

    // 0.7 lies between the least scale and 1, so shrinking is enough: 20 * 0.7 = 14 pixels, with
    // the line height following in the same proportion.
    const FittedLine shrunk = TextFitting::fitLine({{text, style}}, natural * 0.7, {.minimumScale = 0.5});
    EXPECT_NEAR(shrunk.scale, 0.7, 1e-9);
    EXPECT_FALSE(shrunk.truncated);
    EXPECT_EQ(shrunk.runs.at(0).text, text);
    EXPECT_NEAR(shrunk.runs.at(0).style.pixelSize, 14, 1e-9);
    EXPECT_LE(shrunk.width, natural * 0.7 + 0.01);
    EXPECT_NEAR(shrunk.height(), 24 * 0.7, 1e-9);

    // Fitting would take a scale of 0.3, below the least 0.5. The scale stops there, and the room
    // holds only 0.3 / 0.5 = 60 % of the text, so the rest is cut.
    const FittedLine cut = TextFitting::fitLine({{text, style}}, natural * 0.3, {.minimumScale = 0.5});
    EXPECT_EQ(cut.scale, 0.5);
    EXPECT_TRUE(cut.truncated);
    EXPECT_TRUE(cut.runs.at(0).text.endsWith(ellipsis));
    EXPECT_LE(cut.width, natural * 0.3 + 0.01);

    // Without a least scale below 1 the text is cut at once.
    const FittedLine fixed = TextFitting::fitLine({{text, style}}, natural * 0.9, {});
    EXPECT_EQ(fixed.scale, 1);
    EXPECT_TRUE(fixed.truncated);
}

TEST(TextFittingTests, TighteningComesAfterShrinkingAndBeforeTruncating) {
    const TextStyle style = WidgetCardTypography::text(20);
    const QString text = QStringLiteral("2025年3月8日 星期六");
    const qreal natural = TextFitting::width(text, style);
    // A little less than the least scale allows.
    const qreal width = natural * 0.55 * 0.98;

    // The width is 0.539 of the natural one while the least scale reaches 0.55, so the last 2 %
    // has to come from the letter spacing.
    const FittedLine tight =
        TextFitting::fitLine({{text, style}}, width, {.minimumScale = 0.55, .allowsTightening = true});
    EXPECT_EQ(tight.scale, 0.55);
    EXPECT_FALSE(tight.truncated);
    EXPECT_EQ(tight.runs.at(0).text, text);
    EXPECT_LT(tight.runs.at(0).style.letterSpacing, 0);
    // The limit is a share of the shrunk size, not of the original one: 20 * 0.55 = 11 pixels.
    EXPECT_GE(tight.runs.at(0).style.letterSpacing, -TextFitting::tighteningLimit * 11 - 1e-9);
    EXPECT_LE(tight.width, width + 0.01);

    // The same width without tightening: the text is cut, and its spacing stays untouched.
    const FittedLine loose = TextFitting::fitLine({{text, style}}, width, {.minimumScale = 0.55});
    EXPECT_TRUE(loose.truncated);
    EXPECT_EQ(loose.runs.at(0).style.letterSpacing, 0);

    // Tightening has a limit; past it the text is cut.
    const FittedLine tooNarrow =
        TextFitting::fitLine({{text, style}}, natural * 0.3, {.minimumScale = 0.55, .allowsTightening = true});
    EXPECT_TRUE(tooNarrow.truncated);
}

TEST(TextFittingTests, TwoRunsShareOneBaselineAndScaleTogether) {
    const TextStyle number = WidgetCardTypography::digits(48, QFont::Medium);
    const TextStyle unit = WidgetCardTypography::digits(16.8);
    const qreal natural = TextFitting::width(QStringLiteral("365"), number) + TextFitting::width(QStringLiteral(" 天"), unit);

    // Half the natural width of both runs together gives one common scale of 0.5: 48 becomes 24
    // and 16.8 becomes 8.4. Scaling each run by itself would lose their proportion.
    const FittedLine line = TextFitting::fitLine({{QStringLiteral("365"), number}, {QStringLiteral(" 天"), unit}},
                                                 natural / 2, {.minimumScale = 0.25, .allowsTightening = true});
    ASSERT_EQ(line.runs.size(), 2u);
    EXPECT_NEAR(line.scale, 0.5, 1e-9);
    EXPECT_EQ(line.runs[0].x, 0);
    // The second run starts where the first ends, with no gap; the space before the unit is part
    // of its text.
    EXPECT_NEAR(line.runs[1].x, line.runs[0].width, 1e-9);
    EXPECT_NEAR(line.runs[0].style.pixelSize, 24, 1e-9);
    EXPECT_NEAR(line.runs[1].style.pixelSize, 8.4, 1e-9);
    // The line box is the larger run's.
    EXPECT_NEAR(line.ascent, number.ascent() / 2, 1e-9);
    EXPECT_NEAR(line.descent, number.descent() / 2, 1e-9);

    // Cut at the end: the number keeps what room there is and the unit is dropped.
    const FittedLine cut = TextFitting::fitLine({{QStringLiteral("123456"), number}, {QStringLiteral(" 天"), unit}},
                                                TextFitting::width(QStringLiteral("123"), number), {});
    // Default limits allow no shrinking. The ellipsis has to fit into the width of three digits as
    // well, so no room is left for the unit.
    ASSERT_EQ(cut.runs.size(), 1u);
    EXPECT_TRUE(cut.truncated);
    EXPECT_TRUE(cut.runs[0].text.endsWith(ellipsis));
}

TEST(TextFittingTests, ALineAlsoShrinksToAHeightButNotBelowItsLeastScale) {
    const TextStyle style = WidgetCardTypography::text(20);
    // A width of 1000 is no constraint, so the height decides: 12 / 24 = 0.5.
    const FittedLine line = TextFitting::fitLine({{QStringLiteral("12"), style}}, 1000,
                                                 {.minimumScale = 0.25, .maximumHeight = 12});
    EXPECT_NEAR(line.scale, 0.5, 1e-9);
    EXPECT_NEAR(line.height(), 12, 1e-9);
    // A negative height, as when a layout has no room left, must not give a zero or negative
    // scale; the least scale holds even though the line is then too tall.
    const FittedLine floor = TextFitting::fitLine({{QStringLiteral("12"), style}}, 1000,
                                                  {.minimumScale = 0.25, .maximumHeight = -3});
    EXPECT_EQ(floor.scale, 0.25);
}

TEST(TextFittingTests, AParagraphWrapsAfterItsFirstLineIndent) {
    const TextStyle style = WidgetCardTypography::text(14, QFont::Medium);
    const QString text = QStringLiteral("一二三四五六七八九十");
    const qreal perCharacter = TextFitting::width(QStringLiteral("一"), style);

    // Six characters fit in a line, with half a pixel to spare for rounding. The indent takes two
    // of them from the first line, so ten characters split into 4 and 6 and fill both lines.
    const FittedParagraph paragraph = TextFitting::fitParagraph(text, style, perCharacter * 6 + 0.5,
                                                                {.maximumLines = 2, .firstLineIndent = perCharacter * 2});
    ASSERT_EQ(paragraph.lines.size(), 2u);
    EXPECT_FALSE(paragraph.truncated);
    EXPECT_EQ(paragraph.scale, 1);
    EXPECT_NEAR(paragraph.lines[0].x, perCharacter * 2, 1e-9);
    EXPECT_EQ(paragraph.lines[0].text, QStringLiteral("一二三四"));
    EXPECT_EQ(paragraph.lines[1].x, 0);
    EXPECT_EQ(paragraph.lines[1].text, QStringLiteral("五六七八九十"));
    // Baselines count from the top of the paragraph: the first lies one ascent down, the next a
    // full line height below it.
    EXPECT_NEAR(paragraph.lines[0].baseline, style.ascent(), 1e-9);
    EXPECT_NEAR(paragraph.lines[1].baseline, style.ascent() + style.lineHeight(), 1e-9);
    EXPECT_NEAR(paragraph.height, 2 * style.lineHeight(), 1e-9);
}

TEST(TextFittingTests, AParagraphShrinksToItsLeastScaleThenCutsItsLastLine) {
    const TextStyle style = WidgetCardTypography::text(14, QFont::Medium);
    const qreal perCharacter = TextFitting::width(QStringLiteral("一"), style);
    // Five characters a line at full size.
    const qreal width = perCharacter * 5.9;
    // Shared by the three paragraphs below, so they differ only in the length of their text.
    const TextFitting::ParagraphLimits limits{.maximumLines = 2, .minimumScale = 0.85, .reservesAllLines = true};

    // Eleven characters fit in two lines of six, a little smaller.
    const FittedParagraph shrunk = TextFitting::fitParagraph(QStringLiteral("一二三四五六七八九十一"), style, width, limits);
    EXPECT_FALSE(shrunk.truncated);
    EXPECT_LT(shrunk.scale, 1);
    // Six characters a line need a scale of at most 5.9 / 6, about 0.983. The result may fall
    // 0.002 short of that but not exceed it, or the sixth character would no longer fit.
    EXPECT_GT(shrunk.scale, 5.9 / 6 - 0.002);
    EXPECT_LE(shrunk.scale, 5.9 / 6);
    ASSERT_EQ(shrunk.lines.size(), 2u);
    EXPECT_EQ(shrunk.lines[0].text + shrunk.lines[1].text, QStringLiteral("一二三四五六七八九十一"));
    EXPECT_NEAR(shrunk.style.pixelSize, 14 * shrunk.scale, 1e-9);

    // Thirteen would need seven a line, below the least scale: the second line is cut.
    const FittedParagraph cut = TextFitting::fitParagraph(QStringLiteral("一二三四五六七八九十一二三"), style, width, limits);
    EXPECT_TRUE(cut.truncated);
    // Seven a line would need 5.9 / 7, about 0.843, just under the least scale of 0.85.
    EXPECT_EQ(cut.scale, 0.85);
    ASSERT_EQ(cut.lines.size(), 2u);
    EXPECT_TRUE(cut.lines[1].text.endsWith(ellipsis));
    EXPECT_LE(cut.lines[1].width, width + 0.01);
    // The room of two lines at full size stays reserved.
    EXPECT_NEAR(cut.height, 2 * style.lineHeight(), 1e-9);

    // One line still takes the height of two, so what stands below the text does not move with its
    // length.
    const FittedParagraph one = TextFitting::fitParagraph(QStringLiteral("一二"), style, width, limits);
    EXPECT_EQ(one.lines.size(), 1u);
    EXPECT_NEAR(one.height, 2 * style.lineHeight(), 1e-9);
}

TEST(TextFittingTests, AParagraphWithoutALineLimitIsNeverCut) {
    const TextStyle style = WidgetCardTypography::text(12);
    const QString text = QStringLiteral("打开Kelvo，记下第一个期待。打开Kelvo，记下第一个期待。");
    // Default limits set no number of lines and allow no shrinking, so the paragraph can only grow
    // downwards.
    const FittedParagraph paragraph = TextFitting::fitParagraph(text, style, 60, {});
    EXPECT_FALSE(paragraph.truncated);
    EXPECT_GT(paragraph.lines.size(), 3u);
    QString joined;
    for (const FittedParagraphLine& line : paragraph.lines) {
        joined += line.text;
        EXPECT_LE(line.width, 60.01);
    }
    // Joining the lines gives back the whole text: breaking a line drops or adds no character.
    EXPECT_EQ(joined, text);
    EXPECT_NEAR(paragraph.height, static_cast<qreal>(paragraph.lines.size()) * style.lineHeight(), 1e-9);
}

}  // namespace
}  // namespace kelvo
