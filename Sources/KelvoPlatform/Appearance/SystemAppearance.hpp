#pragma once

#include <QObject>

namespace kelvo {

// The colour scheme of the desktop: dark or light. PortalSystemAppearance follows the real one; a
// plain SystemAppearance is the fake for tests, which set it themselves.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    explicit SystemAppearance(bool dark = false, QObject* parent = nullptr) : QObject(parent), dark_(dark) {}

    // The process's own, following the desktop; made on first use on the main thread.
    static SystemAppearance& shared();

    bool isDark() const { return dark_; }
    // Announces only a real change.
    void setDark(bool dark);

signals:
    void changed();

private:
    bool dark_;
};

}  // namespace kelvo
