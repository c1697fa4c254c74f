/*
 * Keeps a copy of the login item's status beside the service that owns the real one, and reads it
 * again around every change. A change runs from setEnabled through the service to finish, which
 * ends both directions: registration returns its result directly, while removal hands it to a
 * callback. isUpdating_ spans that time and keeps a second change out.
 */
#include "Kelvo/Services/Shell/LoginItemController.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "Kelvo/Services/Shell/PreviewLoginItemService.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/Desktop/XdgAutostartService.hpp"

namespace kelvo {

// status_ is declared before service_, so it is initialised first and reads the parameter before
// the move empties it. The service must not be null.
LoginItemController::LoginItemController(std::unique_ptr<LoginItemService> service, bool isSimulated, QObject* parent)
    : QObject(parent), status_(service->status()), isSimulated_(isSimulated), service_(std::move(service)) {}

LoginItemController& LoginItemController::shared() {
    static LoginItemController* const instance = [] {
        const bool system = BundleInfo::main().bundleIdentifier() == BundleInfo::releaseBundleIdentifier &&
                            !AppRuntime::isPreview();
        if (!system) return new LoginItemController(std::make_unique<PreviewLoginItemService>(), true);
        auto service = std::make_unique<XdgAutostartService>(
            XdgAutostartService::standardFolder(), std::string(BundleInfo::releaseBundleIdentifier),
            QCoreApplication::applicationFilePath().toStdString(), [](const std::filesystem::path& folder) {
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
            });
        return new LoginItemController(std::move(service), false);
    }();
    return *instance;
}

bool LoginItemController::isOn() const {
    return status_ == LoginItemStatus::enabled || status_ == LoginItemStatus::requiresApproval;
}

void LoginItemController::refresh() {
    const LoginItemStatus read = service_->status();
    // An error message belongs to the status it was shown with, so it goes once the status has
    // moved on.
    if (read != status_) lastError_.reset();
    status_ = read;
}

void LoginItemController::setEnabled(bool enabled) {
    if (isUpdating_) return;
    // The item can change outside the application, so the request is compared with a fresh status,
    // not the copy.
    refresh();
    if (isOn() == enabled) return;
    isUpdating_ = true;
    lastError_.reset();
    if (enabled) {
        finish(service_->registerItem());
    } else {
        service_->unregisterItem([this](LoginItemService::Failure failure) { finish(std::move(failure)); });
    }
}

void LoginItemController::finish(LoginItemService::Failure failure) {
    if (failure) lastError_ = QStringLiteral("未能更改开机自启动：") + QString::fromStdString(*failure);
    // Read back even after success, since a registration may end as requiresApproval and not
    // enabled.
    status_ = service_->status();
    // Cleared before the signal, so a slot connected to changed can call setEnabled again.
    isUpdating_ = false;
    emit changed();
}

void LoginItemController::openSystemSettings() { service_->openSystemSettings(); }

}  // namespace kelvo
