// An exception a slot lets escape does not end the run: the application guard shows its sentence in
// the main window's alert and the event loop goes on.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QCoreApplication>
#include <QTimer>

#include "Kelvo/KelvoApp/GuardedApplication.hpp"
#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "ShellHarness.hpp"

namespace kelvo {
namespace {

// One row of the table: raise is the slot's body that throws, and shown is the sentence the alert
// must carry.
struct Escape {
    const char* label;
    std::function<void()> raise;
    QString shown;
};

TEST(GuardedApplicationTests, AnExceptionOutOfASlotIsShownInTheAlertAndTheRunGoesOn) {
    GuardedApplication* application = GuardedApplication::instance();
    ASSERT_NE(application, nullptr) << "the tests run on the application the program uses";
    const QString unexpected = QStringLiteral("Kelvo 遇到了意外的错误，刚才的操作没有完成。");
    // A ModelStoreError brings its own sentence to the user. The logic_error's text is replaced by
    // the general sentence, and so is the thrown int, which has no message to read.
    const std::vector<Escape> escapes{
        {"a store error",
         [] { throw ModelStoreError(ModelStoreError::Kind::busy, "数据文件正被其他程序占用，请稍后再试。"); },
         QStringLiteral("数据文件正被其他程序占用，请稍后再试。")},
        {"a developer's error", [] { throw std::logic_error("the object belongs to another context"); }, unexpected},
        {"not an exception class", [] { throw 42; }, unexpected},
    };
    for (const Escape& escape : escapes) {
        SCOPED_TRACE(escape.label);
        testing::ShellHarness harness;
        application->setReport([&harness](const QString& message) { harness.router.setError(message); });
        bool laterSlotRan = false;
        // The throwing slot is queued first, so laterSlotRan turns true only if the loop survives
        // the exception.
        QTimer::singleShot(0, escape.raise);
        QTimer::singleShot(0, [&laterSlotRan] { laterSlotRan = true; });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(laterSlotRan);
        EXPECT_EQ(harness.router.error(), escape.shown);
        // The application outlives this pass's harness, so the report that refers to its router is
        // taken back before the harness is destroyed.
        application->setReport({});
    }
}

}  // namespace
}  // namespace kelvo
