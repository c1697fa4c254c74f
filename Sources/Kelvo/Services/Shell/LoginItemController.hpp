#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "KelvoPlatform/Desktop/LoginItemService.hpp"

namespace kelvo {

// Mirrors whether Kelvo starts at login, changes it on request and keeps the last failure as the
// sentence the settings show. Main thread only.
class LoginItemController : public QObject {
    Q_OBJECT

public:
    LoginItemController(std::unique_ptr<LoginItemService> service, bool isSimulated, QObject* parent = nullptr);

    // The process's own: the XDG autostart entry only for the release identity outside test runs,
    // the simulated service otherwise.
    static LoginItemController& shared();

    LoginItemStatus status() const { return status_; }
    bool isUpdating() const { return isUpdating_; }
    const std::optional<QString>& lastError() const { return lastError_; }
    bool isSimulated() const { return isSimulated_; }
    // A registration waiting for approval counts as on.
    bool isOn() const;

    void refresh();
    // A request made while another change runs is dropped; `changed` follows every finished change.
    void setEnabled(bool enabled);
    void openSystemSettings();

signals:
    void changed();

private:
    void finish(LoginItemService::Failure failure);

    LoginItemStatus status_;
    bool isUpdating_ = false;
    std::optional<QString> lastError_;
    bool isSimulated_;
    std::unique_ptr<LoginItemService> service_;
};

}  // namespace kelvo
