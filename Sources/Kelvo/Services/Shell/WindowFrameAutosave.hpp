#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Keeps a window's frame in the user defaults under an autosave name: restored when attached,
// written when the window moves or is resized (after the movement settles) and when it hides.
class WindowFrameAutosave : public QObject {
    Q_OBJECT

public:
    // Lives as long as the window.
    static WindowFrameAutosave* attach(QWidget& window, UserDefaults& defaults, QString name);

    // Puts the stored frame on the window; false when none is stored or it cannot be read.
    bool restore();
    void save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowFrameAutosave(QWidget& window, UserDefaults& defaults, QString name);

    QPointer<QWidget> window_;
    UserDefaults& defaults_;
    QString name_;
    QTimer settle_;
};

}  // namespace kelvo
