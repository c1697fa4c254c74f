/*
 * Gathers the application's shared services into the one set that the event list works with. That
 * set is built from store_, pins_, guard_ and conflicts_, so these must be declared before
 * services_ in the class. The tray panel's controller is looked up at each call, not here.
 */
#include "Kelvo/Views/LiveEventListServices.hpp"

#include "Kelvo/Services/MainWindowController.hpp"
#include "Kelvo/Services/MenuBarController.hpp"

namespace kelvo {

LiveEventListServices::LiveEventListServices(std::function<void()> newDay)
    : store_(DataController::shared()),
      pins_(PinStore::shared()),
      guard_(AccountGuard::shared(), AppClock::shared()),
      services_{.store = store_,
                .pins = pins_,
                .guard = guard_,
                .conflicts = conflicts_,
                .router = AppRouter::shared(),
                .clock = AppClock::shared(),
                .defaults = UserDefaults::standard(),
                .undo = MainWindowController::shared().undo(),
                .newDay = std::move(newDay),
                .closeTrayPanel = [] { MenuBarController::shared().closePanel(); },
                .contents = {}} {}

}  // namespace kelvo
