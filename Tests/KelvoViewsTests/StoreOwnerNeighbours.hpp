#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kelvo/Services/Reminders/NotificationService.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ManualScheduler.hpp"
#include "KelvoPlatform/Notifications/FakeNotificationCenter.hpp"

// What the store owner and the editor's services reach beyond the store, for tests and benchmarks
// that open a real one in a folder of their own.
namespace kelvo::testing {

// Writes are allowed; the store lives in the test's folder.
class OpenAccount : public AccountGuardAccess {
public:
    explicit OpenAccount(std::filesystem::path folder) : folder_(std::move(folder)) {}
    std::optional<std::string> preparationError() const override { return std::nullopt; }
    CloudSyncMode preparedMode() const override { return CloudSyncMode::disabled(); }
    std::filesystem::path storeURL() const override { return folder_ / "default.store"; }
    std::filesystem::path localDirectory() const override { return folder_; }
    void requireWritableSession() const override {}

private:
    std::filesystem::path folder_;
};

class MemoryPins : public PinStoreAccess {
public:
    bool isPinned(const UUID& eventID) const override { return pinned == eventID; }
    void releaseIfPinned(const UUID& eventID) override {
        if (isPinned(eventID)) pinned.reset();
    }
    bool needsLegacyAdoption() const override { return false; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    void pin(const std::optional<UUID>& eventID, bool) override { pinned = eventID; }

    std::optional<UUID> pinned;
};

// Keeps the errors shown; a data change goes to `dataChanged` when the test sets one.
class QuietShell : public StoreShellAccess {
public:
    void dataChanged() override {
        if (onDataChanged) onDataChanged();
    }
    std::optional<UUID> selectedID() const override { return std::nullopt; }
    void setSelectedID(std::optional<UUID>) override {}
    void showError(const std::string& message) override { errors.push_back(message); }

    std::function<void()> onDataChanged;
    std::vector<std::string> errors;
};

class NoBackups : public BackupMergeAccess {
public:
    ImportSummary merge(const BackupFile&, ModelContext&, bool, const std::filesystem::path&) override {
        throw EventValidationError("no backups here");
    }
};

// The reminders' service on a fake notification centre, with nothing to plan: the editor asks it for
// the notification permission.
struct QuietNotifications {
    FakeNotificationCenter center;
    ManualScheduler scheduler;
    NotificationService service{center, scheduler,
                                NotificationService::Neighbours{
                                    .isPreview = [] { return false; },
                                    .writesBlocked = [] { return false; },
                                    .requiresRestart = [] { return false; },
                                    .identityBlocksWrites = [] { return false; },
                                    .storeFailedToStart = [] { return false; },
                                    .activeEvents = [] { return std::vector<EventReference>{}; },
                                    .now = [] { return Clock::now(); },
                                    .timeZone = [] { return *TimeZone::named("Asia/Shanghai"); },
                                    .selectDay = [](const UUID&) {},
                                }};
};

}  // namespace kelvo::testing
