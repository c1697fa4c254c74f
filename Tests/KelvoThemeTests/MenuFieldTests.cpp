/*
 * Opens the option list of a menu field and checks its size, its marked row, what choosing a row
 * writes and how it nests in a popover. OpenField does the common part: it puts a field bound to a
 * state into a hosted window, clicks it and leaves its list open. The tests then reach the rows
 * through the overlay store, as the list lives in its own panel and not under the field. Choosing
 * a row writes through the binding and removes the store's entry, after which panel and rows must
 * not be asked for until the field is opened again.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QScrollArea>

#include "Kelvo/Theme/Controls/KMenuField.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Overlays/KPopoverContent.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "OverlayFixtures.hpp"

namespace kelvo {
namespace {

using testing::HostedWindow;

struct OpenField {
    HostedWindow hosted;
    KState<int> selection;
    int writes = 0;
    KMenuField<int>* field;

    OpenField(int count, int selected) : selection(selected) {
        std::vector<int> options;
        // Options run from 1 to count, so the row at index i stands for option i + 1.
        for (int option = 1; option <= count; ++option) options.push_back(option);
        field = new KMenuField<int>(options, [](int value) { return QString::number(value) + QStringLiteral("个月"); },
                                    selection.binding(), hosted.content);
        hosted.content->layout()->addWidget(field);
        // Counts writes and not changes of value, which lets a test notice that the same value was
        // written twice.
        selection.binding().onChange(field, [this] { ++writes; });
        HostedWindow::settle();
        field->click();
        HostedWindow::settle();
    }

    // Needs an open entry, because front() has nothing to return on an empty store.
    QWidget* panel() const { return hosted.store().window(hosted.store().entries().front().id); }
    // Looks the rows up at every call, since closing and reopening the list gives a new panel.
    QList<QAbstractButton*> rows() const {
        return panel()->findChild<QScrollArea*>(QStringLiteral("menuFieldList"))->widget()->findChildren<QAbstractButton*>();
    }
};

TEST(MenuFieldTests, TheListIs250WideAnd40PerOptionPlus16UpTo300) {
    // The height is 40 * count + 16, at most 300: 7 options give 296, while 8 would give 336 and
    // are cut to 300. With no options the list still opens and shows its 16 points of padding.
    for (const auto& [count, height] : std::vector<std::pair<int, int>>{{0, 16}, {1, 56}, {7, 296}, {8, 300}, {20, 300}}) {
        OpenField open(count, 1);
        ASSERT_EQ(open.hosted.store().entries().size(), 1u);
        const QWidget* list = open.panel()->findChild<QScrollArea*>(QStringLiteral("menuFieldList"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->size(), QSize(250, height)) << count;
        EXPECT_EQ(open.rows().size(), count);
        EXPECT_EQ(open.hosted.store().entries().front().title, QStringLiteral("选择选项"));
    }
}

TEST(MenuFieldTests, ASelectionOutsideTheOptionsMarksNoRow) {
    // The options are 1 to 3, so 9 matches none of them.
    OpenField open(3, 9);
    for (QAbstractButton* row : open.rows()) {
        EXPECT_FALSE(dynamic_cast<KAccessibleElement*>(row)->accessibleSelected());
        const QImage image = testing::snapshot(*row, Qt::white);
        // This spot, 14 px from the right edge, stays white, so neither a mark nor a fill has been
        // drawn there.
        EXPECT_TRUE(testing::near(image.pixelColor(row->width() - 14, row->height() / 2), Qt::white));
    }
    OpenField marked(3, 2);
    const QList<QAbstractButton*> rows = marked.rows();
    EXPECT_TRUE(dynamic_cast<KAccessibleElement*>(rows[1])->accessibleSelected());
    const QImage image = testing::snapshot(*rows[1], Qt::white);
    const ThemeTokens& theme = ThemeTokens::fallback();
    // An opacity of 1 leaves the colour's own alpha as it is, and over mixes it with the white
    // that the snapshot starts from.
    EXPECT_TRUE(testing::near(image.pixelColor(4, rows[1]->height() / 2),
                              testing::over(themeColor(theme, ThemeColorSlot::accentSoft, false), 1, Qt::white)));
}

TEST(MenuFieldTests, ChoosingTheSelectedRowWritesItAgainAndCloses) {
    OpenField open(3, 2);
    // Row 1 is option 2, the one already selected. The write still goes through the binding, so
    // listeners hear of it although the value stays 2.
    open.rows()[1]->click();
    EXPECT_EQ(open.writes, 1);
    EXPECT_EQ(open.selection.get(), 2);
    EXPECT_FALSE(open.field->isOpen());
    EXPECT_TRUE(open.hosted.store().entries().empty());

    open.field->click();
    // The rows are read straight after the click, so the list has to open within it. Row 2 is
    // option 3.
    open.rows()[2]->click();
    EXPECT_EQ(open.selection.get(), 3);
}

TEST(MenuFieldTests, TextsFollowTheFontScaleWhileTheChevronAndTheListKeepTheirSize) {
    OpenField open(3, 2);
    KEnv env = KEnv::of(open.hosted.window.get());
    env.theme.fontScale = 1.2;
    // The list is already open at this point, so both the field and the open panel have to take up
    // the new scale.
    KEnv::install(open.hosted.window.get(), env);
    EXPECT_NEAR(open.field->findChild<KText*>()->style().pixelSize, 15.6, 1e-9);
    EXPECT_EQ(open.field->findChild<KText*>()->text(), QStringLiteral("2个月"));
    EXPECT_DOUBLE_EQ(open.field->findChild<KSymbolImage*>(QStringLiteral("chevron"))->side(), 10);
    const QWidget* list = open.panel()->findChild<QScrollArea*>(QStringLiteral("menuFieldList"));
    // Still 3 * 40 + 16 = 136 high, as at scale 1.
    EXPECT_EQ(list->size(), QSize(250, 136));
    // The rows are in the panel, which follows the window's theme.
    const auto* row = dynamic_cast<const KPlainButton*>(open.rows()[0]);
    ASSERT_NE(row, nullptr);
    // 15.6 is the scaled text size, 13 * 1.2. The bound is 15.6 * 1.2 + 20 = 38.72, cut to 38.
    EXPECT_GE(row->sizeHint().height(), static_cast<int>(15.6 * 1.2 + 20));
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

TEST(MenuFieldTests, AFieldInsideAPopoverOpensItsListAsAChildOfThatPopover) {
    HostedWindow hosted;
    KState<bool> shown(true);
    KState<int> selection(1);
    KPopoverContent* body = nullptr;
    kPopover(hosted.content, shown.binding(), QStringLiteral("提醒"), false, 22, [&] {
        auto* field = new KMenuField<int>({1, 2}, [](int value) { return QString::number(value); }, selection.binding());
        // The builder's field ends up inside the panel, where the name is used to find it again.
        field->setObjectName(QStringLiteral("field"));
        return field;
    });
    HostedWindow::settle();
    ASSERT_EQ(hosted.store().entries().size(), 1u);
    const UUID popover = hosted.store().entries().front().id;
    QWidget* popoverPanel = hosted.store().window(popover);
    body = popoverPanel->findChild<KPopoverContent*>();
    ASSERT_NE(body, nullptr);
    // The panel's room, less the header.
    EXPECT_EQ(KEnv::of(body->content()).overlayAvailableSize.height(), KEnv::of(body).overlayAvailableSize.height());
    EXPECT_LT(KEnv::of(body->content()).overlayAvailableSize.height(), KEnv::of(popoverPanel).overlayAvailableSize.height());

    popoverPanel->findChild<KMenuFieldBase*>(QStringLiteral("field"))->click();
    HostedWindow::settle();
    ASSERT_EQ(hosted.store().entries().size(), 2u);
    // The link is kept twice: the store's entry names the popover as its parent, and the list's
    // window is a child of the popover's window.
    EXPECT_EQ(hosted.store().entries().back().parent, popover);
    EXPECT_EQ(hosted.store().window(hosted.store().entries().back().id)->parentWidget(), popoverPanel);

    // Closing the outer popover takes the list with it.
    shown.set(false);
    EXPECT_TRUE(hosted.store().entries().empty());
}

}  // namespace
}  // namespace kelvo
