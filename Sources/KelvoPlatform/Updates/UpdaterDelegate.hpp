#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "KelvoPlatform/Updates/UpdateItem.hpp"

namespace kelvo {

// What the updater tells the application about a cycle.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;

    virtual void updaterWillInstallUpdate(const UpdateItem& item) = 0;
    virtual void updaterUserMadeChoice(UpdateChoice choice, const UpdateItem& item, const UpdateState& state) = 0;
    // The update waits for the quit; calling `installNow` installs it at once. Answering false
    // leaves it waiting for the quit.
    virtual bool updaterWillInstallUpdateOnQuit(const UpdateItem& item, std::function<void()> installNow) = 0;
    virtual void updaterDidAbort(const QString& error) = 0;
    virtual void updaterDidFinishUpdateCycle(const std::optional<QString>& error) = 0;
};

}  // namespace kelvo
