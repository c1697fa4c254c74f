/*
 * Puts the application's hooks between the updater and the standard driver. An offer first passes
 * the prepare hook: a refused one is deferred and answered at once, an accepted one goes to the
 * base class while suspendChoice_ keeps a way to withdraw it. An answer, a withdrawal or a
 * dismissed installation empties suspendChoice_.
 */
#include "Kelvo/Services/Updates/UpdateUserDriver.hpp"

#include <QPointer>

namespace kelvo {

UpdateUserDriver::UpdateUserDriver(StandardUserDriverDelegate* delegate, QObject* parent)
    : StandardUserDriver(delegate, parent) {}

void UpdateUserDriver::setHooks(PreparePresentation prepare, DeferredPresentation deferred,
                                std::function<void()> positionWindows) {
    preparePresentation_ = std::move(prepare);
    deferredPresentation_ = std::move(deferred);
    positionWindows_ = std::move(positionWindows);
}

void UpdateUserDriver::suspendChoice() {
    // Taken out first: the hook may run the updater, which may offer again.
    const std::function<void()> suspend = std::move(suspendChoice_);
    // A moved-from std::function has an unspecified value, so it is cleared explicitly.
    suspendChoice_ = nullptr;
    if (suspend) suspend();
}

void UpdateUserDriver::showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) {
    if (preparePresentation_ && !preparePresentation_(item, state)) {
        // Runs before the reply: the controller must have marked the version as its own deferral
        // when the dismissal reaches it.
        if (deferredPresentation_) deferredPresentation_(item);
        reply(UpdateChoice::dismiss);
        return;
    }
    QPointer<UpdateUserDriver> self(this);
    suspendChoice_ = [self, item, reply] {
        if (!self) return;
        self->suspendChoice_ = nullptr;
        if (self->deferredPresentation_) self->deferredPresentation_(item);
        reply(UpdateChoice::dismiss);
    };
    StandardUserDriver::showUpdateFound(item, state, [self, reply](UpdateChoice choice) {
        if (self) self->suspendChoice_ = nullptr;
        reply(choice);
    });
    if (positionWindows_) positionWindows_();
    if (!state.userInitiated) showUpdateInFocus();
}

void UpdateUserDriver::dismissUpdateInstallation() {
    suspendChoice_ = nullptr;
    StandardUserDriver::dismissUpdateInstallation();
}

}  // namespace kelvo
