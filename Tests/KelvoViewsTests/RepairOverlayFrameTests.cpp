/*
 * Shows the repair overlay's frame in a real window and checks its keyboard behaviour and its
 * size. The room on offer and the dismiss action reach the frame through the environment installed
 * on the window, so a test sets the room and counts dismissals without an overlay host. Tab order
 * is read by walking Qt's focus chain, which has to stay right when the body is replaced and when
 * the frame moves to another window.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Views/Repair/RepairOverlayFrame.hpp"
#include "ViewsHarness.hpp"

namespace kelvo {
namespace {

// The body has no parent when it is returned; the frame takes it in through setBody. Each button's
// object name equals its text, so the Tab order can be compared as names.
QWidget* twoButtons(const char* first, const char* second) {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    for (const char* name : {first, second}) {
        auto* button = new QPushButton(QString::fromLatin1(name));
        button->setObjectName(QString::fromLatin1(name));
        layout->addWidget(button);
    }
    // A last child that takes no focus, as a row's label.
    layout->addWidget(new QWidget);
    return body;
}

struct ShownFrame {
    explicit ShownFrame(QSizeF room) {
        KEnv env;
        env.overlayAvailableSize = room;
        env.dismiss = [this] { ++dismissals; };
        // The window carries the environment before the frame joins it. The dismiss closure
        // captures this object, so a ShownFrame must stay where it was built.
        KEnv::install(&window, env);
        auto* leading = new QPushButton(QStringLiteral("leading"));
        leading->setObjectName(QStringLiteral("leading"));
        frame = new RepairOverlayFrame(QStringLiteral("标题"), QStringLiteral("关闭"), QSize(520, 480), leading);
        (new QVBoxLayout(&window))->addWidget(frame);
        window.show();
        testing::settle();
    }

    // The Tab order from the close button, by object name, once round.
    std::vector<std::string> tabOrder() const {
        std::vector<std::string> names;
        QWidget* start = frame->header()->closeButton();
        // The focus chain is a ring, so the walk ends on coming back to the close button, which is
        // itself not listed. Hidden widgets, those Tab skips and those outside the frame are
        // passed over.
        for (QWidget* widget = start->nextInFocusChain(); widget != start; widget = widget->nextInFocusChain()) {
            if (widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus) && frame->isAncestorOf(widget))
                names.push_back(widget->objectName().toStdString());
        }
        return names;
    }

    QWidget window;
    RepairOverlayFrame* frame = nullptr;
    int dismissals = 0;
};

TEST(RepairOverlayFrameTests, TabGoesThroughTheBodyBeforeTheFooterWhateverBodyCameLast) {
    ShownFrame shown({700, 600});
    shown.frame->doneButton()->setObjectName(QStringLiteral("done"));
    shown.frame->setBody(twoButtons("a", "b"));
    testing::settle();
    EXPECT_EQ(shown.tabOrder(), (std::vector<std::string>{"a", "b", "leading", "done"}));

    // The new body's buttons are created after the footer's, so creation order alone would put
    // them last. The earlier "a" and "b" must be gone from the order.
    shown.frame->setBody(twoButtons("c", "d"));
    testing::settle();
    EXPECT_EQ(shown.tabOrder(), (std::vector<std::string>{"c", "d", "leading", "done"}));

    // An overlay's content moves into the panel window that shows it.
    QWidget panel;
    // The panel gets the same environment before the frame is moved in. Adding the frame to the
    // panel's layout reparents it, and the panel then owns it.
    KEnv::install(&panel, KEnv::of(&shown.window));
    (new QVBoxLayout(&panel))->addWidget(shown.frame);
    panel.show();
    testing::settle();
    EXPECT_EQ(shown.tabOrder(), (std::vector<std::string>{"c", "d", "leading", "done"}));
}

TEST(RepairOverlayFrameTests, TakesTheRoomUpToItsLargestSizeAndReturnPressesDone) {
    struct Case {
        QSizeF room;
        QSize expected;
    };
    // Each side is the smaller of the room and the largest size: 700 by 600 is capped at 520 by
    // 480, while 400 by 300 is taken whole.
    for (const Case& c : std::vector<Case>{{{700, 600}, {520, 480}}, {{400, 300}, {400, 300}}}) {
        ShownFrame shown(c.room);
        EXPECT_EQ(shown.frame->size(), c.expected);
        QTest::keyClick(shown.frame, Qt::Key_Return);
        EXPECT_EQ(shown.dismissals, 1);
    }
}

}  // namespace
}  // namespace kelvo
