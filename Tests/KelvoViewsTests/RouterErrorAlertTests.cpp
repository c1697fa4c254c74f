/*
 * Checks the path from the router's error to an alert and back. Setting an error opens one alert
 * in the overlay host above the content, and closing that alert by any of four ways must clear the
 * error and remove the host's entry. One window serves all four rounds, so a round that left
 * something behind would disturb the next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Overlays/KAlertContent.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Theme/Text/KParagraph.hpp"
#include "Kelvo/Views/MainWindow/RouterErrorAlert.hpp"

namespace kelvo {
namespace {

void settle() {
    // Handling an event can post further ones, so the queue is run three times to let such
    // follow-up work finish.
    for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
}

struct ErrorWindow {
    UserDefaults defaults;
    ActivationPolicy policy{ActivationPolicy::Kind::accessory};
    MainWindowController windows;
    // The router takes the three members above it, so they are declared first.
    AppRouter router{defaults, policy, windows};
    QWidget window;
    KOverlayHost* host = nullptr;

    ErrorWindow() {
        auto* layout = new QVBoxLayout(&window);
        auto* content = new QWidget;
        host = new KOverlayHost(content);
        layout->addWidget(host);
        presentRouterErrors(content, router);
        window.resize(600, 400);
        window.show();
        settle();
    }

    // The host keeps an entry for each open overlay. With none there is no window to search, so
    // the result is null.
    KAlertContent* alert() const {
        if (host->store().entries().empty()) return nullptr;
        return host->store().window(host->store().entries().front().id)->findChild<KAlertContent*>();
    }
};

TEST(RouterErrorAlertTests, AnErrorShowsInTheAlertAndEveryWayOfClosingItClearsTheError) {
    ErrorWindow shown;
    EXPECT_EQ(shown.alert(), nullptr);

    enum class Close { ok, returnKey, closeButton, escape };
    for (const Close close : {Close::ok, Close::returnKey, Close::closeButton, Close::escape}) {
        shown.router.setError(QStringLiteral("这个日子已移除或移入回收站。"));
        settle();
        KAlertContent* alert = shown.alert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(shown.host->store().entries().front().title, QStringLiteral("操作未完成"));
        EXPECT_EQ(alert->message()->text(), QStringLiteral("这个日子已移除或移入回收站。"));
        ASSERT_EQ(alert->actions().size(), 1);
        EXPECT_EQ(alert->actions().front()->text(), QStringLiteral("好"));

        // Keys go to the alert's own window, not to the window beneath it.
        QWidget* panel = alert->window();
        switch (close) {
        case Close::ok: alert->actions().front()->click(); break;
        case Close::returnKey: QTest::keyClick(panel, Qt::Key_Return); break;
        case Close::closeButton: alert->header()->closeButton()->click(); break;
        case Close::escape: QTest::keyClick(panel, Qt::Key_Escape); break;
        }
        settle();
        // The number printed on failure tells which way of closing failed, from 0 for the OK
        // button to 3 for Escape.
        EXPECT_EQ(shown.router.error(), std::nullopt) << static_cast<int>(close);
        EXPECT_TRUE(shown.host->store().entries().empty()) << static_cast<int>(close);
    }
}

}  // namespace
}  // namespace kelvo
