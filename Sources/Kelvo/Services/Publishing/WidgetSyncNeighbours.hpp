#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QImage>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"

class QObject;

namespace kelvo {

// What widget publishing reads of the store owner, the pin store, the icon and theme stores and
// the account guard.
class WidgetSyncNeighbours {
public:
    virtual ~WidgetSyncNeighbours() = default;

    // The store's start-up error; while present nothing is published.
    virtual std::optional<std::string> startupError() const = 0;
    virtual bool isPinned(const UUID& eventID) const = 0;
    // The custom icon as a rounded square of `pointSize` points at pixel ratio 2.
    using ThumbnailSource =
        std::function<std::optional<QImage>(const std::string& iconFile, double pointSize, double cornerRadius)>;
    // Taken on the main thread for one archive; what it gives is then used on one other thread.
    virtual ThumbnailSource thumbnailSource() = 0;
    virtual ThemeTokens theme(const std::string& id, bool dark) const = 0;
    // Calls `handler` on a later turn of `context`'s thread after every change of the custom themes.
    virtual void observeThemeChanges(QObject* context, std::function<void()> handler) = 0;
    virtual bool requiresRestart() const = 0;
};

// The process's own neighbours: DataController, PinStore, IconStore, ThemeStore and AccountGuard
// as they are shared, each reached at its first use.
class ApplicationWidgetSyncNeighbours : public WidgetSyncNeighbours {
public:
    std::optional<std::string> startupError() const override;
    bool isPinned(const UUID& eventID) const override;
    ThumbnailSource thumbnailSource() override;
    ThemeTokens theme(const std::string& id, bool dark) const override;
    void observeThemeChanges(QObject* context, std::function<void()> handler) override;
    bool requiresRestart() const override;
};

}  // namespace kelvo
