#include "Kelvo/KelvoApp/ReadyContent.hpp"

#include "Kelvo/Services/AppSurface.hpp"
#include "Kelvo/Services/IconStore.hpp"
#include "Kelvo/Theme/KOverlayHost.hpp"
#include "Kelvo/Views/KOverlayWindowsAdapter.hpp"
#include "Kelvo/Views/RouterErrorAlert.hpp"
#include "Kelvo/Views/SurfaceEnvironment.hpp"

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
