#pragma once

#include <QObject>

namespace kelvo {

// The floating windows (sheets, popovers, alerts) that belong to the main window, as the window
// controller sees them; the interface kit's overlay store stands behind it.
class OverlayWindows : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void showWindows() = 0;
    virtual void hideWindows() = 0;
    virtual int entryCount() const = 0;
    // Closes the topmost overlay, as its own close button would.
    virtual void closeTop() = 0;
};

}  // namespace kelvo
