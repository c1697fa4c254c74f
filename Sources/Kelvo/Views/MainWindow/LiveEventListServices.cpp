/*
 * Builds the adapters over the process-wide services and bundles them into one ViewServices for
 * the main window. The bundle points back into this object: the backups and the dialogs are given
 * by address and the editor factory captures this, so the object must stay in place and outlive
 * the views that use them.
 */
#include "Kelvo/Views/MainWindow/LiveEventListServices.hpp"

#include "Kelvo/Services/MenuBar/MenuBarController.hpp"
#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "Kelvo/Services/Shell/MainWindowController.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "Kelvo/Views/Editor/EventEditorView.hpp"

namespace kelvo {

// Members are built in the order they are declared, and services_ comes last because its
// initialiser refers to the others. The active days are passed as a function, so they are looked
// up when the editor asks, not here.
LiveEventListServices::LiveEventListServices(std::function<void()> newDay, QWidget* window)
    : store_(DataController::shared()),
      pins_(PinStore::shared()),
      guard_(AccountGuard::shared(), AppClock::shared()),
      conflicts_(ConflictCenter::shared()),
      editor_(DataController::shared(), PinStore::shared(), NotificationService::shared(), AppClock::shared(),
              UserDefaults::standard(), [] { return ActiveDays::shared().current(); }),
      fileDialogs_(window),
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
                .contents = {},
                .backups = &backups_,
                .dialogs = &fileDialogs_} {
    // The editor finds its day by the route; closing it ends the route.
    services_.contents.editor = [this](const EditorRoute& route, const EventReference&) -> QWidget* {
        return makeEventEditor(route, editor_, fileDialogs_, [] { AppRouter::shared().setEditor(std::nullopt); });
    };
}

}  // namespace kelvo
