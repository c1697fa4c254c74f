#pragma once

#include <cstddef>
#include <optional>

#include <QObject>
#include <QString>

#include "Kelvo/Views/List/ImportPreview.hpp"
#include "Kelvo/Views/List/ListTexts.hpp"
#include "Kelvo/Views/List/ViewBackups.hpp"
#include "Kelvo/Views/MainWindow/EventQuery.hpp"
#include "Kelvo/Views/MainWindow/FileDialogs.hpp"
#include "Kelvo/Views/MainWindow/MainWindowModel.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The footer's backup export and import, the import waiting for confirmation, and the recovery
// page's folder button. Results go to the window's alert "备份" (the model's message), failures
// to the router's error.
class BackupCommands : public QObject {
    Q_OBJECT

public:
    BackupCommands(ViewServices& services, EventQuery& query, MainWindowModel& model, ViewBackups& backups,
                   FileDialogs& dialogs, QObject* parent = nullptr);

    static constexpr const char* recoveredMessage = ListTexts::recoveredMessage;

    const std::optional<ImportPreview>& importing() const { return importing_; }
    void setImporting(std::optional<ImportPreview> preview);

    // Asks where to write the days outside the trash, then writes them off the main thread.
    void exportBackup();
    // Asks for a file, reads it off the main thread, then offers its preview.
    void importBackup();
    // Merges the waiting backup, or recovers it into a new store while the store failed to open.
    void confirmImport(bool restoreSettings);
    void cancelImport();
    void openDataFolder();

    // "Kelvo备份-20260306-3.kelvo-backup": the date in `zone`, Western digits whatever the locale.
    static QString proposedName(Date now, const TimeZone& zone, std::size_t count);
    static QString exportedMessage(std::size_t count);

signals:
    void importingChanged();

private:
    ViewServices& services_;
    EventQuery& query_;
    MainWindowModel& model_;
    ViewBackups& backups_;
    FileDialogs& dialogs_;
    std::optional<ImportPreview> importing_;
    // Only the latest read may open a preview.
    int readGeneration_ = 0;
};

}  // namespace kelvo
