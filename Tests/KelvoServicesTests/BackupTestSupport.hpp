#pragma once

#include <map>
#include <string>
#include <vector>

#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Services/Backup/StoreBackupRevisions.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "WriteTestSupport.hpp"

namespace kelvo::testing {

// A store with the real store owner and icon store in a temporary folder, merged into through a
// target that records what reaches the pin, the settings and the data-changed signal.
struct BackupWorld : WriteWorld {
    StoreBackupRevisions revisions{[this]() -> DataController& { return *controller; }};
    std::vector<std::map<std::string, std::string>> appliedSettings;

    BackupMergeTarget target() {
        return {*context,
                revisions,
                icons,
                [this] { return pins.pinnedID; },
                [this](const UUID& eventID) { pins.pin(eventID, true); },
                [this] { guard.requireWritableSession(); },
                [this](const auto& settings) { appliedSettings.push_back(settings); },
                [this] { shell.dataChanged(); }};
    }

    ImportSummary merge(const BackupFile& backup, bool restoreSettings = false) {
        return BackupService::merge(backup, target(), restoreSettings, Date(now), zone());
    }

    std::size_t dayCount() { return context->fetch(EventEntity::all()).size(); }

    std::shared_ptr<ModelObject> row(const UUID& eventID) {
        const auto rows = context->fetch(EventEntity::withID(eventID));
        return rows.empty() ? nullptr : rows.front();
    }
};

// A valid record of a day named `name`, its dates in Shanghai.
inline BackupEvent record(const UUID& id, const std::string& name, bool pinned = false) {
    Event event = day(id, "Asia/Shanghai");
    event.setName(name);
    return BackupEvent(event, std::nullopt, pinned, 0);
}

inline BackupFile document(std::vector<BackupEvent> events) {
    BackupFile file;
    file.exportedAt = Date(WriteWorld::now);
    file.events = std::move(events);
    return file;
}

inline std::string base64Of(const QByteArray& bytes) {
    return base64Encode(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace kelvo::testing
