/*
 * Checks the sizes, texts and painted pixels of the kit's icon tile, number badge, section header,
 * surface and field. Geometry and wording are read from the layout and model values where these
 * exist; colours are read from a rendered image, with strong primary colours put in the theme so
 * that each part can be told apart by its pixels. Widgets are never shown here, so sizes are set
 * by hand and layouts are activated before positions are read.
 */
#include <gtest/gtest.h>

#include <QLayout>
#include <QPainter>

#include "Kelvo/Theme/Containers/KSurface.hpp"
#include "Kelvo/Theme/Controls/KField.hpp"
#include "Kelvo/Theme/Controls/KSectionHeader.hpp"
#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Theme/Days/KNumberBadge.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::kitDay;
using testing::near;
using testing::shanghaiDate;

// The radius is 0.28 of the side: 42 gives 11.76. Without an inset the glyph takes 0.62 of the
// side, so 42 gives 26.04. With one it takes the side less the inset twice: 40 less 20 is 20. An
// inset of 0 therefore fills the tile and is not the same as no inset.
TEST(TileTests, CornerRadiusAndGlyphFollowTheSide) {
    const struct {
        qreal size;
        std::optional<qreal> inset;
        qreal radius;
        qreal glyph;
    } cases[] = {
        {42, std::nullopt, 11.76, 26.04},
        {34, std::nullopt, 9.52, 21.08},
        {42, 0.0, 11.76, 42},
        {40, 10.0, 11.2, 20},
    };
    for (const auto& [size, inset, radius, glyph] : cases) {
        const KIconTile tile{std::nullopt, CalendarKind::solar, EventIcon::gift, size, std::nullopt, std::nullopt, inset};
        EXPECT_NEAR(tile.cornerRadius(), radius, 1e-9) << size;
        EXPECT_NEAR(tile.glyphSide(), glyph, 1e-9) << size;
    }
}

// Removes one source at a time from the same tile, so each step shows which one comes next. With
// the name gone too, the guess is made as for an empty name and still yields a glyph.
TEST(TileTests, TheGlyphIsThePresetElseTheSymbolElseTheNamesGuess) {
    KIconTile tile{std::nullopt, CalendarKind::solar, EventIcon::gift, 42, "boat", "妈妈生日", std::nullopt};
    EXPECT_EQ(tile.glyphID(), "gift");
    tile.presetIcon.reset();
    EXPECT_EQ(tile.glyphID(), "boat");
    tile.symbol.reset();
    EXPECT_EQ(tile.glyphID(), EventIcon::automatic("妈妈生日", CalendarKind::solar).rawValue());
    tile.eventName.reset();
    EXPECT_EQ(tile.glyphID(), EventIcon::automatic("", CalendarKind::solar).rawValue());
}

TEST(TileTests, AReadableCustomImageWinsOverThePresetAndAnUnreadableOneGivesTheGlyph) {
    // Twice as wide as tall on purpose: fitted whole into 42 by 42 it would be 21 high and leave
    // bands of 10.5 above and below, where the test looks for green.
    QImage photo(64, 32, QImage::Format_ARGB32);
    photo.fill(QColor(0, 200, 0));
    KEnv env;
    env.theme.accentSoft = "#0000FF";
    // Answers for one name and gives nothing for others, which is how the tile learns that a file
    // can't be read.
    env.iconImage = [&](const std::string& name) {
        return name == "photo.png" ? std::optional<QImage>(photo) : std::nullopt;
    };
    const auto paint = [&](const std::string& file) {
        QImage canvas(42, 42, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        KIconTile{file, CalendarKind::solar, EventIcon::gift, 42, std::nullopt, std::nullopt, std::nullopt}.paint(
            painter, QPointF(0, 0), env);
        return canvas;
    };
    const QImage withPhoto = paint("photo.png");
    // Filled to the edges of the rounded square (cropped, not letter-boxed), rounded at the corners.
    EXPECT_TRUE(near(withPhoto.pixelColor(21, 21), QColor(0, 200, 0)));
    EXPECT_TRUE(near(withPhoto.pixelColor(21, 1), QColor(0, 200, 0)));
    // The corner pixel lies outside the arc of radius 11.76, so the white canvas must still show
    // there.
    EXPECT_TRUE(near(withPhoto.pixelColor(0, 0), Qt::white));

    const QImage unreadable = paint("missing.png");
    // Near the top edge there is tile but no glyph, so the soft accent shows unmixed.
    EXPECT_TRUE(near(unreadable.pixelColor(21, 1), QColor(0, 0, 0xFF)));
    // The glyph is drawn in the accent colour somewhere inside the tile.
    bool accent = false;
    // A glyph of 26.04 centred in 42 starts at about 8 and ends at about 34, hence the range
    // searched.
    for (int x = 8; x < 34 && !accent; ++x) {
        for (int y = 8; y < 34 && !accent; ++y) {
            const QColor pixel = unreadable.pixelColor(x, y);
            // The green limit tells the glyph from the tile, whose blue has no green at all, and
            // the red limit rules out white.
            accent = pixel.red() < 60 && pixel.green() > 80 && pixel.blue() > 200;
        }
    }
    EXPECT_TRUE(accent);
}

TEST(NumberBadgeTests, ShowsTheNumberInAccentAndTheUnitInSecondaryOnOneBaseline) {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.accent = "#FF0000";
    theme.textSecondary = "#0000FF";
    const auto root = testing::themedRoot(theme);
    const Date now = shanghaiDate(2026, 3, 1, 10);
    // From 1 March to 24 March is 23 days, the number expected below.
    KNumberBadge badge(kitDay("旅行", shanghaiDate(2026, 3, 24)), now, 25, std::nullopt, root.get());
    badge.resize(badge.sizeHint());
    const NumberBadgeLayout layout = badge.layout();
    ASSERT_TRUE(layout.unit);
    EXPECT_EQ(layout.number.runs.at(0).text, QStringLiteral("23"));
    EXPECT_EQ(layout.unit->runs.at(0).text, QStringLiteral("天"));
    EXPECT_EQ(badge.accessibleName(), QStringLiteral("还有 23 天"));

    // Red ink left of the gap, blue ink right of it; the unit's ink ends on the number's baseline.
    const QImage image = testing::snapshot(badge);
    // The middle of the gap between number and unit, in pixels from the left edge of the badge.
    const int split = static_cast<int>(layout.number.width + NumberBadgeLayout::spacing / 2);
    int redBottom = 0;
    int blueBottom = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            // The narrow limits skip the smoothed edges, whose pixels are mixed with the
            // background, so only nearly pure red counts as the number's ink.
            if (pixel.red() > 200 && pixel.green() < 100 && pixel.blue() < 100) {
                EXPECT_LT(x, split);
                redBottom = std::max(redBottom, y);
            }
            if (pixel.blue() > 200 && pixel.red() < 100 && pixel.green() < 100) {
                EXPECT_GT(x, split);
                blueBottom = std::max(blueBottom, y);
            }
        }
    }
    // Without this, an image with no ink at all would pass, as both bottoms would stay 0 and be
    // equal.
    EXPECT_GT(redBottom, 0);
    // Two pixels of slack, since the lowest solid pixel of a digit and of the unit's character
    // need not fall on the same row.
    EXPECT_NEAR(blueBottom, redBottom, 2);
}

TEST(NumberBadgeTests, TheDayItselfAndNoNextDate) {
    const Date now = shanghaiDate(2026, 3, 1, 10);
    const NumberBadgeModel today = NumberBadgeModel::make(kitDay("今天", shanghaiDate(2026, 3, 1)), now,
                                                          testing::shanghai());
    EXPECT_EQ(today.number, QStringLiteral("今天"));
    // The word for today stands alone, so the unit is absent.
    EXPECT_FALSE(today.unit);

    // A yearly day whose next date lies past 2100.
    const NumberBadgeModel none = NumberBadgeModel::make(
        kitDay("元旦", shanghaiDate(2020, 1, 1), DisplayStyle::text, Recurrence::yearly), shanghaiDate(2100, 6, 1),
        testing::shanghai());
    EXPECT_EQ(none.number, QStringLiteral("—"));
    // An optional equals a string only when it holds one, so the unit here is present and empty,
    // unlike the absent unit of today.
    EXPECT_EQ(none.unit, QString());
    EXPECT_EQ(none.accessibilityLabel, QStringLiteral("日期无效"));

    // A target date wins over the next occurrence.
    const NumberBadgeModel targeted = NumberBadgeModel::make(kitDay("旅行", shanghaiDate(2026, 3, 24)), now,
                                                             testing::shanghai(), shanghaiDate(2026, 3, 4));
    EXPECT_EQ(targeted.number, QStringLiteral("3"));
}

TEST(NumberBadgeTests, ALongNumberShrinksToAQuarterWhileTheUnitKeepsItsWidth) {
    NumberBadgeModel model;
    model.number = QStringLiteral("123456789012");
    model.unit = QStringLiteral("天");
    const ThemeTokens& theme = ThemeTokens::fallback();
    // A width of a million leaves the number unshrunk and gives the unit's natural width to
    // compare with.
    const NumberBadgeLayout natural = NumberBadgeLayout::make(model, theme, 25, 1e6);
    const NumberBadgeLayout narrow = NumberBadgeLayout::make(model, theme, 25, 60);
    EXPECT_EQ(narrow.unit->width, natural.unit->width);
    EXPECT_LT(narrow.number.scale, 1);
    EXPECT_GE(narrow.number.scale, 0.25);
    // Too narrow even at a quarter of the size: the scale stops at 0.25 and the number is cut off
    // instead of shrinking further.
    const NumberBadgeLayout tiny = NumberBadgeLayout::make(model, theme, 25, 30);
    EXPECT_EQ(tiny.number.scale, 0.25);
    EXPECT_TRUE(tiny.number.truncated);
}

TEST(TextSizeTests, FontScale12ScalesEveryTextButNotSymbols) {
    const ThemeTokens theme = testing::themeWith(1.2);
    // 25 times 1.2 is 30. The unit and the header both come to 14.4, which is 12 times 1.2.
    EXPECT_NEAR(NumberBadgeLayout::numberStyle(theme, 25).pixelSize, 30, 1e-9);
    EXPECT_NEAR(NumberBadgeLayout::unitStyle(theme).pixelSize, 14.4, 1e-9);
    const auto root = testing::themedRoot(theme);
    KSectionHeader header(QStringLiteral("提醒"), root.get());
    EXPECT_NEAR(header.style().pixelSize, 14.4, 1e-9);
    EXPECT_EQ(header.style().weight, QFont::Medium);
}

TEST(SurfaceTests, CornerRadiusIsTheThemesLargeOneAndSixteenOutsideAnyRoot) {
    // Without a parent there is no themed root to take a radius from, so the surface uses its own
    // 16.
    KSurface loose(new QWidget);
    EXPECT_EQ(loose.cornerRadius(), 16);

    ThemeTokens theme = ThemeTokens::fallback();
    theme.cornerRadiusLarge = 20;
    theme.cardBackground = "#00FF00";
    const auto root = testing::themedRoot(theme);
    auto* content = new QWidget;
    content->setFixedSize(10, 10);
    auto* surface = new KSurface(content, root.get());
    EXPECT_EQ(surface->cornerRadius(), 20);
    surface->resize(200, 60);
    // A widget that was never shown gets no layout pass by itself, so the content would not yet be
    // in its place.
    surface->layout()->activate();
    // 20 around the content, which sits on the leading edge.
    EXPECT_EQ(content->geometry().topLeft(), QPoint(20, 20));
    const QImage image = testing::snapshot(*surface);
    EXPECT_TRUE(near(image.pixelColor(100, 30), QColor(0, 0xFF, 0)));
    // This point is about 26 from the centre of the corner's arc at (20, 20), more than the radius
    // of 20, so the card's green must not reach it.
    EXPECT_TRUE(near(image.pixelColor(1, 1), Qt::white));
}

TEST(FieldTests, TheHeaderSitsAboveTheContentEightApartAcrossTheWholeWidth) {
    auto* content = new QWidget;
    content->setFixedSize(30, 10);
    KField field(QStringLiteral("名称"), content);
    // Much wider than the content's fixed 30, so content that was centred or pushed to the far
    // side would not be at x 0 below.
    field.resize(300, field.sizeHint().height());
    field.layout()->activate();
    EXPECT_EQ(field.header()->x(), 0);
    EXPECT_EQ(content->x(), 0);
    // QRect::bottom() is the last row inside the rectangle, not the one after it, hence the added
    // 1 before the spacing.
    EXPECT_EQ(content->y(), field.header()->geometry().bottom() + 1 + KField::spacing);
    EXPECT_EQ(field.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
}

}  // namespace
}  // namespace kelvo
