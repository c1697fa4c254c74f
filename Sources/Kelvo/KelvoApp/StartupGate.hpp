#pragma once

#include <QObject>

namespace kelvo {

// What the application reads of the start-up gate: whether the store may be shown, and the
// account guard's few entry points the shell calls.
class StartupGate : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool ready() const = 0;
    // Starts the preparation once; later calls join it.
    virtual void prepare() = 0;
    // The waiting view's "先以本地副本打开": ready at once, whatever the preparation still does.
    virtual void openOffline() = 0;
    virtual void retryAccountVerificationIfNeeded() = 0;
    virtual bool requiresRestart() const = 0;

signals:
    // Raised once, when ready turns true; the gate never returns to false.
    void becameReady();
};

}  // namespace kelvo
