/*
 * Forwards each call to the shared AppClock or AppRouter, looked up at the moment of the call, so
 * the shell keeps no state of its own and making it touches neither of them.
 */
#include "Kelvo/Services/Shell/ApplicationShell.hpp"

#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"

namespace kelvo {

ApplicationShell& ApplicationShell::shared() {
    static ApplicationShell shell;
    return shell;
}

void ApplicationShell::dataChanged() { AppClock::shared().dataChanged(); }

std::optional<UUID> ApplicationShell::selectedID() const { return AppRouter::shared().selectedID(); }

void ApplicationShell::setSelectedID(std::optional<UUID> eventID) { AppRouter::shared().setSelectedID(eventID); }

void ApplicationShell::showError(const std::string& message) {
    AppRouter::shared().setError(QString::fromStdString(message));
}

}  // namespace kelvo
