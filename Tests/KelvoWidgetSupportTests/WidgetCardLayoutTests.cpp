/*
 * Checks the geometry, text, colours and links of day and agenda cards without painting them. The
 * layout helpers build a card, ask its body for a display list at an offered size, and the tests
 * then pick items out of that list by type or by text. Expected positions are mostly taken
 * relative to other items in the same list, so that they do not depend on the exact measurements
 * of a font. Where a test offers its own size instead of the host's, it does so to reach a limit
 * in the sizing rules.
 */
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardTypography.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"
#include "WidgetCardFixtures.hpp"

namespace kelvo {
namespace {

using namespace cardFixtures;
using List = WidgetCardDisplayList;

// Titles put this character before the name. The name's text item starts right at the icon's edge,
// so the space is what keeps the two apart, and a search for a title has to include it.
const QString noBreakSpace(QChar(0x00A0));

// Takes the offered size separately from the card's size class, so a test can give a small card an
// unusual height and watch how the layout responds.
List layout(WidgetCardKind kind, WidgetCardSize size, std::vector<WidgetDay> rows, const QSizeF& offered,
            CardOptions options = {}) {
    return card(kind, size, std::move(rows), std::move(options)).body(offered);
}

// Offers the size from cardSize, for tests that are not about fitting.
List layout(WidgetCardKind kind, WidgetCardSize size, std::vector<WidgetDay> rows, CardOptions options = {}) {
    return layout(kind, size, std::move(rows), cardSize(size), std::move(options));
}

// Compares whole strings, not parts of them: 日子1 without its leading no-break space is not found
// in a title.
bool contains(const std::vector<QString>& texts, const QString& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(WidgetCardLayoutTests, AMessageWinsOverAnyRows) {
    const std::string message = "这个日子已移除或移入回收站。";
    for (const WidgetCardKind kind : {WidgetCardKind::day, WidgetCardKind::agenda}) {
        const List list = layout(kind, WidgetCardSize::medium, days(3), {.message = message});
        // The whole sequence is compared, so a row's name or countdown slipping in beside the
        // message would fail here even though three rows were supplied.
        EXPECT_EQ(texts(list), (std::vector<QString>{QStringLiteral("Kelvo"), QString::fromStdString(message)}));
        EXPECT_TRUE(list.all<List::Link>().empty());
    }
}

TEST(WidgetCardLayoutTests, EmptyCardsReadTheirTwoLinesUnderTheSymbolAndTheProductLine) {
    const struct {
        WidgetCardKind kind;
        const char* first;
        const char* second;
    } cases[] = {
        {WidgetCardKind::day, "还没有记录日子", "打开Kelvo，记下第一个期待。"},
        {WidgetCardKind::agenda, "暂时没有将至的日子", "打开Kelvo，看看留下的纪念。"},
    };
    for (const auto& example : cases) {
        const List list = layout(example.kind, WidgetCardSize::medium, {});
        // An assertion rather than an expectation, because the lines below index up to items[2].
        // The symbol is a glyph item and does not appear among the texts.
        ASSERT_EQ(texts(list), (std::vector<QString>{QStringLiteral("Kelvo"), QString::fromUtf8(example.first),
                                                     QString::fromUtf8(example.second)}));
        const auto items = list.all<List::Text>();
        EXPECT_LT(items[1].origin.y(), items[2].origin.y());
        EXPECT_EQ(items[1].origin.x(), items[2].origin.x());

        EXPECT_EQ(items[0].style.pixelSize, 16);
        EXPECT_EQ(items[0].style.weight, QFont::Medium);
        EXPECT_EQ(items[0].color, primary);
        EXPECT_EQ(items[1].style.pixelSize, 12);
        EXPECT_EQ(items[1].color, secondary);

        const auto glyphs = list.all<List::Glyph>();
        ASSERT_EQ(glyphs.size(), 1u);
        EXPECT_EQ(glyphs[0].source, List::Glyph::Source::symbol);
        EXPECT_EQ(glyphs[0].name, QStringLiteral("calendar.badge.clock"));
        EXPECT_EQ(glyphs[0].color, accent);
        // The block is centred vertically: as much room above the symbol as below the text.
        EXPECT_NEAR(glyphs[0].rect.top(), cardSize(WidgetCardSize::medium).height() - items[2].bounds().bottom(), 1e-9);
    }

    // The small card wraps the text but never cuts it.
    const List small = layout(WidgetCardKind::day, WidgetCardSize::small, {});
    // Where the lines break depends on the font, so the pieces are joined before comparing. The
    // text has no spaces at which a break could drop a character, and a cut line would leave the
    // joined string different.
    QString joined;
    for (const List::Text& text : small.all<List::Text>()) joined += text.text;
    EXPECT_EQ(joined, QStringLiteral("Kelvo还没有记录日子打开Kelvo，记下第一个期待。"));
}

TEST(WidgetCardLayoutTests, ADayCardShowsOnlyItsFirstRow) {
    for (const WidgetCardSize size : {WidgetCardSize::small, WidgetCardSize::medium, WidgetCardSize::large}) {
        const std::vector<QString> shown = texts(layout(WidgetCardKind::day, size, days(3)));
        // Rows are numbered from 1, so this is the first one; the next line makes sure no text
        // mentions the other two.
        EXPECT_TRUE(contains(shown, noBreakSpace + QStringLiteral("日子1")));
        for (const QString& text : shown) EXPECT_FALSE(text.contains(QStringLiteral("日子2")) || text.contains(QStringLiteral("日子3")));
        // The small card leaves out the product line when it has a row to show, although its empty
        // form has one.
        EXPECT_EQ(contains(shown, QStringLiteral("Kelvo")), size != WidgetCardSize::small);
    }
}

// The expected sides follow from a fixed amount taken off the height and then a clamp. On the
// small card 120 - 58 = 62, while 100 - 58 = 42 is raised to 44 and 160 - 58 = 102 is held at 74.
// On the large card 300 - 124 = 176, 400 - 124 = 276 is held at 208, and 150 - 124 = 26 is raised
// to 44. The medium ring is 108 at both heights.
TEST(WidgetCardLayoutTests, TheRingsSideIsWhatTheHeightLeavesWithinItsBounds) {
    const struct {
        WidgetCardSize size;
        qreal height;
        qreal side;
    } cases[] = {
        {WidgetCardSize::small, 160, 74}, {WidgetCardSize::small, 100, 44}, {WidgetCardSize::small, 120, 62},
        {WidgetCardSize::large, 300, 176}, {WidgetCardSize::large, 400, 208}, {WidgetCardSize::large, 150, 44},
        {WidgetCardSize::medium, 138, 108}, {WidgetCardSize::medium, 300, 108},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.height);
        const QSizeF offered(200, example.height);
        const List list = layout(WidgetCardKind::day, example.size, {day(1, DisplayStyle::ring)}, offered);
        const auto arcs = list.all<List::Arc>();
        // One arc for the track and one for the progress, in that order. The indexing below needs
        // both.
        ASSERT_EQ(arcs.size(), 2u);
        // The side is the diameter at the arc's radius, not at the outer edge of its stroke.
        EXPECT_DOUBLE_EQ(2 * arcs[0].radius, example.side);
        EXPECT_EQ(arcs[1].radius, arcs[0].radius);
        EXPECT_EQ(arcs[1].centre, arcs[0].centre);
        // Centred in the card's width, or in the medium card's right part.
        const qreal centreX = example.size == WidgetCardSize::medium ? 200 - 0.24 * 200 : 100;
        // With 200 offered, the medium card's centre is 200 - 48 = 152 and the others' is 100.
        EXPECT_NEAR(arcs[0].centre.x(), centreX, 1e-9);
    }
}

// The stroke and the label font step up together somewhere above a side of 100 and no later than
// 108: 224 - 124 = 100 still gives 5 and 9, while 232 - 124 = 108 gives 8 and 11. The value font
// depends on the card's size as well, since a side of 108 gives 32 on the medium card but starts
// from 60 on the large one.
TEST(WidgetCardLayoutTests, TheRingsStrokeAndFontsFollowItsSide) {
    const struct {
        WidgetCardSize size;
        qreal height;
        qreal lineWidth;
        qreal labelFont;
        // Empty where the value has to shrink to fit. The resulting size then depends on font
        // measurements, so the test asks only that it is below 60.
        std::optional<qreal> valueFont;
    } cases[] = {
        {WidgetCardSize::large, 400, 8, 11, 60},          // side 208
        {WidgetCardSize::large, 300, 8, 11, 60},          // side 176
        {WidgetCardSize::large, 232, 8, 11, std::nullopt},  // side 108: 60, shrunk to stay inside
        {WidgetCardSize::large, 224, 5, 9, std::nullopt},   // side exactly 100
        {WidgetCardSize::medium, 138, 8, 11, 32},         // side 108
        {WidgetCardSize::small, 160, 5, 9, 22},           // side 74
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.height);
        const QSizeF offered(332, example.height);
        const List list =
            layout(WidgetCardKind::day, example.size, {day(1, DisplayStyle::ring, comingIn(12), 0.3)}, offered);
        const auto arcs = list.all<List::Arc>();
        ASSERT_EQ(arcs.size(), 2u);
        EXPECT_EQ(arcs[0].lineWidth, example.lineWidth);
        EXPECT_EQ(arcs[1].lineWidth, example.lineWidth);
        // The track is a full circle, so its flat cap has no visible end, while the progress arc
        // has two ends to round off.
        EXPECT_EQ(arcs[0].fraction, 1);
        EXPECT_EQ(arcs[0].cap, Qt::FlatCap);
        // The tolerance is there because a QColor keeps its alpha as an integer, which cannot hold
        // 0.15 exactly.
        EXPECT_NEAR(arcs[0].color.alphaF(), 0.15, 1e-4);
        EXPECT_EQ(arcs[1].fraction, 0.3);
        EXPECT_EQ(arcs[1].cap, Qt::RoundCap);
        EXPECT_EQ(arcs[1].color, accent);

        EXPECT_EQ(findText(list, QStringLiteral("还有"))->style.pixelSize, example.labelFont);
        EXPECT_EQ(findText(list, QStringLiteral("30%"))->style.pixelSize, 10);
        const auto number = findText(list, QStringLiteral("12"));
        ASSERT_TRUE(number.has_value());
        if (example.valueFont) {
            EXPECT_EQ(number->style.pixelSize, *example.valueFont);
        } else {
            EXPECT_LT(number->style.pixelSize, 60);
        }
        // Label, value and percentage stay inside the ring, 9 from its bounds.
        const QRectF inner(arcs[0].centre.x() - arcs[0].radius + 9, arcs[0].centre.y() - arcs[0].radius + 9,
                           2 * arcs[0].radius - 18, 2 * arcs[0].radius - 18);
        // Only the top and bottom edges are compared. For a side of 208 the three texts have 208 -
        // 18 = 190 of height to share.
        for (const QString& text : {QStringLiteral("还有"), QStringLiteral("12"), QStringLiteral("30%")}) {
            const QRectF bounds = findText(list, text)->bounds();
            EXPECT_GE(bounds.top(), inner.top() - 1e-9) << text.toStdString();
            EXPECT_LE(bounds.bottom(), inner.bottom() + 1e-9) << text.toStdString();
        }
    }
}

// The case 0.125 gives exactly 12.5, which must become 13; rounding halves to even would give 12.
// At the upper end 0.994 gives 99.4 and stays at 99%, while 0.995 gives 99.5 and already reads
// 100%. A missing progress reads the same as 0.
TEST(WidgetCardLayoutTests, PercentagesRoundHalvesAwayFromZero) {
    const struct {
        std::optional<double> progress;
        const char* text;
    } cases[] = {
        {std::nullopt, "0%"}, {0.0, "0%"}, {0.004, "0%"}, {0.125, "13%"}, {0.994, "99%"}, {0.995, "100%"}, {1.0, "100%"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.text);
        for (const DisplayStyle style : {DisplayStyle::ring, DisplayStyle::percent}) {
            const List single = layout(WidgetCardKind::day, WidgetCardSize::large,
                                       {day(1, style, comingIn(12), example.progress)});
            EXPECT_TRUE(contains(texts(single), QString::fromUtf8(example.text)));
        }
        // The percent style is used here because an agenda row shows its percentage as the
        // headline only in that style; the others show the countdown there.
        const List agenda = layout(WidgetCardKind::agenda, WidgetCardSize::medium,
                                   {day(1, DisplayStyle::percent, comingIn(12), example.progress)});
        EXPECT_TRUE(contains(texts(agenda), QString::fromUtf8(example.text)));

        // An absent progress draws an empty ring.
        const List ring = layout(WidgetCardKind::day, WidgetCardSize::small,
                                 {day(1, DisplayStyle::ring, comingIn(12), example.progress)});
        // The arc keeps the unrounded progress, so 0.004 is drawn as 0.004 although its text reads
        // 0%. The second arc is present even without progress, unlike the filled part of a bar,
        // which is left out.
        EXPECT_EQ(ring.all<List::Arc>().at(1).fraction, example.progress.value_or(0));
    }
}

// Today is told apart from a coming day although both results have their first field false; what
// differs is the number, which is 0.
TEST(WidgetCardLayoutTests, TheLabelAboveTheCountdownSaysTodayComingOrPast) {
    const struct {
        CountdownResult result;
        QString label;
    } cases[] = {
        {today(), QStringLiteral("就是今天")},
        {comingIn(12), QStringLiteral("还有")},
        {passedFor(12), QString::fromUtf8(WidgetCardView::pastLabel.data(), WidgetCardView::pastLabel.size())},
    };
    for (const auto& example : cases) {
        // The label must not depend on the style or the size, so the three results are tried in
        // all twelve combinations of the two.
        for (const DisplayStyle style : {DisplayStyle::text, DisplayStyle::bar, DisplayStyle::ring, DisplayStyle::percent}) {
            for (const WidgetCardSize size : {WidgetCardSize::small, WidgetCardSize::medium, WidgetCardSize::large}) {
                SCOPED_TRACE(example.label.toStdString() + " " + std::string(style.rawValue()));
                const List list = layout(WidgetCardKind::day, size, {day(1, style, example.result, 0.5)});
                const auto label = findText(list, example.label);
                ASSERT_TRUE(label.has_value());
                EXPECT_EQ(label->color, secondary);
            }
        }
    }
    // The past case takes its expected text from the constant itself, so the loop alone would not
    // insist that the constant holds any text.
    EXPECT_FALSE(WidgetCardView::pastLabel.empty());
}

// The unit font is 0.35 of the number font up to a limit of 28: 40 gives 14 and 48 gives 16.8, but
// 112 would give 39.2 and is held at 28. A result whose text has several parts is split after its
// first number, and the inner spaces of the rest are dropped, so "3 个月 12 天" becomes "3" and "
// 个月12天". Today replaces the 0 and its unit with one word.
TEST(WidgetCardLayoutTests, TheValueIsTheNumberAndASmallerUnitOnOneBaseline) {
    const struct {
        WidgetCardSize size;
        CountdownResult result;
        QString number;
        // Empty when the value is a single run of text, in which case unitFont is not read.
        std::optional<QString> unit;
        qreal numberFont;
        qreal unitFont;
    } cases[] = {
        {WidgetCardSize::small, comingIn(12), QStringLiteral("12"), QStringLiteral(" 天"), 40, 14},
        {WidgetCardSize::medium, comingIn(12), QStringLiteral("12"), QStringLiteral(" 天"), 48, 16.8},
        {WidgetCardSize::large, comingIn(12), QStringLiteral("12"), QStringLiteral(" 天"), 112, 28},
        {WidgetCardSize::large, {false, "3 个月 12 天", "", 104}, QStringLiteral("3"), QStringLiteral(" 个月12天"), 112, 28},
        {WidgetCardSize::medium, {false, "12", "", 12}, QStringLiteral("12"), std::nullopt, 48, 0},
        {WidgetCardSize::medium, today(), QStringLiteral("今天"), std::nullopt, 48, 0},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.number.toStdString());
        const List list = layout(WidgetCardKind::day, example.size, {day(1, DisplayStyle::text, example.result)});
        const auto number = findText(list, example.number);
        ASSERT_TRUE(number.has_value());
        EXPECT_NEAR(number->style.pixelSize, example.numberFont, 1e-9);
        EXPECT_EQ(number->style.weight, QFont::Medium);
        EXPECT_EQ(number->style.family, QString::fromLatin1(WidgetCardTypography::digitFamily));
        EXPECT_EQ(number->color, accent);

        const auto all = list.all<List::Text>();
        // Points at the item after the number, where the unit is expected. Adding 1 is valid
        // because the assertion above has already found the number in this list.
        const auto after = std::find_if(all.begin(), all.end(), [&](const List::Text& text) { return text.text == example.number; }) + 1;
        if (!example.unit) {
            // Only the date label follows; nothing sits on the number's baseline.
            for (auto text = after; text != all.end(); ++text) EXPECT_NE(text->origin.y(), number->origin.y());
            continue;
        }
        ASSERT_NE(after, all.end());
        EXPECT_EQ(after->text, *example.unit);
        EXPECT_NEAR(after->style.pixelSize, example.unitFont, 1e-9);
        EXPECT_EQ(after->style.weight, QFont::Normal);
        EXPECT_EQ(after->origin.y(), number->origin.y());
        // The unit begins exactly where the number's width ends. The visible gap comes from the
        // space at the start of the unit's own text.
        EXPECT_NEAR(after->origin.x(), number->origin.x() + number->width, 1e-9);
        EXPECT_EQ(after->color, accent);
    }
}

// A day card's bar is 5 high with a track at 15%, an agenda row's is 3 high with a track at 12%.
// The filled part is a share of the full width: 138 × 0.25 = 34.5 and 332 × 0.5 = 166.
TEST(WidgetCardLayoutTests, BarsSpanTheWidthWithThePassedPartFilled) {
    const List single = layout(WidgetCardKind::day, WidgetCardSize::small, {day(1, DisplayStyle::bar, comingIn(3), 0.25)});
    auto capsules = single.all<List::Capsule>();
    ASSERT_EQ(capsules.size(), 2u);
    EXPECT_EQ(capsules[0].rect.width(), 138);
    EXPECT_EQ(capsules[0].rect.height(), 5);
    EXPECT_NEAR(capsules[0].color.alphaF(), 0.15, 1e-4);
    // Both capsules share a corner, and the filled one comes second in the list, so it covers the
    // start of the track.
    EXPECT_EQ(capsules[1].rect.topLeft(), capsules[0].rect.topLeft());
    EXPECT_EQ(capsules[1].rect.width(), 138 * 0.25);
    EXPECT_EQ(capsules[1].color, accent);

    const List agenda = layout(WidgetCardKind::agenda, WidgetCardSize::medium, {day(1, DisplayStyle::bar, comingIn(3), 0.5)});
    capsules = agenda.all<List::Capsule>();
    ASSERT_EQ(capsules.size(), 2u);
    EXPECT_EQ(capsules[0].rect.width(), 332);
    EXPECT_EQ(capsules[0].rect.height(), 3);
    EXPECT_NEAR(capsules[0].color.alphaF(), 0.12, 1e-4);
    EXPECT_EQ(capsules[1].rect.width(), 166);
    // The bar is part of the row and its link.
    EXPECT_NEAR(agenda.all<List::Link>().at(0).rect.bottom(), capsules[0].rect.bottom(), 1e-9);

    // Without progress only the track is drawn.
    const List empty = layout(WidgetCardKind::day, WidgetCardSize::medium, {day(1, DisplayStyle::bar)});
    // With no progress the filled capsule is absent altogether, not present with a width of 0.
    EXPECT_EQ(empty.all<List::Capsule>().size(), 1u);
}

TEST(WidgetCardLayoutTests, TheAgendaShowsThreeRowsOrSixOnTheLargeSizeWithTheBrandOnlyThere) {
    for (const WidgetCardSize size : {WidgetCardSize::small, WidgetCardSize::medium, WidgetCardSize::large}) {
        // Ten rows are more than even the large card takes, so the counts below come from the
        // card's limit and not from the input.
        const List list = layout(WidgetCardKind::agenda, size, days(10));
        const auto links = list.all<List::Link>();
        const std::size_t expected = size == WidgetCardSize::large ? 6 : 3;
        ASSERT_EQ(links.size(), expected);
        for (std::size_t index = 0; index < links.size(); ++index) {
            // Links keep the order of the rows, and row numbers start at 1, so index 0 must link
            // to numberedID(1).
            EXPECT_EQ(links[index].url.toStdString(),
                      "kelvo://event/" + numberedID(static_cast<int>(index) + 1).uuidString());
            if (index > 0) {
                // Strictly below the row before it, so neighbouring links never share a point.
                EXPECT_GT(links[index].rect.top(), links[index - 1].rect.bottom());
            }
        }
        const std::vector<QString> shown = texts(list);
        // The heading is required on the medium and large cards; for the small one the second half
        // of the condition is true and nothing is demanded.
        EXPECT_TRUE(contains(shown, QStringLiteral("值得期待的日子")) || size == WidgetCardSize::small);
        EXPECT_EQ(contains(shown, QStringLiteral("Kelvo")), size == WidgetCardSize::large);
        EXPECT_EQ(contains(shown, QStringLiteral("2025年3月8日")), size == WidgetCardSize::large);
    }
}

// The second row is checked, so a card that linked each row to the first day would fail. The link
// has to match what WidgetDeepLink builds for the same preview setting, and it covers the card's
// full width of 332.
TEST(WidgetCardLayoutTests, AgendaRowsLinkToTheirDayInTheCardsScheme) {
    for (const bool preview : {false, true}) {
        const List list = layout(WidgetCardKind::agenda, WidgetCardSize::medium, days(2), {.preview = preview});
        const auto links = list.all<List::Link>();
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[1].url.toStdString(), WidgetDeepLink::url(numberedID(2), preview));
        EXPECT_EQ(links[1].rect.left(), 0);
        EXPECT_EQ(links[1].rect.width(), 332);
    }
}

// In the percent style the headline is taken by the percentage, so the countdown moves into a
// sentence below it. That sentence already says whether the day has passed, and the separate mark
// is left out. In the other styles the headline "12天" reads the same for a past and a coming day,
// and the mark is what tells them apart.
TEST(WidgetCardLayoutTests, OnlyPastRowsOutsideThePercentStyleAreMarkedPassed) {
    const struct {
        DisplayStyle style;
        CountdownResult result;
        bool marked;
        QString headline;
        std::optional<QString> sentence;
    } cases[] = {
        {DisplayStyle::text, passedFor(12), true, QStringLiteral("12天"), std::nullopt},
        {DisplayStyle::bar, passedFor(12), true, QStringLiteral("12天"), std::nullopt},
        {DisplayStyle::ring, passedFor(12), true, QStringLiteral("12天"), std::nullopt},
        {DisplayStyle::percent, passedFor(12), false, QStringLiteral("40%"), QStringLiteral("已经过去了 12 天")},
        {DisplayStyle::text, comingIn(12), false, QStringLiteral("12天"), std::nullopt},
        {DisplayStyle::percent, comingIn(12), false, QStringLiteral("40%"), QStringLiteral("还有 12 天")},
        {DisplayStyle::text, today(), false, QStringLiteral("今天"), std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(std::string(example.style.rawValue()) + " " + example.result.sentence());
        const List list = layout(WidgetCardKind::agenda, WidgetCardSize::medium, {day(1, example.style, example.result, 0.4)});
        const std::vector<QString> shown = texts(list);
        // Checked in both directions: the mark has to be missing from the rows that do not need
        // it.
        EXPECT_EQ(contains(shown, QStringLiteral("已过")), example.marked);
        const auto headline = findText(list, example.headline);
        ASSERT_TRUE(headline.has_value());
        EXPECT_EQ(headline->style.pixelSize, 20);
        EXPECT_EQ(headline->color, accent);
        if (example.sentence) {
            const auto sentence = findText(list, *example.sentence);
            ASSERT_TRUE(sentence.has_value());
            EXPECT_EQ(sentence->style.pixelSize, 9);
            EXPECT_EQ(sentence->color, secondary);
            // Right-aligned under the percentage.
            EXPECT_NEAR(sentence->bounds().right(), headline->bounds().right(), 1e-9);
        }
    }
}

// The fixture's moment is 08:00 on 15 December in Shanghai, which is UTC+8, and 19:00 on the day
// before in New York, which is UTC-5 in winter. The label must therefore use the zone given to the
// card and not the machine's own.
TEST(WidgetCardLayoutTests, TheMonthDayLabelReadsTheCardsDateInItsZone) {
    const List shanghai = layout(WidgetCardKind::agenda, WidgetCardSize::large, days(1));
    const auto label = findText(shanghai, QStringLiteral("12月15日"));
    ASSERT_TRUE(label.has_value());
    EXPECT_EQ(label->style.pixelSize, 10);
    EXPECT_EQ(label->color, secondary);
    EXPECT_NEAR(label->bounds().right(), 332, 1e-9);

    // The same moment is still 14 December in New York.
    const List newYork = layout(WidgetCardKind::agenda, WidgetCardSize::large, days(1),
                                {.timeZone = *TimeZone::named("America/New_York")});
    EXPECT_TRUE(contains(texts(newYork), QStringLiteral("12月14日")));
}

// The spacing steps down from 8 to 6 to 2 and takes the first value that fits. Half a unit less
// than heightAt(8) gives 6. Half a unit less than heightAt(6) gives 2 directly, although 4 would
// still fit, so there is no step between them.
TEST(WidgetCardLayoutTests, TheAgendaNarrowsItsSpacingUntilItFits) {
    // Header and three rows: three gaps.
    const List roomy = layout(WidgetCardKind::agenda, WidgetCardSize::medium, days(3), QSizeF(332, 1000));
    // Measured at a height with plenty of room, so the heights computed below follow the real row
    // height whatever font is in use.
    const qreal rowHeight = roomy.all<List::Link>().at(0).rect.height();
    const auto heightAt = [&](qreal spacing) {
        return WidgetCardTypography::symbolSide(13) + 3 * rowHeight + 3 * spacing;
    };
    const auto spacingAt = [&](qreal height) {
        const auto links = layout(WidgetCardKind::agenda, WidgetCardSize::medium, days(3), QSizeF(332, height))
                               .all<List::Link>();
        return links.at(1).rect.top() - links.at(0).rect.bottom();
    };
    EXPECT_NEAR(spacingAt(1000), 8, 1e-9);
    EXPECT_NEAR(spacingAt(heightAt(8)), 8, 1e-9);
    EXPECT_NEAR(spacingAt(heightAt(8) - 0.5), 6, 1e-9);
    EXPECT_NEAR(spacingAt(heightAt(6) - 0.5), 2, 1e-9);
    // A height of 20 is too small for the rows at any spacing; the last step still holds, and the
    // gap does not fall below 2.
    EXPECT_NEAR(spacingAt(20), 2, 1e-9);

    const List large = layout(WidgetCardKind::agenda, WidgetCardSize::large, days(6), QSizeF(332, 1000));
    const auto links = large.all<List::Link>();
    // The large card starts from a wider gap of 10 when it has room.
    EXPECT_NEAR(links.at(1).rect.top() - links.at(0).rect.bottom(), 10, 1e-9);
}

TEST(WidgetCardLayoutTests, TheTitleCarriesTheGlyphTrimmedToItsInkBesideTheName) {
    WidgetDay row = day(1);
    const List list = layout(WidgetCardKind::day, WidgetCardSize::small, {row});
    const auto images = list.all<List::Image>();
    ASSERT_EQ(images.size(), 1u);
    const List::Image& icon = images[0];
    EXPECT_EQ(icon.image.size(), QSize(96, 96));
    EXPECT_TRUE(QRectF(0, 0, 96, 96).contains(icon.source));
    // Trimming has to remove at least a tenth of the 96 × 96 area; a source left at the full image
    // would fail.
    EXPECT_LT(icon.source.width() * icon.source.height(), 96 * 96 * 0.9);
    EXPECT_DOUBLE_EQ(icon.target.height(), 14);
    // The height is fixed by the font, and the width follows from the trimmed source, so the glyph
    // is not stretched.
    EXPECT_NEAR(icon.target.width() / icon.target.height(), icon.source.width() / icon.source.height(), 1e-9);

    const auto name = findText(list, noBreakSpace + QStringLiteral("日子1"));
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->style.pixelSize, 14);
    EXPECT_EQ(name->style.weight, QFont::Medium);
    EXPECT_EQ(name->color, primary);
    EXPECT_NEAR(name->origin.x(), icon.target.right(), 1e-9);
    // Lowered a tenth of the font below the baseline.
    EXPECT_NEAR(icon.target.bottom(), name->origin.y() + 1.4, 1e-9);
    // Tinted with the accent.
    const QRect ink = icon.source.toRect();
    bool sawInk = false;
    for (int y = ink.top(); y <= ink.bottom() && !sawInk; ++y) {
        for (int x = ink.left(); x <= ink.right() && !sawInk; ++x) {
            const QColor pixel = icon.image.pixelColor(x, y);
            // Partly transparent pixels at the glyph's edge are passed over, and the first fully
            // opaque one decides the tint.
            if (pixel.alpha() < 255) continue;
            sawInk = true;
            EXPECT_EQ(pixel.rgb(), accent.rgb());
        }
    }
    // Without this a fully transparent image would pass, since the colour check above would never
    // run.
    EXPECT_TRUE(sawInk);

    // An unknown symbol, or icon bytes that are no image, show the calendar glyph the same way.
    const List calendar = layout(WidgetCardKind::day, WidgetCardSize::small, {[] { auto d = day(1); d.symbol = "calendar"; return d; }()});
    // Two lambdas have two different types, and the list needs a single one, so both are wrapped
    // in std::function.
    for (const auto& change : {std::function<void(WidgetDay&)>([](WidgetDay& d) { d.symbol = "no-such-icon"; }),
                               std::function<void(WidgetDay&)>([](WidgetDay& d) { d.symbol = "calendar"; d.iconData = "not an image"; })}) {
        WidgetDay changed = day(1);
        change(changed);
        const auto shown = layout(WidgetCardKind::day, WidgetCardSize::small, {changed}).all<List::Image>();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].source, calendar.all<List::Image>().at(0).source);
        EXPECT_EQ(shown[0].target, calendar.all<List::Image>().at(0).target);
        // Icon bytes that cannot be read must not leave behind the rounded clip that a real custom
        // icon gets.
        EXPECT_TRUE(layout(WidgetCardKind::day, WidgetCardSize::small, {changed}).all<List::Clip>().empty());
    }
}

// The stripes are 120 × 80, so the largest centred square has a side of 80 and starts at (120 -
// 80) / 2 = 20. The title's corner radius is 0.2 × 23 = 4.6, while the agenda tile uses 6.5, a
// quarter of its side.
TEST(WidgetCardLayoutTests, ACustomIconShowsItsCentredSquareWithRoundedCorners) {
    WidgetDay row = day(1);
    row.iconData = png(stripes());

    const List title = layout(WidgetCardKind::day, WidgetCardSize::large, {row});
    const auto clips = title.all<List::Clip>();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].rect.size(), QSizeF(23, 23));
    EXPECT_NEAR(clips[0].radius, 0.2 * 23, 1e-9);
    const auto images = title.all<List::Image>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].source, QRectF(20, 0, 80, 80));
    EXPECT_EQ(images[0].target, clips[0].rect);
    // The clip has to be closed again, or the items after the icon would be cut to its tile.
    EXPECT_EQ(title.all<List::EndClip>().size(), 1u);

    const List agenda = layout(WidgetCardKind::agenda, WidgetCardSize::medium, {row, day(2)});
    const auto tiles = agenda.all<List::Clip>();
    // The row without an image gets a clipped tile too, so the tiles line up with the rows.
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].rect.size(), QSizeF(26, 26));
    EXPECT_EQ(tiles[0].radius, 6.5);
    EXPECT_EQ(agenda.all<List::Image>().at(0).source, QRectF(20, 0, 80, 80));
    EXPECT_EQ(agenda.all<List::Image>().at(0).target, tiles[0].rect);
    // The second row has no image: its glyph fills 0.64 of the tile, centred, in the accent.
    const auto glyphs = agenda.all<List::Glyph>();
    // Filtered by source because symbol glyphs can be in the same list; only one taken from an
    // icon belongs to a row.
    const auto glyph = std::find_if(glyphs.begin(), glyphs.end(),
                                    [](const List::Glyph& g) { return g.source == List::Glyph::Source::icon; });
    ASSERT_NE(glyph, glyphs.end());
    EXPECT_EQ(glyph->name, QStringLiteral("birthday"));
    EXPECT_EQ(glyph->color, accent);
    // 0.64 × 26 = 16.64, which leaves 4.68 free on either side.
    EXPECT_NEAR(glyph->rect.width(), 0.64 * 26, 1e-9);
    EXPECT_EQ(glyph->rect.center(), tiles[1].rect.center());
}

TEST(WidgetCardLayoutTests, ALongTitleShrinksThenIsCutAfterTwoLines) {
    WidgetDay row = day(1);
    row.name = "毕业旅行：去看海，一起走过长长的海岸线，再去山里看一次日出和满天的星星";
    const List list = layout(WidgetCardKind::day, WidgetCardSize::small, {row});
    std::vector<List::Text> title;
    // The title is split over lines and cut, so it cannot be found by its text. Its weight and
    // colour together pick it out.
    for (const List::Text& text : list.all<List::Text>()) {
        if (text.style.weight == QFont::Medium && text.color == primary) title.push_back(text);
    }
    ASSERT_EQ(title.size(), 2u);
    // Shrinking stops at 0.85 of the font, here 14 × 0.85 = 11.9. Only then is the rest cut, with
    // an ellipsis closing the second line.
    EXPECT_NEAR(title[0].style.pixelSize, 14 * 0.85, 1e-9);
    EXPECT_TRUE(title[1].text.endsWith(QChar(0x2026)));
    EXPECT_LE(title[1].bounds().right(), 138 + 0.01);
    // The icon shrinks with the text.
    EXPECT_NEAR(list.all<List::Image>().at(0).target.height(), 14 * 0.85, 1e-9);
}

}  // namespace
}  // namespace kelvo
