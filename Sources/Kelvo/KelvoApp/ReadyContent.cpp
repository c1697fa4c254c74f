#include "Kelvo/KelvoApp/ReadyContent.hpp"

#include "Kelvo/Services/AppSurface.hpp"
#include "Kelvo/Theme/KOverlayHost.hpp"
#include "Kelvo/Views/KOverlayWindowsAdapter.hpp"
#include "Kelvo/Views/RouterErrorAlert.hpp"

namespace kelvo {

QWidget* makeReadyContent(QWidget* days, AppRouter& router, MainWindowController& windows) {
    auto* host = new KOverlayHost(days);
    new KOverlayWindowsAdapter(*host, windows);
    presentRouterErrors(days, router);
    return new AppSurface(host);
}

}  // namespace kelvo
