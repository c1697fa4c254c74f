/*
 * Builds alerts, popover content and action menus, some directly under a themed root and some
 * through a hosted window with an overlay store, and checks their sizes, labels, colours, focus
 * and closing. The direct ones need no open overlay, so their geometry and styles can be read at
 * once. The hosted ones run the whole path: a trigger or binding opens a panel, the store lists it
 * as an entry, and a click or key on a row or close button empties the store again. Events are
 * settled before a panel opened by a binding is looked up.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KActionMenu.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KFloatingWindowPlacement.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Overlays/KPopoverContent.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "OverlayFixtures.hpp"

namespace kelvo {
namespace {

using testing::HostedWindow;
using testing::near;
using testing::over;

// A root that stands for a panel with this much room.
std::unique_ptr<QWidget> panelRoot(QSizeF available, double fontScale = 1) {
    auto root = testing::themedRoot(testing::themeWith(fontScale));
    // This is a copy, so the new size reaches the widgets under the root only through the second
    // install.
    KEnv env = KEnv::of(root.get());
    env.overlayAvailableSize = available;
    KEnv::install(root.get(), env);
    return root;
}

TEST(DialogChromeTests, APopoversHeaderTakes44PointsOfTheHeightItsContentMayUse) {
    struct Case {
        bool showsHeader;
        QSizeF available;
        QSizeF expected;
    };
    // The header costs 44 points of height and the result is held at 1 or more: 300 - 44 = 256, 44
    // - 44 = 0 becomes 1, and 20 - 44 = -24 becomes 1. Without a header the 300 stays whole, and
    // the width is never touched.
    const Case cases[] = {
        {true, {500, 300}, {500, 256}},
        {true, {500, 44}, {500, 1}},
        {true, {500, 20}, {500, 1}},
        {false, {500, 300}, {500, 300}},
    };
    for (const Case& c : cases) {
        const auto root = panelRoot(c.available);
        auto* content = new QWidget;
        auto* popover = new KPopoverContent(QStringLiteral("日期"), c.showsHeader, 22, content);
        // The popover is built without a parent, so its content can see the root's 500 points of
        // width only from here on. The reduced size must therefore be worked out again after the
        // move, not just in the constructor.
        popover->setParent(root.get());
        EXPECT_EQ(KEnv::of(content).overlayAvailableSize, c.expected) << c.available.height();
        EXPECT_EQ(popover->header() != nullptr, c.showsHeader);
    }
}

TEST(DialogChromeTests, CloseButtonsAreLabelledAndCloseTheOverlayTheyStandIn) {
    const auto root = panelRoot({500, 300});
    const KPopoverContent titled(QStringLiteral("排序"), true, 22, new QWidget);
    const KPopoverContent untitled(QString(), true, 22, new QWidget);
    // The label is 关闭 followed by the title, and an empty title leaves the bare verb.
    EXPECT_EQ(titled.header()->closeButton()->accessibleName(), QStringLiteral("关闭排序"));
    EXPECT_EQ(titled.header()->closeButton()->toolTip(), QStringLiteral("关闭排序"));
    EXPECT_EQ(untitled.header()->closeButton()->accessibleName(), QStringLiteral("关闭"));

    // Outside an overlay the button does nothing; inside it closes the alert and resets the binding.
    KAlertContent lone(QStringLiteral("提示"), {}, QStringLiteral("消息"));
    // No expectation follows, as there is no store or binding here to look at; the click just has
    // to return with no overlay around the button.
    lone.header()->closeButton()->click();

    HostedWindow hosted;
    KState<bool> shown(true);
    // The binding is already true when the modifier is attached, so the alert opens without a
    // further change of state.
    kAlert(hosted.content, QStringLiteral("删除这个日子？"), shown.binding(), [] { return QList<KDialogButton*>(); },
           [] { return QStringLiteral("删除后可在回收站找回。"); });
    HostedWindow::settle();
    auto* alert = hosted.store().window(hosted.store().entries().front().id)->findChild<KAlertContent*>();
    ASSERT_NE(alert, nullptr);
    // An alert's button says 关闭提示 whatever its title is; the title here is a question that does
    // not appear in the label.
    EXPECT_EQ(alert->header()->closeButton()->accessibleName(), QStringLiteral("关闭提示"));
    alert->header()->closeButton()->click();
    // Nothing is settled after the click, so the entry must be gone and the binding false by the
    // time click() returns.
    EXPECT_TRUE(hosted.store().entries().empty());
    EXPECT_FALSE(shown.get());
}

TEST(DialogChromeTests, AnAlertIs420WideWithItsActionsInTheirColoursAtTheTrailingEdge) {
    const auto root = testing::themedRoot(ThemeTokens::fallback());
    auto* cancel = new KDialogButton(QStringLiteral("取消"), KDialogButton::Role::cancel);
    auto* remove = new KDialogButton(QStringLiteral("删除"), KDialogButton::Role::destructive);
    // The message is 50 full-width characters, roughly 650 px at 13 px each, far more than one
    // line of 368 holds. The width of 420 thus cannot come from the text.
    auto* alert = new KAlertContent(QStringLiteral("删除这个日子？"), {cancel, remove},
                                    QStringLiteral("一段很长的说明文字，") + QString(40, QChar(0x5B57)), root.get());
    alert->adjustSize();
    alert->show();
    EXPECT_EQ(alert->width(), 420);
    // The padding is 26 on either side, so 420 - 2 * 26 = 368 remains for the header and the
    // message.
    EXPECT_EQ(alert->header()->width(), 368);
    EXPECT_EQ(alert->message()->width(), 368);
    // QRect::right() is the last pixel inside, one less than left + width, hence the + 1 here and
    // the - 1 in the gap below. Button geometry is relative to the parent, so these numbers hold
    // while the buttons are direct children of the alert.
    EXPECT_EQ(remove->geometry().right() + 1, 420 - 26);
    EXPECT_EQ(remove->geometry().left() - cancel->geometry().right() - 1, 12);

    const QImage image = testing::snapshot(*alert);
    // Samples 4 px in from the left edge at mid height, where the fill shows and the centred title
    // does not reach.
    const auto fillOf = [&](KDialogButton* button) { return image.pixelColor(button->geometry().left() + 4, button->geometry().center().y()); };
    const ThemeTokens& theme = ThemeTokens::fallback();
    const QColor background = themeColor(theme, ThemeColorSlot::background, false);
    EXPECT_TRUE(near(fillOf(cancel), themeColor(theme, ThemeColorSlot::backgroundSecondary, false)));
    // The destructive fill is translucent, so the pixel to expect is red at 12% already mixed with
    // the alert's background.
    EXPECT_TRUE(near(fillOf(remove), over(systemColor(SystemColor::red, false), 0.12, background)));
}

TEST(DialogChromeTests, TextsFollowTheFontScaleAndChevronsDoNot) {
    const auto root = panelRoot({800, 600}, 1.2);
    auto* popover = new KPopoverContent(QStringLiteral("排序"), true, 22, new QWidget, root.get());
    // Created without a parent, the button gets the scale of 1.2 only once the alert has taken it
    // in.
    auto* button = new KDialogButton(QStringLiteral("好"));
    auto* alert = new KAlertContent(QStringLiteral("提示"), {button}, QStringLiteral("消息"), root.get());
    auto* menu = new KActionMenu(QStringLiteral("排序"), "arrow.up.arrow.down",
                                 [](auto) { return QList<KActionRow*>{new KActionRow(QStringLiteral("按日期"), {})}; },
                                 root.get());
    auto* row = new KActionRow(QStringLiteral("按名称"), {}, root.get());

    // At scale 1 the sizes are 14, 18 and 13: 14 * 1.2 = 16.8, 18 * 1.2 = 21.6 and 13 * 1.2 =
    // 15.6. They are fractions in floating point, so they are compared with a small tolerance.
    EXPECT_NEAR(popover->titleText()->style().pixelSize, 16.8, 1e-9);
    EXPECT_NEAR(alert->titleText()->style().pixelSize, 21.6, 1e-9);
    EXPECT_NEAR(alert->message()->style().pixelSize, 15.6, 1e-9);
    EXPECT_NEAR(button->titleStyle().pixelSize, 15.6, 1e-9);
    EXPECT_EQ(button->titleStyle().weight, QFont::Medium);
    EXPECT_NEAR(row->titleStyle().pixelSize, 15.6, 1e-9);
    // A scaled chevron would measure 9 * 1.2 = 10.8.
    EXPECT_DOUBLE_EQ(menu->findChild<KSymbolImage*>(QStringLiteral("chevron"))->side(), 9);
}

TEST(DialogChromeTests, AMenuStaysOpenUntilAnActionClosesIt) {
    HostedWindow hosted;
    int counted = 0;
    auto* menu = new KActionMenu(QStringLiteral("备份"), "tray", [&](std::function<void()> close) {
        auto* count = new KActionRow(QStringLiteral("计数"), [&] { ++counted; });
        count->setObjectName(QStringLiteral("count"));
        // The close function is itself this row's action, while the row above never calls it.
        // Closing is thus left to the action and is not done by the menu after a click.
        auto* done = new KActionRow(QStringLiteral("完成"), close);
        done->setObjectName(QStringLiteral("done"));
        return QList<KActionRow*>{count, done};
    }, hosted.content);
    QWidget* panel = hosted.openFrom(menu);
    ASSERT_NE(panel, nullptr);
    auto* count = panel->findChild<KActionRow*>(QStringLiteral("count"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->width(), 220);

    // An unpressed row shows no fill and takes a click at its far end.
    const QImage idle = testing::snapshot(*count, Qt::white);
    EXPECT_TRUE(near(idle.pixelColor(count->width() - 3, count->height() / 2), Qt::white));
    // The click lands 2 px from the right edge of a 220 px row, well past the short label, so the
    // whole width has to react and not just the text.
    QTest::mouseClick(count, Qt::LeftButton, {}, QPoint(count->width() - 2, count->height() / 2));
    EXPECT_EQ(counted, 1);
    EXPECT_TRUE(menu->isOpen());
    EXPECT_EQ(hosted.store().entries().size(), 1u);

    panel->findChild<KActionRow*>(QStringLiteral("done"))->click();
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(hosted.store().entries().empty());
}

TEST(DialogChromeTests, AMenuOpensBesideItsTriggerNotOverTheWindow) {
    HostedWindow hosted;
    auto* menu = new KActionMenu(QStringLiteral("排序"), "arrow.up.arrow.down",
                                 [](auto) { return QList<KActionRow*>{new KActionRow(QStringLiteral("按日期"), {})}; },
                                 hosted.content);
    QWidget* opened = hosted.openFrom(menu);
    ASSERT_NE(opened, nullptr);
    const QRect panel = opened->geometry();
    // The panel is a window of its own with its geometry in screen coordinates, so the trigger is
    // mapped to the screen before the two are compared.
    const QRect trigger(menu->mapToGlobal(QPoint(0, 0)), menu->size());
    const int gap = static_cast<int>(KFloatingWindowPlacement::anchorGap);
    // Centres of integer rectangles are rounded, which can put them one pixel apart when the
    // widths differ in parity.
    EXPECT_NEAR(panel.center().x(), trigger.center().x(), 1);
    // Either side is accepted because the choice depends on the room around the trigger on the
    // screen in use. Top + height is used since QRect::bottom() would be one pixel short.
    EXPECT_TRUE(panel.top() == trigger.top() + trigger.height() + gap || panel.top() + panel.height() == trigger.top() - gap)
        << "panel " << panel.top() << "+" << panel.height() << ", trigger " << trigger.top() << "+" << trigger.height();
}

TEST(DialogChromeTests, AMenuIsWorkedByArrowsTabAndReturn) {
    HostedWindow hosted;
    std::vector<std::string> chosen;
    auto* menu = new KActionMenu(QStringLiteral("排序"), "arrow.up.arrow.down", [&](std::function<void()> close) {
        QList<KActionRow*> rows;
        for (const char* name : {"near", "far", "manual"}) {
            // The action keeps its own copy of close, as it runs long after the builder has
            // returned.
            auto* row = new KActionRow(QString::fromUtf8(name), [&chosen, close, name] {
                chosen.push_back(name);
                close();
            });
            row->setObjectName(QString::fromUtf8(name));
            rows.push_back(row);
        }
        return rows;
    }, hosted.content);
    QWidget* panel = hosted.openFrom(menu);
    ASSERT_NE(panel, nullptr);
    const auto focusedRow = [panel] {
        // Asks the panel and not the application, so the answer is the row holding the focus
        // within this window even if the window is not the active one.
        QWidget* focused = panel->focusWidget();
        return focused ? focused->objectName().toStdString() : std::string();
    };
    EXPECT_EQ(focusedRow(), "near") << "the first row takes the focus when the menu opens";

    struct Step {
        Qt::Key key;
        std::string focused;
    };
    // Down and Up wrap round at the ends, near being reached from manual and manual from near. Tab
    // moves on like Down, from far to manual.
    for (const Step& step : std::vector<Step>{{Qt::Key_Down, "far"}, {Qt::Key_Down, "manual"}, {Qt::Key_Down, "near"},
                                              {Qt::Key_Up, "manual"}, {Qt::Key_Up, "far"}, {Qt::Key_Tab, "manual"}}) {
        // The focused row is looked up anew for every step, since the key before has moved it.
        QTest::keyClick(panel->focusWidget(), step.key);
        EXPECT_EQ(focusedRow(), step.focused) << "after key " << step.key;
    }
    QTest::keyClick(panel->focusWidget(), Qt::Key_Return);
    HostedWindow::settle();
    EXPECT_EQ(chosen, std::vector<std::string>{"manual"});
    EXPECT_TRUE(hosted.store().entries().empty());
}

}  // namespace
}  // namespace kelvo
