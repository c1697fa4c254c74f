/*
 * Wraps the days widget from the inside out: overlay host first, themed surface last. The surface
 * is the widget returned, so MainWindow's cast of its content to AppSurface succeeds and the menu
 * bar can follow the colours.
 */
#include "Kelvo/KelvoApp/ReadyContent.hpp"

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Shell/AppSurface.hpp"
#include "Kelvo/Theme/Overlays/KOverlayHost.hpp"
#include "Kelvo/Views/MainWindow/KOverlayWindowsAdapter.hpp"
#include "Kelvo/Views/MainWindow/RouterErrorAlert.hpp"
#include "Kelvo/Views/MainWindow/SurfaceEnvironment.hpp"

namespace kelvo {

QWidget* makeReadyContent(QWidget* days, AppRouter& router, MainWindowController& windows) {
    auto* host = new KOverlayHost(days);
    new KOverlayWindowsAdapter(*host, windows);
    presentRouterErrors(days, router);
    auto* surface = new AppSurface(host);
    followSurface(*surface, [](const std::string& fileName) { return IconStore::shared().load(fileName); });
    return surface;
}

}  // namespace kelvo
