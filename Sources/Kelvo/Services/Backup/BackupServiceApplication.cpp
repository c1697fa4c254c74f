// The backup service on the running copy: its store, icons, pin, write guard and settings.

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Services/Backup/StoreBackupRevisions.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Shell/ApplicationShell.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {

// Supplies the running copy's shared objects to the general export and merge, which do the actual
// work. The pin and the clock are read when an export starts, so a later change of pin does not
// alter a running export.
QFuture<void> BackupService::exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                                          const std::filesystem::path& file) {
    return exportBackup(events, file,
                        {IconStore::shared().directory(), PinStore::shared().pinnedID(), UserDefaults::standard(),
                         Clock::now()});
}

ImportSummary BackupService::merge(const BackupFile& backup, bool restoreSettings) {
    DataController& owner = DataController::shared();
    StoreBackupRevisions revisions([&owner]() -> DataController& { return owner; });
    PinStore& pins = PinStore::shared();
    // Holds a reference to the local `revisions`, and one callback refers to `pins`. That works
    // because the merge runs to its end before this function returns and keeps nothing of the
    // target; a deferred merge would need these objects to live longer.
    const BackupMergeTarget target{
        owner.container().mainContext(),
        revisions,
        IconStore::shared(),
        [&pins] { return pins.pinnedID(); },
        [&pins](const UUID& eventID) { pins.pin(eventID, true); },
        [] { AccountGuard::shared().requireWritableSession(); },
        [](const auto& settings) { applySettings(settings, UserDefaults::standard()); },
        [] { ApplicationShell::shared().dataChanged(); },
    };
    return merge(backup, target, restoreSettings, Clock::now(), AppTimeZone::current());
}

}  // namespace kelvo
