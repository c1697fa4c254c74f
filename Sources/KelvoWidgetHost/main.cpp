// KelvoWidgetHost: stands in for the desktop's widget layer. It loads the widget bundles, shows
// the placed widgets, answers reloads on the session bus and draws any widget to PNG on request.
#include <csignal>
#include <cstdio>

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimeZone>

#include <sys/socket.h>
#include <unistd.h>

#include "BundleLoader.hpp"
#include "ColorScheme.hpp"
#include "ConfigurationDialog.hpp"
#include "GalleryDialog.hpp"
#include "HostBus.hpp"
#include "HostFiles.hpp"
#include "RenderCommand.hpp"
#include "WidgetHost.hpp"

namespace {

// The handler writes to [1] and the event loop reads from [0].
int signalPipe[2] = {-1, -1};

// Runs in signal context, where few calls are allowed: write is one of them, Qt's functions are
// not. The real work is left to the notifier.
void forwardSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop normally, so that nothing is cut off mid-write.
void quitOnTermination(QCoreApplication& application) {
    // Made before the handlers are installed, so the handler never writes to -1. On failure the
    // signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] {
        char byte;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        application.quit();
    });
    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Tested on argv because the kind of application object depends on it; "render" must be the
    // first argument.
    if (argc > 1 && QByteArray(argv[1]) == "render") {
        // No window and no bus: a plain GUI application for fonts and painting.
        QGuiApplication application(argc, argv);
        kelvo::BundleLoader loader;
        loader.load(kelvo::BundleLoader::searchFolders());
        // Drops the program name and the word "render".
        QStringList arguments = application.arguments().mid(2);
        return kelvo::RenderCommand::run(arguments, loader.bundles());
    }

    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("KelvoWidgetHost"));
    // The host keeps running with no widget placed, and closing the gallery or a settings dialog
    // must not end it.
    application.setQuitOnLastWindowClosed(false);
    const bool gallery = application.arguments().contains(QStringLiteral("--gallery"));

    // Declared before the host and so destroyed after it, as the host keeps the bundle pointers it
    // gets from here.
    kelvo::BundleLoader loader;
    loader.load(kelvo::BundleLoader::searchFolders());
    kelvo::WidgetHost host(loader.bundles(), kelvo::WidgetPlacementStore(kelvo::WidgetPlacementStore::defaultPath()),
                           {[] { return QDateTime::currentDateTimeUtc(); }, QTimeZone::systemTimeZoneId(),
                            kelvo::LinkOpener::desktop(), true});
    auto* bus = new kelvo::HostBus(host);
    // Comes before host.start(), so a second process leaves without loading placements or showing
    // windows.
    if (!bus->registerOnSessionBus()) {
        // Another host runs: it alone shows the widgets.
        if (gallery) kelvo::HostBus::askRunningHostToShowGallery();
        return 0;
    }
    quitOnTermination(application);

    kelvo::ColorScheme colors;
    // Set before start, so the first paint already has the right scheme.
    host.setScheme(colors.scheme());
    QObject::connect(&colors, &kelvo::ColorScheme::changed, &host, [&] { host.setScheme(colors.scheme()); });

    const kelvo::HostFiles files(QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    QObject::connect(&host, &kelvo::WidgetHost::placementsChanged, &host,
                     [&] { files.update(!host.placedWidgets().isEmpty()); });

    // Becomes null when the closed dialog is deleted. While it is open, a further request only
    // brings it to the front.
    QPointer<kelvo::GalleryDialog> galleryDialog;
    QObject::connect(&host, &kelvo::WidgetHost::galleryRequested, &host, [&] {
        if (!galleryDialog) {
            galleryDialog = new kelvo::GalleryDialog(host);
            galleryDialog->setAttribute(Qt::WA_DeleteOnClose);
        }
        galleryDialog->show();
        galleryDialog->raise();
        galleryDialog->activateWindow();
    });
    QObject::connect(&host, &kelvo::WidgetHost::editRequested, &host, [&](const QString& id) {
        // Unlike the gallery, each request opens a dialog of its own, which deletes itself on
        // closing.
        auto* dialog = new kelvo::ConfigurationDialog(host, id);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    });

    host.start();
    // start() loads the placements without emitting placementsChanged, so the first update is made
    // by hand.
    files.update(!host.placedWidgets().isEmpty());
    // Emitted only after the handler above is connected; sooner, it would be lost.
    if (gallery) emit host.galleryRequested();
    return application.exec();
}
