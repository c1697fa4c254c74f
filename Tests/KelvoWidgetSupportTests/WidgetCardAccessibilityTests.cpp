/*
 * Checks what a screen reader would find in a widget card. A card's body yields a flat display
 * list in which start and end items bracket the accessibility elements; readElements folds that
 * list into a tree of Element values, and reading turns a nested element into the one string its
 * parent sees. Most tests build a card from fixture days and compare this tree with the expected
 * texts, labels and rectangles. The last one paints the list with and without the brackets and
 * hidden flags and expects equal pixels.
 */
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "KelvoWidgetSupport/WidgetCard/WidgetCardPainter.hpp"
#include "KelvoWidgetSupport/WidgetCard/WidgetCardView.hpp"
#include "WidgetCardFixtures.hpp"

namespace kelvo {
namespace {

using namespace cardFixtures;
using List = WidgetCardDisplayList;
using Children = List::AccessibilityElement::Children;

// What an assistive technology finds in a card: its elements, nested as the display list brackets them.
struct Element {
    List::AccessibilityElement element;
    // What the element holds, in order: the texts and unhidden images it reads directly ("<image>" for an
    // image or glyph without a text) and, for each element inside it, that element's reading in brackets.
    std::vector<QString> content;
    // The nested elements themselves, in list order. Each also appears in content as a single
    // string, so order among plain texts is checked there and details are checked here.
    std::vector<Element> elements;
    // Links placed directly in this element; those of nested elements stay with them.
    std::vector<List::Link> links;
};

const QString image = QStringLiteral("<image>");

// The elements of `items` from `index` to the end of the enclosing element.
std::vector<Element> readElements(const std::vector<List::Item>& items, std::size_t& index, Element* parent);

QString reading(const Element& element) {
    // A label replaces everything inside, as it does for a listener. Without one the parts are
    // joined, so "a" and "b" read as "[a | b]".
    if (element.element.label) return *element.element.label;
    QString joined;
    for (const QString& part : element.content) joined += (joined.isEmpty() ? QString() : QStringLiteral(" | ")) + part;
    return QLatin1Char('[') + joined + QLatin1Char(']');
}

// Recursive descent over the flat list. The index is shared by reference: a nested call consumes
// items up to and including its own end item, and the caller goes on right after it. A null parent
// marks the outermost level.
std::vector<Element> readElements(const std::vector<List::Item>& items, std::size_t& index, Element* parent) {
    std::vector<Element> found;
    while (index < items.size()) {
        const List::Item& item = items[index++];
        if (std::holds_alternative<List::EndAccessibilityElement>(item)) {
            EXPECT_NE(parent, nullptr) << "an element closes that was never opened";
            return found;
        }
        if (const auto* opened = std::get_if<List::AccessibilityElement>(&item)) {
            Element element{*opened, {}, {}, {}};
            // The nested call fills content and links through the pointer, so it must finish
            // before the element is read into its parent and moved away.
            element.elements = readElements(items, index, &element);
            if (parent) parent->content.push_back(reading(element));
            found.push_back(std::move(element));
            continue;
        }
        EXPECT_NE(parent, nullptr) << "an item outside every element";
        // The stray item is already reported as a failure; it is skipped because no element can
        // hold it.
        if (!parent) continue;
        // An item is one alternative of a variant, so at most one of these tests matches. Hidden
        // pictures and purely drawn items match none that record them and leave no trace in the
        // reading.
        if (const auto* text = std::get_if<List::Text>(&item)) parent->content.push_back(text->text);
        if (const auto* picture = std::get_if<List::Image>(&item); picture && !picture->accessibilityHidden) {
            parent->content.push_back(image);
        }
        if (const auto* glyph = std::get_if<List::Glyph>(&item); glyph && !glyph->accessibilityHidden) {
            parent->content.push_back(image);
        }
        if (const auto* link = std::get_if<List::Link>(&item)) parent->links.push_back(*link);
    }
    // Reaching the end of the list inside an element means its end item is absent.
    EXPECT_EQ(parent, nullptr) << "an element is never closed";
    return found;
}

// The card's one outermost element.
Element root(const List& list) {
    std::size_t index = 0;
    std::vector<Element> elements = readElements(list.items, index, nullptr);
    EXPECT_EQ(elements.size(), 1u);
    // An empty element stands in when nothing was found, since front on an empty vector is
    // undefined; the caller's comparisons then fail normally.
    return elements.empty() ? Element{} : elements.front();
}

Element rootOf(WidgetCardKind kind, WidgetCardSize size, std::vector<WidgetDay> rows, CardOptions options = {}) {
    return root(card(kind, size, std::move(rows), std::move(options)).body(cardSize(size)));
}

const std::vector<WidgetCardSize> allSizes{WidgetCardSize::small, WidgetCardSize::medium, WidgetCardSize::large};

TEST(WidgetCardAccessibilityTests, ADayCardIsOneCombinedElementReadingTitleCountdownAndDate) {
    // The ring reads as one labelled sentence, while the text and bar styles leave the countdown
    // in three separate texts. The brand comes first on the medium card, last on the large one and
    // is absent on the small one.
    const struct {
        DisplayStyle style;
        WidgetCardSize size;
        std::vector<QString> content;
    } cases[] = {
        {DisplayStyle::ring, WidgetCardSize::small, {"日子1", "还有 12 天，进度 40%", "2025年3月8日"}},
        {DisplayStyle::ring, WidgetCardSize::medium,
         {image, "Kelvo", "日子1", "2025年3月8日", "还有 12 天，进度 40%"}},
        {DisplayStyle::ring, WidgetCardSize::large,
         {"日子1", "还有 12 天，进度 40%", "2025年3月8日", image, "Kelvo"}},
        {DisplayStyle::text, WidgetCardSize::small, {"日子1", "还有", "12", " 天", "2025年3月8日"}},
        {DisplayStyle::bar, WidgetCardSize::medium,
         {image, "Kelvo", "日子1", "2025年3月8日", "还有", "12", " 天"}},
        {DisplayStyle::percent, WidgetCardSize::large,
         {"日子1", "还有", "40%", "还有 12 天", "2025年3月8日", image, "Kelvo"}},
    };
    for (const auto& example : cases) {
        // The pointer difference is the index of the case in the table, which names it in a
        // failure.
        SCOPED_TRACE(&example - cases);
        // A second day is passed along to show that a day card reads just the first.
        const Element card =
            rootOf(WidgetCardKind::day, example.size, {day(1, example.style, comingIn(12), 0.4), day(2)});
        EXPECT_EQ(card.element.children, Children::combine);
        EXPECT_FALSE(card.element.label);
        EXPECT_EQ(card.element.rect, QRectF(QPointF(0, 0), cardSize(example.size)));
        EXPECT_EQ(card.content, example.content);
    }
}

TEST(WidgetCardAccessibilityTests, TheTitleReadsAsTheNameAloneEvenWhenItsTextIsCut) {
    WidgetDay row = day(1);
    row.name = "毕业旅行：去看海，一起走过长长的海岸线，再去山里看一次日出和满天的星星";
    for (const WidgetCardSize size : allSizes) {
        const Element card = rootOf(WidgetCardKind::day, size, {row});
        // Finds the title by the no-break space that starts its drawn text. The test for empty
        // content must come first, because front needs at least one entry.
        const auto title = std::find_if(card.elements.begin(), card.elements.end(), [](const Element& element) {
            return !element.content.empty() && element.content.front().startsWith(QChar(0x00A0));
        });
        ASSERT_NE(title, card.elements.end());
        // The label is the stored name, complete and without the no-break space that belongs to
        // the drawing.
        EXPECT_EQ(title->element.label, QString::fromStdString(row.name));
        // Behind the label: the icon and the name, with its no-break space, shown only in part.
        EXPECT_EQ(title->content.front().front(), QChar(0x00A0));
        EXPECT_EQ(title->content.back(), image);
        ASSERT_GE(title->content.size(), 2u);
        // The icon is the last entry, so the one before it is the last piece of the name, and it
        // ends in an ellipsis where the text was cut.
        EXPECT_TRUE(title->content[title->content.size() - 2].endsWith(QChar(0x2026)));
    }
}

TEST(WidgetCardAccessibilityTests, TheRingReadsAsTheSentenceAndItsProgress) {
    // Percentages are rounded with halves going up: 0.125 is 12.5 and reads 13%, 0.995 reads 100%,
    // 0.994 reads 99%. A day without progress reads as 0%.
    const struct {
        CountdownResult result;
        std::optional<double> progress;
        QString label;
    } cases[] = {
        {comingIn(12), std::nullopt, QStringLiteral("还有 12 天，进度 0%")},
        {comingIn(1), 0.125, QStringLiteral("还有 1 天，进度 13%")},
        {today(), 0.995, QStringLiteral("就是今天，进度 100%")},
        {passedFor(3), 0.994, QStringLiteral("已经过去了 3 天，进度 99%")},
    };
    for (const auto& example : cases) {
        for (const WidgetCardSize size : allSizes) {
            const Element card =
                rootOf(WidgetCardKind::day, size, {day(1, DisplayStyle::ring, example.result, example.progress)});
            const auto ring = std::find_if(card.elements.begin(), card.elements.end(), [&](const Element& element) {
                // An element without a label never equals the string, so unlabelled elements are
                // passed over.
                return element.element.label == example.label;
            });
            ASSERT_NE(ring, card.elements.end()) << example.label.toStdString();
            // The element spans the ring and holds its label, value and percentage.
            EXPECT_EQ(ring->element.rect.width(), ring->element.rect.height());
            // Takes what follows "进度 " in the label, such as "13%", and expects it as the last
            // text drawn inside the ring.
            EXPECT_EQ(ring->content.back(), example.label.section(QStringLiteral("进度 "), 1));
        }
    }
    // Other styles have no ring to label.
    for (const DisplayStyle style : {DisplayStyle::text, DisplayStyle::bar, DisplayStyle::percent}) {
        const Element card = rootOf(WidgetCardKind::day, WidgetCardSize::small, {day(1, style, comingIn(12), 0.4)});
        // The single nested element is the title, so the countdown of these styles has no element
        // of its own.
        ASSERT_EQ(card.elements.size(), 1u);
        EXPECT_EQ(card.elements[0].element.label, QStringLiteral("日子1"));
    }
}

TEST(WidgetCardAccessibilityTests, AnAgendaContainsItsHeaderEachRowLinkAndTheBrandAsSeparateElements) {
    std::vector<WidgetDay> rows;
    // Odd numbers lie ahead and even ones are past, and every third day uses the percent style,
    // which must not change how a row reads. The seventh day exceeds what even the large card
    // shows.
    for (int number = 1; number <= 7; ++number) {
        const DisplayStyle style = number % 3 == 0 ? DisplayStyle::percent : DisplayStyle::ring;
        rows.push_back(day(number, style, number % 2 == 0 ? passedFor(number) : comingIn(number), 0.5));
    }
    for (const WidgetCardSize size : allSizes) {
        const Element card = rootOf(WidgetCardKind::agenda, size, rows);
        EXPECT_EQ(card.element.children, Children::contain);
        EXPECT_FALSE(card.element.label);
        EXPECT_EQ(card.element.rect, QRectF(QPointF(0, 0), cardSize(size)));

        std::vector<QString> expected{image, QStringLiteral("值得期待的日子"), QStringLiteral("12月15日"),
                                      QStringLiteral("日子1，还有 1 天"), QStringLiteral("日子2，已经过去了 2 天"),
                                      QStringLiteral("日子3，还有 3 天")};
        if (size == WidgetCardSize::large) {
            for (const char* row : {"日子4，已经过去了 4 天", "日子5，还有 5 天", "日子6，已经过去了 6 天", "<image>", "Kelvo"}) {
                expected.push_back(QString::fromUtf8(row));
            }
        }
        // One expectation serves all sizes because a header that is cut becomes a nested element
        // whose label reads the same as the uncut text.
        EXPECT_EQ(card.content, expected);

        // Each row element is its link: the same rectangle, and nothing read of its tile.
        std::vector<Element> linked;
        // Rows are picked out by their links; a labelled header has none and drops out.
        std::copy_if(card.elements.begin(), card.elements.end(), std::back_inserter(linked),
                     [](const Element& element) { return !element.links.empty(); });
        ASSERT_EQ(linked.size(), size == WidgetCardSize::large ? 6u : 3u);
        for (const Element& row : linked) {
            ASSERT_EQ(row.links.size(), 1u);
            EXPECT_EQ(row.links[0].rect, row.element.rect);
            // The tile comes before the texts in a row, so an unhidden one would appear at the
            // front.
            EXPECT_NE(row.content.front(), image);
        }
    }
}

TEST(WidgetCardAccessibilityTests, ACutTextReadsWhole) {
    WidgetDay row = day(1);
    row.dateLabel = "2025年3月8日 星期六 农历二月初九 惊蛰后第三天 宜出行";
    const Element card = rootOf(WidgetCardKind::day, WidgetCardSize::small, {row});
    // The title and the cut date; the date gets an element of its own because its drawn text no
    // longer says everything.
    ASSERT_EQ(card.elements.size(), 2u);
    const Element& date = card.elements[1];
    EXPECT_EQ(date.element.label, QString::fromStdString(row.dateLabel));
    ASSERT_EQ(date.content.size(), 1u);
    EXPECT_TRUE(date.content[0].endsWith(QChar(0x2026)));
    // The card sees the date through its label, so the listener gets the whole text although the
    // drawing ends in an ellipsis.
    EXPECT_EQ(card.content.back(), QString::fromStdString(row.dateLabel));

    // The small agenda's header is cut beside its date; a short date label is not.
    const Element agenda = rootOf(WidgetCardKind::agenda, WidgetCardSize::small, {day(1)});
    // The cut header and the single row.
    ASSERT_EQ(agenda.elements.size(), 2u);
    EXPECT_EQ(agenda.elements[0].element.label, QStringLiteral("值得期待的日子"));
    EXPECT_NE(agenda.elements[0].content.front(), QStringLiteral("值得期待的日子"));
    EXPECT_EQ(rootOf(WidgetCardKind::day, WidgetCardSize::small, {day(1)}).elements.size(), 1u);
}

TEST(WidgetCardAccessibilityTests, IconTilesAreHiddenWhileTheTitleIconAndSymbolsAreNot) {
    // Custom icon data makes this day draw an Image, while the second day keeps a Glyph, so both
    // kinds of tile are covered.
    WidgetDay custom = day(1);
    custom.iconData = png(stripes());
    const List agenda = card(WidgetCardKind::agenda, WidgetCardSize::medium, {custom, day(2)})
                            .body(cardSize(WidgetCardSize::medium));
    const auto images = agenda.all<List::Image>();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(images[0].accessibilityHidden);
    for (const List::Glyph& glyph : agenda.all<List::Glyph>()) {
        // Hidden exactly when the glyph comes from an icon: row tiles are decoration beside a
        // labelled row, other symbols stay readable.
        EXPECT_EQ(glyph.accessibilityHidden, glyph.source == List::Glyph::Source::icon) << glyph.name.toStdString();
    }

    // The title's icon is read through the title's label, not hidden on its own.
    const List single =
        card(WidgetCardKind::day, WidgetCardSize::small, {custom}).body(cardSize(WidgetCardSize::small));
    ASSERT_EQ(single.all<List::Image>().size(), 1u);
    EXPECT_FALSE(single.all<List::Image>().at(0).accessibilityHidden);
}

TEST(WidgetCardAccessibilityTests, EmptyAndMessageStatesFollowTheKindsReading) {
    const struct {
        WidgetCardKind kind;
        std::optional<std::string> message;
        Children children;
        std::vector<QString> content;
    } cases[] = {
        {WidgetCardKind::day, std::nullopt, Children::combine,
         {image, "Kelvo", "还没有记录日子", "打开Kelvo，记下第一个期待。"}},
        {WidgetCardKind::agenda, std::nullopt, Children::contain,
         {image, "Kelvo", "暂时没有将至的日子", "打开Kelvo，看看留下的纪念。"}},
        {WidgetCardKind::day, "小组件数据暂不可用", Children::combine, {image, "Kelvo", "小组件数据暂不可用"}},
        {WidgetCardKind::agenda, "小组件数据暂不可用", Children::contain, {image, "Kelvo", "小组件数据暂不可用"}},
    };
    for (const auto& example : cases) {
        // The message cases pass three days on purpose: the message has to win over them and no
        // day may be read.
        const Element card = rootOf(example.kind, WidgetCardSize::medium, example.message ? days(3) : days(0),
                                    {.message = example.message});
        EXPECT_EQ(card.element.children, example.children);
        EXPECT_EQ(card.content, example.content);
        // These states consist of plain texts and images directly in the card, with no titles,
        // rings or rows to label.
        EXPECT_TRUE(card.elements.empty());
    }
}

TEST(WidgetCardAccessibilityTests, ThePainterDrawsNothingForTheAccessibilityStructure) {
    WidgetDay custom = day(1, DisplayStyle::ring, comingIn(12), 0.4);
    custom.iconData = png(stripes());
    for (const WidgetCardKind kind : {WidgetCardKind::day, WidgetCardKind::agenda}) {
        const List list = card(kind, WidgetCardSize::medium, {custom, day(2)}).body(cardSize(WidgetCardSize::medium));
        // A copy, so the original list keeps its brackets for the comparison.
        List bare = list;
        std::erase_if(bare.items, [](const List::Item& item) {
            return std::holds_alternative<List::AccessibilityElement>(item) ||
                   std::holds_alternative<List::EndAccessibilityElement>(item);
        });
        // Guards against an empty proof: if nothing had been removed, the two pictures would be
        // equal anyway.
        ASSERT_LT(bare.items.size(), list.items.size());
        // Clears the hidden flags too. A painter that skipped hidden pictures would then draw more
        // from this list than from the original, and the images would differ.
        for (List::Item& item : bare.items) {
            if (auto* picture = std::get_if<List::Image>(&item)) picture->accessibilityHidden = false;
            if (auto* glyph = std::get_if<List::Glyph>(&item)) glyph->accessibilityHidden = false;
        }
        const auto render = [](const List& drawn) {
            QImage canvas(drawn.size.toSize(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so without the fill two equal drawings could
            // still compare as different.
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            WidgetCardPainter::paint(painter, drawn);
            // Ends painting before the canvas is returned, as a painter must not stay active on an
            // image that is handed on.
            painter.end();
            return canvas;
        };
        EXPECT_EQ(render(list), render(bare));
    }
}

}  // namespace
}  // namespace kelvo
