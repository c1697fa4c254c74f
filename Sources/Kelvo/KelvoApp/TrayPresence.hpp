#pragma once

#include <optional>

#include <QObject>

namespace kelvo {

// Whether a tray item is on screen now, so that returning to the tray leaves a way back, and
// whether the desktop has a tray to show one in.
class TrayPresence : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isTrayItemShown() const = 0;
    // None until it is known.
    virtual std::optional<bool> hasTray() const = 0;

signals:
    void hasTrayChanged();
};

}  // namespace kelvo
