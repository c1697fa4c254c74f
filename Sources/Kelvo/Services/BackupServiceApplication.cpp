// The backup service on the running copy: its store, icons, pin, write guard and settings.

#include "Kelvo/Services/AccountGuard.hpp"
#include "Kelvo/Services/AppTimeZone.hpp"
#include "Kelvo/Services/ApplicationShell.hpp"
#include "Kelvo/Services/BackupService.hpp"
#include "Kelvo/Services/DataController.hpp"
#include "Kelvo/Services/IconStore.hpp"
#include "Kelvo/Services/PinStore.hpp"
#include "Kelvo/Services/StoreBackupRevisions.hpp"
#include "KelvoCore/Support/Clock.hpp"

namespace kelvo {

// Fills in the running copy's icon folder, current pin and settings together with the present
// time, and passes them to the overload that takes them explicitly.
QFuture<void> BackupService::exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                                          const std::filesystem::path& file) {
    return exportBackup(events, file,
                        {IconStore::shared().directory(), PinStore::shared().pinnedID(), UserDefaults::standard(),
                         Clock::now()});
}

// Collects the shared stores and the write guard into a target and leaves the merge to the
// overload that takes one; time and time zone are read once, at this call.
ImportSummary BackupService::merge(const BackupFile& backup, bool restoreSettings) {
    DataController& owner = DataController::shared();
    StoreBackupRevisions revisions([&owner]() -> DataController& { return owner; });
    PinStore& pins = PinStore::shared();
    // Entries are matched by position, so their order must follow BackupMergeTarget. The target
    // depends on the local revisions object, so it must not be used after this function returns.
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
