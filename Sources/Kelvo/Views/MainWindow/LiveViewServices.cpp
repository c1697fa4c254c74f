/*
 * Relays the services' signals as the views' own, turns a failed attachment lookup into an empty
 * answer, and keeps the account message up to date by reading it again.
 */
#include "Kelvo/Views/MainWindow/LiveViewServices.hpp"

#include <QPointer>

namespace kelvo {

std::optional<std::string> LiveViewStore::attachmentData(const EventSyncPayload& payload, ModelContext& context) {
    // A version whose image cannot be looked up shows that it is not here; it is no error.
    try {
        return controller_.revisionStore().attachmentData(payload, context, false);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

LiveViewPins::LiveViewPins(PinStore& pins) : pins_(pins) {
    connect(&pins_, &PinStore::pinnedIDChanged, this, &ViewPins::pinnedIDChanged);
}

LiveViewWriteGuard::LiveViewWriteGuard(AccountGuard& guard, AppClock& clock) : guard_(guard) {
    connect(&clock, &AppClock::nowChanged, this, &LiveViewWriteGuard::reread);
    connect(&clock, &AppClock::dataDidChange, this, &LiveViewWriteGuard::reread);
    reread();
}

void LiveViewWriteGuard::retryAccountVerificationIfNeeded(std::function<void()> done) {
    // The retry may finish after this object is gone; the weak pointer then skips the reread,
    // while done still runs.
    QPointer<LiveViewWriteGuard> self = this;
    guard_.retryAccountVerificationIfNeeded([self, done = std::move(done)] {
        if (self) self->reread();
        if (done) done();
    });
    // Read at once too, so a message the guard changed during the call shows without waiting for
    // the callback.
    reread();
}

void LiveViewWriteGuard::reread() {
    std::optional<QString> message;
    if (const auto& text = guard_.identityCheckMessage()) message = QString::fromStdString(*text);
    // Each clock tick comes through here, so an unchanged message must emit nothing.
    if (message == shown_) return;
    shown_ = std::move(message);
    emit identityCheckMessageChanged();
}

LiveViewConflicts::LiveViewConflicts(ConflictCenter& center) : center_(center) {
    connect(&center_, &ConflictCenter::changed, this, &ViewConflicts::changed);
}

}  // namespace kelvo
