#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Overlays/KPresentation.hpp"
#include "Kelvo/Theme/Text/KLineEdit.hpp"

namespace kelvo {
namespace {

// Lets the X server and the event loop catch up.
void settle() {
    for (int turn = 0; turn < 10; ++turn) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

TEST(PanelWindowTests, TheTopPanelStaysAboveTheMainWindowAndHoldsTheKeyboard) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* content = new QWidget;
    auto* host = new KOverlayHost(content);
    layout->addWidget(host);
    window.setGeometry(40, 40, 700, 500);
    KState<bool> open(true);
    KLineEdit* field = nullptr;
    kSheet(content, open.binding(), QStringLiteral("表"), [&] {
        auto* sheet = new QWidget;
        sheet->setFixedSize(260, 160);
        field = new KLineEdit(sheet);
        field->setGeometry(20, 20, 200, 30);
        field->setFocus();
        return sheet;
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    QWidget* panel = host->store().window(host->store().entries().front().id);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    settle();

    const QPoint panelCentre = panel->geometry().center();
    EXPECT_EQ(QApplication::topLevelAt(panelCentre), panel);
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
    field->setFocus();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), field);

    // A click on the (dimmed) main window beside the panel, which a window manager answers by
    // raising and activating that window, leaves the panel on top and holding the keyboard.
    QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(10, 10));
    window.raise();
    window.activateWindow();
    settle();
    EXPECT_EQ(QApplication::topLevelAt(panelCentre), panel);
    EXPECT_EQ(host->store().entries().size(), 1u);
    EXPECT_TRUE(QTest::qWaitForWindowActive(panel));

    QTest::keyClicks(field, QStringLiteral("ab"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
}

}  // namespace
}  // namespace kelvo
