/*
 * Carries out the list's backup actions and reports how each one ended. Export and import hand the
 * file work to a future and come back to this object's thread in a continuation bound to `this`,
 * while merge and recovery run inside the calling method. An import takes two calls:
 * importBackup() stores a preview, then confirmImport() or cancelImport() uses it up. Errors of
 * all three paths pass through failureText() before they reach the router.
 */
#include "Kelvo/Views/List/BackupCommands.hpp"

#include <cstdio>
#include <exception>

#include <QException>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

#include "Kelvo/Services/Backup/BackupReadError.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"

namespace kelvo {
namespace {

// Rethrows the error so that the catch clauses can pick a text by its type. The first matching
// clause wins, so std::exception has to stay below the more specific types, QUnhandledException
// being one of its descendants. A wrapped error is unwrapped by calling this function again.
// `failure` must not be null.
QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& wrapped) {
        // A worker's own error reaches the main thread wrapped; its text is the one to show.
        if (wrapped.exception()) return failureText(wrapped.exception());
        return QString::fromUtf8(ListTexts::failureFallback);
    } catch (const BackupReadError& error) {
        // The reader's own words are for whoever looks into the file, not for the alert.
        qWarning("kelvo: backup not read: %s", error.detail().c_str());
        return QString::fromStdString(error.message());
    } catch (const std::exception& error) {
        return QString::fromStdString(error.what());
    } catch (...) {
        return QString::fromUtf8(ListTexts::failureFallback);
    }
}

}  // namespace

BackupCommands::BackupCommands(ViewServices& services, EventQuery& query, MainWindowModel& model,
                               ViewBackups& backups, FileDialogs& dialogs, QObject* parent)
    : QObject(parent), services_(services), query_(query), model_(model), backups_(backups), dialogs_(dialogs) {}

// Stores the new value in every case but signals only when a preview appears, goes away or has
// another id. Cancelling with nothing waiting is therefore silent. The comparison needs both
// values, so it comes before the move.
void BackupCommands::setImporting(std::optional<ImportPreview> preview) {
    const bool same = importing_.has_value() == preview.has_value() && (!preview || importing_->id == preview->id);
    importing_ = std::move(preview);
    if (!same) emit importingChanged();
}

QString BackupCommands::proposedName(Date now, const TimeZone& zone, std::size_t count) {
    const DateComponents day = DateEngine::gregorianCalendar(zone).components(now);
    char dateText[32];
    // 6 March 2026 gives "20260306". A missing component prints as zeros, and snprintf cuts
    // whatever would not fit the buffer.
    std::snprintf(dateText, sizeof dateText, "%04d%02d%02d", day.year.value_or(0), day.month.value_or(0),
                  day.day.value_or(0));
    return ListTexts::backupFileName(QString::fromLatin1(dateText), count);
}

QString BackupCommands::exportedMessage(std::size_t count) {
    return ListTexts::exportedMessage(count);
}

void BackupCommands::exportBackup() {
    // The days as they stand at the click.
    std::vector<std::shared_ptr<ModelObject>> rows;
    rows.reserve(query_.events().size());
    for (const EventReference& day : query_.events()) {
        // A day whose row is not found is left out, so the count in the file name and in the
        // message is that of the rows, not of the query's events.
        if (auto row = query_.row(day->id())) rows.push_back(std::move(row));
    }
    const QString name = proposedName(services_.clock.now(), AppTimeZone::current(services_.defaults), rows.size());
    const std::optional<std::filesystem::path> file = dialogs_.saveBackup(std::filesystem::path(name.toStdU16String()));
    if (!file) return;
    const std::size_t count = rows.size();
    // Taking the future itself, not just its success, makes this continuation run after a failed
    // write too; waitForFinished() then throws the writer's error here.
    backups_.exportBackup(rows, *file).then(this, [this, count](QFuture<void> written) {
        try {
            written.waitForFinished();
        } catch (...) {
            services_.router.setError(failureText(std::current_exception()));
            return;
        }
        model_.setMessage(exportedMessage(count));
    });
}

void BackupCommands::importBackup() {
    const std::optional<std::filesystem::path> file = dialogs_.openBackup();
    if (!file) return;
    // Counted only once a file is chosen, so a cancelled dialog leaves an earlier read valid. If
    // reads 1 and 2 overlap and 1 answers last, 1 no longer equals the counter and both its
    // preview and its error are dropped.
    const int generation = ++readGeneration_;
    ViewBackups* backups = &backups_;
    QtConcurrent::run([backups, path = *file] { return backups->read(path); })
        .then(this, [this, generation](QFuture<BackupFile> read) {
            // A read that ended before the continuation was attached would answer inside this call:
            // the answer always comes on a later turn of the window's loop.
            QMetaObject::invokeMethod(
                this,
                [this, generation, read]() mutable {
                    if (generation != readGeneration_) return;
                    try {
                        // result() throws again what the reader threw. The fresh id makes
                        // setImporting() signal even when the same file is read twice.
                        BackupFile backup = read.result();
                        setImporting(ImportPreview{UUID::random(), std::move(backup)});
                    } catch (...) {
                        services_.router.setError(failureText(std::current_exception()));
                    }
                },
                Qt::QueuedConnection);
        });
}

void BackupCommands::confirmImport(bool restoreSettings) {
    if (!importing_) return;
    const ImportPreview preview = *importing_;
    QString text;
    try {
        if (services_.store.startupError()) {
            // The recovery's own summary is not shown: the recovered days appear only after a restart.
            backups_.recover(preview.file, restoreSettings);
            text = QString::fromUtf8(recoveredMessage);
        } else {
            text = QString::fromStdString(backups_.merge(preview.file, restoreSettings).message());
        }
    } catch (...) {
        // A failure uses up the preview as well, so another try starts from choosing the file. On
        // both ways out the preview is cleared before the outcome is reported.
        setImporting(std::nullopt);
        services_.router.setError(failureText(std::current_exception()));
        return;
    }
    setImporting(std::nullopt);
    model_.setMessage(text);
}

void BackupCommands::cancelImport() { setImporting(std::nullopt); }

void BackupCommands::openDataFolder() { dialogs_.openFolder(backups_.dataFolder()); }

}  // namespace kelvo
