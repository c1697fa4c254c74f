#include "Kelvo/Services/Publishing/WidgetSyncNeighbours.hpp"

#include <memory>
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

// An icon store of its own on the current folder: its cache is all the state it keeps, and only
// the one build it is handed to draws with it, so the shared store stays the main thread's.
WidgetSyncNeighbours::ThumbnailSource ApplicationWidgetSyncNeighbours::thumbnailSource() {
    auto icons = std::make_shared<IconStore>([folder = IconStore::shared().directory()] { return folder; });
    return [icons](const std::string& iconFile, double pointSize, double cornerRadius) {
        return icons->loadThumbnail(iconFile, pointSize, cornerRadius);
    };
}

ThemeTokens ApplicationWidgetSyncNeighbours::theme(const std::string& id, bool dark) const {
    return ThemeStore::shared().theme(id, dark);
}

void ApplicationWidgetSyncNeighbours::observeThemeChanges(QObject* context, std::function<void()> handler) {
    QObject::connect(&ThemeStore::shared(), &ThemeStore::didChange, context, std::move(handler), Qt::QueuedConnection);
}

bool ApplicationWidgetSyncNeighbours::requiresRestart() const { return AccountGuard::shared().requiresRestart(); }

}  // namespace kelvo
