#pragma once

#include <QString>

#include "Kelvo/Views/List/ListTexts.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/BackupFile.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// A backup read for import, waiting for the user's confirmation; each read gets a new id.
struct ImportPreview {
    UUID id;
    BackupFile file;

    static constexpr const char* title = ListTexts::importTitle;
    static constexpr const char* closeLabel = ListTexts::importCloseLabel;
    static constexpr const char* skipNote = ListTexts::importSkipNote;
    static constexpr const char* restoreSettingsLabel = ListTexts::importRestoreSettings;

    // "备份包含 3 个日子，导出于 2026年3月5日。", the date in the application's zone.
    QString summary(const UserDefaults& defaults) const;
    // Only a backup that carries settings offers to restore them.
    bool offersSettings() const { return file.settings.has_value(); }
};

}  // namespace kelvo
