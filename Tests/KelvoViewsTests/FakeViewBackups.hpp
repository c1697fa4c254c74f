/*
 * Stands in for the backup service behind the views, answering from public fields a test sets
 * beforehand and keeping the calls for it to look at afterwards. An export, merge or recover is
 * noted before its failure field is consulted, so a refused call still leaves its entry. Reads and
 * questions about the folder leave no trace.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>
#include <QPromise>

#include "Kelvo/Services/Backup/BackupService.hpp"
#include "Kelvo/Views/List/ViewBackups.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"

namespace kelvo::test {

// Records what the views ask of the backups. Export finishes at once (or fails with `exportFailure`);
// read is the real bounded reader unless a test gives its own; merge and recover answer what is set.
class FakeViewBackups final : public ViewBackups {
public:
    struct Export {
        // The number of events handed over, not a span of time.
        std::size_t days;
        std::filesystem::path file;
    };
    struct Confirm {
        bool recovery;
        std::size_t days;
        bool restoreSettings;
    };

    std::optional<std::string> exportFailure;
    std::function<BackupFile(const std::filesystem::path&)> reader;
    ImportSummary summary;
    std::optional<std::string> confirmFailure;
    std::filesystem::path folder = "/data/Kelvo";

    std::vector<Export> exports;
    // Merges and recoveries share one list, so their order against one another can be checked; the
    // recovery flag tells them apart.
    std::vector<Confirm> confirms;

    QFuture<void> exportBackup(const std::vector<std::shared_ptr<ModelObject>>& events,
                               const std::filesystem::path& file) override {
        exports.push_back({events.size(), file});
        // The future is already finished when it is returned. A set failure travels inside it and
        // is raised when the result is asked for, not thrown out of this call.
        QPromise<void> promise;
        promise.start();
        if (exportFailure) promise.setException(std::make_exception_ptr(EventValidationError(*exportFailure)));
        promise.finish();
        return promise.future();
    }
    BackupFile read(const std::filesystem::path& file) const override {
        return reader ? reader(file) : BackupService::read(file);
    }
    ImportSummary merge(const BackupFile& backup, bool restoreSettings) override {
        confirms.push_back({false, backup.events.size(), restoreSettings});
        if (confirmFailure) throw EventValidationError(*confirmFailure);
        return summary;
    }
    void recover(const BackupFile& backup, bool restoreSettings) override {
        confirms.push_back({true, backup.events.size(), restoreSettings});
        if (confirmFailure) throw EventValidationError(*confirmFailure);
    }
    std::filesystem::path dataFolder() const override { return folder; }
};

}  // namespace kelvo::test
