/*
 * Checks the view that turns a timeline entry into a drawn widget: its links, its background and
 * its accessible text. The helpers form a chain: first() takes the opening entry of a timeline,
 * view() wraps it with a size, mode and theme files, and probe() paints the result and reads back
 * one pixel. Most tests vary one input of that chain, such as the card kind, the light or dark
 * mode, or whether an archive exists.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "KelvoWidgetSupport/WidgetCard/WidgetColor.hpp"
#include "KelvoWidgets/Plugin/KelvoWidgetBundle.hpp"
#include "KelvoWidgets/Timelines/DayEntries.hpp"
#include "KelvoWidgets/View/WidgetEntryView.hpp"
#include "TemporaryFolder.hpp"
#include "WidgetFixtures.hpp"

namespace kelvo::widgets {
namespace {

using namespace fixtures;

// The macro is joined to the literal after it, so it must itself be a string literal. The themes
// come from the source tree, which has to be present when the tests run.
const WidgetThemeFiles shippedThemes(QStringLiteral(KELVO_SOURCE_DIR "/Resources/themes"));

// Everything but the id and the background stays as in the fallback, so a difference in the
// painted colour can come only from the background.
ThemeTokens themeWithBackground(const std::string& background) {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.id = "custom";
    theme.background = background;
    return theme;
}

// Two enums share a name here: the scheme is kelvo::WidgetAppearance, the light or dark mode,
// while the unqualified one in this namespace is the look chosen in the widget's settings. The
// qualifier keeps them apart.
WidgetEntryView view(DayEntry entry, WidgetCardKind kind, kelvo::WidgetAppearance scheme = kelvo::WidgetAppearance::light,
                     bool preview = false, WidgetThemeFiles themes = shippedThemes) {
    return WidgetEntryView(std::move(entry), kind,
                           {WidgetCardSize::medium, scheme, zone("Asia/Shanghai"), preview, std::move(themes)});
}

DayEntry first(std::optional<WidgetArchive> archive, std::optional<std::string> eventID = std::nullopt,
               WidgetAppearance appearance = WidgetAppearance::app) {
    return DayEntries::entries(environment(std::move(archive)), eventID, true, appearance).front();
}

// The pixel at (3, 3) lies near the corner, within the margin around the content, so it shows the
// background and not text. The image starts transparent, so a background that was never painted
// cannot match an opaque expected colour.
QColor probe(const WidgetEntryView& entryView) {
    QImage image(328, 164, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    entryView.paint(painter, QRectF(0, 0, 328, 164), WidgetBundle::contentMargin);
    // Painting has to be finished before the image is read.
    painter.end();
    return image.pixelColor(3, 3);
}

TEST(WidgetDrawingTest, TheWidgetLinkNamesTheFirstDayOfADayCardOnly) {
    WidgetEvent chosen = coming(1, 3);
    chosen.id = *UUID::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    const WidgetArchive archive = archiveOf({chosen, coming(2, 5)});

    // The id was parsed from lower case, yet the link spells it in upper case.
    EXPECT_EQ(view(first(archive), WidgetCardKind::day).widgetURL(),
              "kelvo://event/0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(view(first(archive), WidgetCardKind::agenda).widgetURL(), "kelvo://home");
    // "abc" is not a UUID, so the entry holds no day and the link falls back to the home page. A
    // preview without an archive does the same under its own scheme.
    EXPECT_EQ(view(first(archive, "abc"), WidgetCardKind::day).widgetURL(), "kelvo://home");
    EXPECT_EQ(view(first(std::nullopt), WidgetCardKind::day, kelvo::WidgetAppearance::light, true).widgetURL(),
              "kelvo-preview://home");
}

TEST(WidgetDrawingTest, TheListsRowsOpenTheirOwnDays) {
    const WidgetEntryView agenda = view(first(archiveOf({coming(1, 3), coming(2, 5)})), WidgetCardKind::agenda);
    const auto list = agenda.card().body(QSizeF(328 - 32, 164 - 32));
    const auto links = list.all<WidgetCardDisplayList::Link>();
    ASSERT_FALSE(links.empty());
    // The rows' rectangles count from the corner of the card's content, while urlAt takes points
    // in the whole widget, so the margin is added in both directions.
    const QPointF inside = links.front().rect.center() + QPointF(WidgetBundle::contentMargin, WidgetBundle::contentMargin);
    EXPECT_EQ(agenda.urlAt(QSizeF(328, 164), inside, WidgetBundle::contentMargin), links.front().url.toStdString());
    // This point lies in the margin, outside the rows, and gets the link of the widget as a whole.
    EXPECT_EQ(agenda.urlAt(QSizeF(328, 164), QPointF(1, 1), WidgetBundle::contentMargin), "kelvo://home");
}

TEST(WidgetDrawingTest, TheBackgroundFollowsTheAppearance) {
    // The light theme comes before the dark one. Their backgrounds differ, so a swap would show in
    // both probes.
    const WidgetArchive archive =
        archiveOf({coming(1, 3)}, std::nullopt, themeWithBackground("#F0E0D0"), themeWithBackground("#102030"));
    EXPECT_EQ(probe(view(first(archive), WidgetCardKind::day, kelvo::WidgetAppearance::dark)), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(probe(view(first(archive), WidgetCardKind::day, kelvo::WidgetAppearance::light)), QColor(0xF0, 0xE0, 0xD0));
    // Without an archive the application's look is qing's.
    EXPECT_EQ(probe(view(first(std::nullopt), WidgetCardKind::day, kelvo::WidgetAppearance::dark)),
              QColor(0xF2, 0xF7, 0xF5));
    // A named theme ignores the mode.
    EXPECT_EQ(view(first(archive, std::nullopt, WidgetAppearance::night), WidgetCardKind::day,
                   kelvo::WidgetAppearance::light)
                  .theme()
                  .id,
              "night");
}

TEST(WidgetDrawingTest, AThemeFileThatDoesNotDecodeGivesTheFallbackAndTheWindowBackground) {
    testing::TemporaryFolder folder;
    // This is well-formed JSON with a readable background, but the theme is refused as a whole:
    // nothing of it is kept, not even its colour.
    folder.write("qing.json", R"({"id": "qing", "name": "青", "background": "#F2F7F5", "fontScale": 9})");
    const WidgetEntryView broken = view(first(std::nullopt), WidgetCardKind::day, kelvo::WidgetAppearance::dark, false,
                                        WidgetThemeFiles(QString::fromStdString(folder.path().string())));
    EXPECT_EQ(broken.theme(), ThemeTokens::fallback());
    // The background follows the mode here, through the semantic window colour, because no theme
    // file supplied one.
    EXPECT_EQ(broken.containerBackground(),
              WidgetColor::semantic(WidgetColorRole::windowBackground, kelvo::WidgetAppearance::dark));
}

TEST(WidgetDrawingTest, TheAccessibleTextReadsTheCard) {
    // With no day to read out, the text must contain the message shown in its place; with an
    // archive it contains the day's name.
    const WidgetEntryView message = view(first(std::nullopt), WidgetCardKind::day);
    EXPECT_TRUE(message.accessibleText(QSizeF(328, 164), WidgetBundle::contentMargin).contains(QStringLiteral("打开Kelvo")));
    const WidgetEntryView day = view(first(archiveOf({coming(1, 3, "春游")})), WidgetCardKind::day);
    EXPECT_TRUE(day.accessibleText(QSizeF(328, 164), WidgetBundle::contentMargin).contains(QStringLiteral("春游")));
}

}  // namespace
}  // namespace kelvo::widgets
