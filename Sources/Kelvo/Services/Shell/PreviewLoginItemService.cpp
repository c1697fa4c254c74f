/*
 * Keeps the login item's state in one member: registering flips it at once, while unregistering
 * flips it and reports success from a zero-delay timer on the application object.
 */
#include "Kelvo/Services/Shell/PreviewLoginItemService.hpp"

#include <QCoreApplication>
#include <QTimer>

namespace kelvo {

LoginItemService::Failure PreviewLoginItemService::registerItem() {
    status_ = LoginItemStatus::enabled;
    return std::nullopt;
}

void PreviewLoginItemService::unregisterItem(std::function<void(Failure)> completion) {
    QTimer::singleShot(0, QCoreApplication::instance(), [this, completion = std::move(completion)] {
        status_ = LoginItemStatus::notRegistered;
        completion(std::nullopt);
    });
}

}  // namespace kelvo
