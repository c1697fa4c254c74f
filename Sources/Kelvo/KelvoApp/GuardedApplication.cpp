#include "Kelvo/KelvoApp/GuardedApplication.hpp"

#include <cstdio>
#include <exception>
#include <utility>

#include <QMetaObject>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"

namespace kelvo {
namespace {

// For what carries no sentence a user reads: any other exception speaks to developers.
constexpr const char* unexpectedFailure = "Kelvo 遇到了意外的错误，刚才的操作没有完成。";

// The sentence to show of the exception being handled, and what is logged of it.
std::pair<QString, QString> describeCurrentException() {
    try {
        throw;
    } catch (const ModelStoreError& error) {
        return {QString::fromUtf8(error.what()), QString::fromUtf8(error.what())};
    } catch (const EventValidationError& error) {
        return {QString::fromUtf8(error.what()), QString::fromUtf8(error.what())};
    } catch (const FileError& error) {
        return {QString::fromUtf8(error.what()), QString::fromUtf8(error.what())};
    } catch (const std::exception& error) {
        return {QString::fromUtf8(unexpectedFailure), QString::fromUtf8(error.what())};
    } catch (...) {
        return {QString::fromUtf8(unexpectedFailure), QStringLiteral("(not a std::exception)")};
    }
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

GuardedApplication* GuardedApplication::instance() {
    return qobject_cast<GuardedApplication*>(QCoreApplication::instance());
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const auto [message, detail] = describeCurrentException();
        std::fprintf(stderr, "Kelvo: an exception escaped an event handler: %s\n", detail.toUtf8().constData());
        reportEscaped(message);
    }
    return false;
}

void GuardedApplication::reportEscaped(const QString& message) {
    if (!report_) return;
    // The failed handler may have left its objects half-changed; the alert comes on a later turn,
    // once its caller has unwound.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            try {
                report_(message);
            } catch (...) {
                // Nothing is left to show it with.
            }
        },
        Qt::QueuedConnection);
}

}  // namespace kelvo
