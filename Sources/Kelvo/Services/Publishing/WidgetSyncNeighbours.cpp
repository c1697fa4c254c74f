#include "Kelvo/Services/Publishing/WidgetSyncNeighbours.hpp"

#include <utility>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Appearance/ThemeStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"

namespace kelvo {

std::optional<std::string> ApplicationWidgetSyncNeighbours::startupError() const {
    return DataController::shared().startupError();
}

bool ApplicationWidgetSyncNeighbours::isPinned(const UUID& eventID) const { return PinStore::shared().isPinned(eventID); }

std::optional<QImage> ApplicationWidgetSyncNeighbours::loadThumbnail(const std::string& iconFile, double pointSize,
                                                                     double cornerRadius) {
    return IconStore::shared().loadThumbnail(iconFile, pointSize, cornerRadius);
}

ThemeTokens ApplicationWidgetSyncNeighbours::theme(const std::string& id, bool dark) const {
    return ThemeStore::shared().theme(id, dark);
}

void ApplicationWidgetSyncNeighbours::observeThemeChanges(QObject* context, std::function<void()> handler) {
    QObject::connect(&ThemeStore::shared(), &ThemeStore::didChange, context, std::move(handler), Qt::QueuedConnection);
}

bool ApplicationWidgetSyncNeighbours::requiresRestart() const { return AccountGuard::shared().requiresRestart(); }

}  // namespace kelvo
