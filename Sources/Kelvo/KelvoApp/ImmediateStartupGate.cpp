/*
 * Opens the store one event-loop turn after prepare(), then reports ready. openOffline() reaches
 * the same setReady(), whose flag keeps becameReady from being emitted twice.
 */
#include "Kelvo/KelvoApp/ImmediateStartupGate.hpp"

#include <QTimer>

namespace kelvo {

ImmediateStartupGate::ImmediateStartupGate(std::function<void()> openStore, QObject* parent)
    : StartupGate(parent), openStore_(std::move(openStore)) {}

void ImmediateStartupGate::prepare() {
    if (preparing_) return;
    preparing_ = true;
    QTimer::singleShot(0, this, [this] {
        if (openStore_) openStore_();
        setReady();
    });
}

void ImmediateStartupGate::setReady() {
    if (ready_) return;
    ready_ = true;
    emit becameReady();
}

}  // namespace kelvo
