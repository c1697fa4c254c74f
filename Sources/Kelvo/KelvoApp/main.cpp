#include <chrono>
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDBusConnection>
#include <QMessageBox>

#include "Kelvo/KelvoApp/FreedMemoryReturn.hpp"
#include "Kelvo/KelvoApp/GuardedApplication.hpp"
#include "Kelvo/KelvoApp/KelvoApplication.hpp"
#include "Kelvo/KelvoApp/LaunchArguments.hpp"
#include "Kelvo/KelvoApp/LaunchTrace.hpp"
#include "Kelvo/KelvoApp/QtTranslations.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"
#include "KelvoFiles/FolderLock.hpp"
#include "KelvoFiles/HomeFolders.hpp"
#include "KelvoPlatform/AppPaths.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/Desktop/DesktopEntry.hpp"
#include "KelvoPlatform/Desktop/SingleInstance.hpp"
#include "KelvoPlatform/Notifications/ReminderDelivery.hpp"

namespace {

// How long a launch waits for a running Kelvo that does not answer (busy, or stopped) before it
// gives up rather than open the store beside it.
constexpr std::chrono::seconds runningKelvoPatience{30};

QString busyMessage() {
    return QStringLiteral("Kelvo 已经在运行，但 %1 秒内没有响应。为免两个 Kelvo 同时改动你的日子，这次没有再打开。"
                          "请稍后再试；如果一直这样，请先退出正在运行的 Kelvo。")
        .arg(runningKelvoPatience.count());
}

QString lockFailedMessage(const std::filesystem::path& folder) {
    return QStringLiteral("Kelvo 无法锁定数据文件夹“%1”，为免与另一个 Kelvo 同时改动你的日子，没有打开。"
                          "请确认这个文件夹可以写入。")
        .arg(QString::fromStdString(folder.string()));
}

QStringList commandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int index = 0; index < argc; ++index) arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

void print(std::FILE* stream, const QString& text) { std::fputs(text.toUtf8().constData(), stream); }

QString versionText() {
    const kelvo::BundleInfo& bundle = kelvo::BundleInfo::main();
    return QStringLiteral("Kelvo %1 (%2)\n")
        .arg(QString::fromStdString(bundle.shortVersion().value_or("?")), QString::fromStdString(bundle.buildNumber().value_or("?")));
}

// Keeps the launcher that names this program as the handler of Kelvo's links; choosing it as the
// handler stays the user's decision.
void updateLinkHandlerEntry(const std::string& bundleIdentifier) {
    const std::filesystem::path program = QCoreApplication::applicationFilePath().toStdString();
    const std::string entry = kelvo::DesktopEntry::linkHandler(program, kelvo::WidgetDeepLink::scheme(kelvo::AppRuntime::isPreview()));
    const std::filesystem::path file = kelvo::HomeFolders::dataHome() / "applications" / (bundleIdentifier + ".desktop");
    if (const std::error_code error = kelvo::DesktopEntry::writeIfDifferent(file, entry)) {
        std::fprintf(stderr, "kelvo: cannot write %s: %s\n", file.c_str(), error.message().c_str());
    }
}

// A reminder's timer of the user manager fired: show it if it is still due, without a window and
// without asking a running Kelvo, which shows it itself when its own timer comes first.
int deliverReminder(int argc, char* argv[], const std::string& requestID) {
    QCoreApplication application(argc, argv);
    const kelvo::AppPaths paths = kelvo::AppPaths::current();
    const kelvo::FreedesktopNotifier notifier(QDBusConnection::sessionBus(), paths.bundleIdentifier());
    return kelvo::ReminderDelivery::deliver(paths.applicationSupport() / "notifications.json", notifier, requestID) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    kelvo::FreedMemoryReturn::keepThresholdsFixed();
    kelvo::LaunchTrace::start();
    const kelvo::LaunchArguments arguments = kelvo::LaunchArguments::parse(commandLine(argc, argv));
    switch (arguments.action) {
    case kelvo::LaunchArguments::Action::showHelp:
        print(stdout, kelvo::LaunchArguments::helpText(
                          QString::fromStdString(std::string(kelvo::WidgetDeepLink::scheme(kelvo::AppRuntime::isPreview())))));
        return 0;
    case kelvo::LaunchArguments::Action::showVersion: print(stdout, versionText()); return 0;
    case kelvo::LaunchArguments::Action::refuse:
        print(stderr, QStringLiteral("kelvo: %1\n").arg(arguments.refusal));
        return kelvo::LaunchArguments::refusedStatus;
    case kelvo::LaunchArguments::Action::deliverReminder:
        return deliverReminder(argc, argv, arguments.reminderID.toStdString());
    case kelvo::LaunchArguments::Action::run: break;
    }
    if (!arguments.tracePath.isEmpty()) {
        if (const QString failure = kelvo::LaunchTrace::writeTo(arguments.tracePath, arguments.traceStalls); !failure.isEmpty()) {
            print(stderr, QStringLiteral("kelvo: %1\n").arg(failure));
            return 1;
        }
    }
    const std::string bundleIdentifier =
        kelvo::BundleInfo::main().bundleIdentifier().value_or(std::string(kelvo::BundleInfo::previewBundleIdentifier));
    const QString& link = arguments.link;

    kelvo::SingleInstance instance(kelvo::SingleInstance::socketPath(bundleIdentifier));
    // Every store lies below this folder. Held for the whole run; the kernel lets go of it when
    // the process ends, however it ends.
    kelvo::FolderLock storeLock(kelvo::AppPaths::current().defaultStoreDirectory());
    // Why this launch leaves without opening the store, for the user to read.
    QString refusal;
    switch (instance.claim(link, storeLock, runningKelvoPatience)) {
    case kelvo::SingleInstance::Claim::handedOver: return 0;
    case kelvo::SingleInstance::Claim::refused:
        std::fprintf(stderr, "kelvo: %s\n", qPrintable(instance.failure()));
        return 1;
    case kelvo::SingleInstance::Claim::busy: refusal = busyMessage(); break;
    case kelvo::SingleInstance::Claim::lockFailed:
        std::fprintf(stderr, "kelvo: %s\n", qPrintable(instance.failure()));
        refusal = lockFailedMessage(storeLock.folder());
        break;
    case kelvo::SingleInstance::Claim::owner: break;
    }
    if (!refusal.isEmpty()) std::fprintf(stderr, "kelvo: %s\n", refusal.toUtf8().constData());

    // Panels place their own windows only under X11; on Wayland this runs through XWayland.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    kelvo::GuardedApplication application(argc, argv);
    kelvo::QtTranslations::install(kelvo::QtTranslations::systemFolder());
    if (!refusal.isEmpty()) {
        // Started from a launcher, nobody reads stderr; on a screen nobody sees, a box would only wait.
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            QMessageBox::warning(nullptr, QStringLiteral("Kelvo"), refusal);
        return 1;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromStdString(bundleIdentifier));
    if (!instance.listen()) {
        std::fprintf(stderr, "kelvo: %s\n", qPrintable(instance.failure()));
        return 1;
    }
    updateLinkHandlerEntry(bundleIdentifier);

    kelvo::KelvoApplication kelvoApplication(instance);
    kelvoApplication.start(link);
    return QApplication::exec();
}
