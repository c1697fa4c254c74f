#pragma once

#include <QObject>

namespace kelvo {

// Whether the application presents itself with windows or only as its tray item. Linux has no
// Dock to take an icon from: `regular` lets Kelvo's windows show and appear in the taskbar;
// `accessory` leaves only the tray item, and whoever sets it hides the windows.
class ActivationPolicy : public QObject {
    Q_OBJECT

public:
    enum class Kind { regular, accessory };

    explicit ActivationPolicy(Kind initial = Kind::regular, QObject* parent = nullptr);

    // The process's own, made on first use on the main thread.
    static ActivationPolicy& shared();

    Kind current() const { return current_; }
    void set(Kind kind);

signals:
    void changed();

private:
    Kind current_;
};

}  // namespace kelvo
