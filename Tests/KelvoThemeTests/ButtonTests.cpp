/*
 * Checks the themed buttons from outside: synthetic mouse events go in, and click counts, size
 * hints and pixels of rendered snapshots come out. Colours are compared with the expected blend
 * over white, so opacity is tested as it appears rather than as a stored number. Most buttons are
 * children of a themed root, which supplies the colours and font scale they draw with. The layout
 * test also shows its root and runs the event loop, because Qt delivers layout changes as posted
 * events.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KitFixtures.hpp"

namespace kelvo {
namespace {

using testing::near;
using testing::over;
using testing::snapshot;

// Fills its whole rectangle with one opaque colour, so that any pixel sampled from it shows the
// opacity applied by the button around it.
class BlackContent : public QWidget {
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// A pixel inside the filled shape, clear of the title.
QColor fillPixel(QWidget& button) { return snapshot(button).pixelColor(4, button.height() / 2); }

TEST(ButtonTests, APrimaryButtonIsDrawnAtFullOpacityAt08WhilePressedAnd045WhenDisabled) {
    const auto root = testing::themedRoot(testing::themeWith(1, "#FF0000"));
    auto* button = new KPrimaryButton(QStringLiteral("保存"), root.get());
    button->resize(button->sizeHint());
    const QColor red(0xFF, 0, 0);

    EXPECT_TRUE(near(fillPixel(*button), red));
    // Sets the pressed state without a mouse event, so no click is emitted. It also works on a
    // disabled button, which ignores real presses; the last check below relies on that.
    button->setDown(true);
    // At 0.8 over white, red stays 255 while green and blue become 51. At 0.45 they become about
    // 140, which keeps the three looks well apart.
    EXPECT_TRUE(near(fillPixel(*button), over(red, 0.8, Qt::white)));
    button->setDown(false);

    button->setEnabled(false);
    EXPECT_TRUE(near(fillPixel(*button), over(red, 0.45, Qt::white)));
    // Pressing does not change a disabled button's look.
    button->setDown(true);
    EXPECT_TRUE(near(fillPixel(*button), over(red, 0.45, Qt::white)));
}

TEST(ButtonTests, ADisabledButtonIgnoresClicksAndAnEnabledOneRunsItsAction) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    for (const bool primary : {true, false}) {
        // The cast gives both branches of the conditional the same pointer type; two sibling
        // classes have no common one by themselves.
        KButton* button = primary ? static_cast<KButton*>(new KPrimaryButton(QStringLiteral("好"), root.get()))
                                  : new KGhostButton(QStringLiteral("好"), root.get());
        button->resize(button->sizeHint());
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(clicks.count(), 1);
        button->setEnabled(false);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The count stays at 1 from the enabled click, so the second click added nothing.
        EXPECT_EQ(clicks.count(), 1);
        EXPECT_EQ(button->accessibleName(), QStringLiteral("好"));
    }
}

TEST(ButtonTests, AGhostButtonUsesTheSecondaryBackgroundAndAutoPrimaryTheSystemAccent) {
    ThemeTokens theme = ThemeTokens::fallback();
    theme.backgroundSecondary = "#00FF00";
    const auto root = testing::themedRoot(theme);
    KGhostButton ghost(QStringLiteral("取消"), root.get());
    ghost.resize(ghost.sizeHint());
    EXPECT_TRUE(near(fillPixel(ghost), QColor(0, 0xFF, 0)));

    KPrimaryButton primary(QStringLiteral("保存"), root.get());
    primary.resize(primary.sizeHint());
    // The fallback theme names no fixed colour here, so the expected value is looked up at run
    // time and follows the platform.
    EXPECT_TRUE(near(fillPixel(primary), systemColor(SystemColor::controlAccent, false)));
}

TEST(ButtonTests, TitlesFollowTheFontScaleAndSymbolsDoNot) {
    const auto root = testing::themedRoot(testing::themeWith(1.2));
    KPrimaryButton button(QStringLiteral("保存"), root.get());
    // 13 pixels times 1.2 gives 15.6.
    EXPECT_NEAR(button.titleStyle().pixelSize, 15.6, 1e-9);
    EXPECT_EQ(button.titleStyle().weight, QFont::Medium);
    // Padding 15 by 9 around the title's line.
    EXPECT_NEAR(button.sizeHint().height(), std::ceil(button.titleStyle().lineHeight() + 18), 1e-9);

    KIconButton icon("xmark", QStringLiteral("关闭"), 32, root.get());
    EXPECT_EQ(KIconButton::symbolSide, 14);
    EXPECT_EQ(icon.sizeHint(), QSize(32, 32));
}

TEST(ButtonTests, AnIconButtonTakesClicksOnItsWholeSquareAndIsReadByItsLabel) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    KIconButton button("xmark", QStringLiteral("关闭"), 32, root.get());
    button.resize(button.sizeHint());
    EXPECT_EQ(button.toolTip(), QStringLiteral("关闭"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("关闭"));
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // The corner is far outside the 14-point symbol.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks.count(), 1);

    // The symbol is drawn in the secondary text colour, 14 points across.
    const QImage image = snapshot(button);
    int inked = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                ++inked;
                // A centred 14-point symbol in a 32-point square spans columns 9 to 22; the bounds
                // allow one more column on either side for antialiasing. Only columns are checked,
                // not rows.
                EXPECT_GE(x, 8);
                EXPECT_LT(x, 24);
            }
        }
    }
    // Without this, a button that drew nothing would pass, since the bounds above are tested only
    // on inked pixels.
    EXPECT_GT(inked, 10);
}

TEST(ButtonTests, APlainButtonDimsItsContentWhilePressedAndTakesClicksAnywhere) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    KPlainButton button(root.get());
    button.setContent(new BlackContent);
    button.resize(40, 20);

    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // (39, 19) is the last pixel of a 40 by 20 button.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(39, 19));
    EXPECT_EQ(clicks.count(), 1);

    EXPECT_TRUE(near(snapshot(button).pixelColor(20, 10), Qt::black));
    // Press and release are sent separately so that a snapshot can be taken while the button is
    // held. Black at 0.8 over white is a grey of 51.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(near(snapshot(button).pixelColor(20, 10), over(Qt::black, 0.8, Qt::white)));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(near(snapshot(button).pixelColor(20, 10), Qt::black));
}

TEST(ButtonTests, APlainButtonGrowsWithItsContentInItsParentsLayout) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    auto* bar = new QWidget(root.get());
    auto* row = new QHBoxLayout(bar);
    auto* button = new KPlainButton;
    auto* content = new QWidget;
    auto* label = new QLabel(QStringLiteral("回收站"));
    (new QHBoxLayout(content))->addWidget(label);
    button->setContent(content);
    // With a fixed policy the row gives the button exactly its size hint, and the stretch takes
    // the remaining width. That is why the width can be compared with the content's hint below.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(button);
    row->addStretch(1);
    bar->resize(600, 40);
    root->show();
    QApplication::processEvents();
    const int before = button->width();

    label->setText(QStringLiteral("回收站 12345"));
    // A changed label reaches the row through nested layouts, from content to button to bar, and
    // each step may post another layout request. One pass could stop halfway, so several are run.
    for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
    EXPECT_GT(button->width(), before);
    EXPECT_EQ(button->width(), content->sizeHint().width()) << "the longer title is not cut";
}

TEST(ButtonTests, APlainButtonWithAHitRadiusTakesNoClickInItsCorners) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    KPlainButton button(root.get());
    button.resize(80, 40);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(79, 39));
    EXPECT_EQ(clicks.count(), 1) << "without a radius the corner is the button's";
    // The corner circle is centred 9 points in from both edges. (1, 1) lies about 11.3 from that
    // centre and is outside the shape; (6, 6) lies about 4.2 from it and is inside.
    button.setHitCornerRadius(9);
    // QTest reads (0, 0) as the centre; far apart, so that no two clicks make a double click.
    for (const QPoint corner : {QPoint(1, 0), QPoint(79, 0), QPoint(0, 39), QPoint(79, 39), QPoint(1, 1)})
        QTest::mouseClick(&button, Qt::LeftButton, {}, corner);
    EXPECT_EQ(clicks.count(), 1);
    for (const QPoint inside : {QPoint(40, 0), QPoint(0, 20), QPoint(6, 6), QPoint(40, 20)})
        QTest::mouseClick(&button, Qt::LeftButton, {}, inside);
    // One click from before the radius was set, none from the five corner points, and four from
    // the inside points.
    EXPECT_EQ(clicks.count(), 5);
}

}  // namespace
}  // namespace kelvo
