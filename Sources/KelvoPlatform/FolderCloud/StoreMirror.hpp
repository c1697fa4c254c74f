#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "KelvoPlatform/FolderCloud/ChangeLogEntry.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudExchangeEvent.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogReader.hpp"
#include "KelvoPlatform/FolderCloud/ImportBatch.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/FolderCloud/FolderWatch.hpp"
#include "KelvoPlatform/FolderCloud/HybridClock.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

class ConfinedPath;
class DeviceLogFolder;
class SqliteConnection;

// The mirror of a store in its cloud database under the shared root, for the account signed in when
// it attaches. It exports this computer's saves to its own changes.log and imports the other
// computers' logs into the store through the main context, without any merging of its own: per
// record the line last in (time, device, seq) order wins. Imports read and decode off the main
// thread a batch at a time and go into the store a slice of it a turn.
class StoreMirror : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds exportDebounce{500};
    static constexpr std::chrono::milliseconds exportInterval{30'000};
    // The folder watch sees other computers' logs at once; the poll is its safety net.
    static constexpr std::chrono::milliseconds importPoll = FolderWatch::safetyPoll;
    // An import held back (unsaved changes, files still on their way) is tried again this soon.
    static constexpr std::chrono::milliseconds heldImportRetry{2'000};
    static constexpr std::size_t importBatchLines = 500;
    // A batch goes into the store this many lines a save, one save a turn, so that the window is
    // not held for a whole batch (about a third of a millisecond a line, more with pictures).
    static constexpr std::size_t importSliceLines = 40;
    static constexpr std::chrono::milliseconds importRetry{100};
    // How long an exchange waits before trying again when another program held the store's file
    // for longer than a store access waits (a reader in a transaction, a backup tool).
    static constexpr std::chrono::milliseconds storeBusyRetry{5'000};

    // Attaches when `container`'s configuration names a cloud database: sets up on the next turn,
    // then exports and imports. The container outlives the mirror.
    StoreMirror(ModelContainer& container, FolderCloudConfiguration configuration, Scheduler& scheduler,
                QObject* parent = nullptr);
    ~StoreMirror() override;

    // Exchanges now instead of waiting for their timers (each does nothing until set up). An import
    // asked for while one runs follows it.
    void exportNow();
    void importNow();

    bool isAttached() const { return attached_; }
    // Set-up has run, attached or not, and with it the first import was started.
    bool hasSetUp() const { return setUpRan_; }
    bool isImporting() const { return import_.has_value(); }
    const std::optional<std::string>& account() const { return account_; }
    const std::string& deviceID() const { return deviceID_; }
    // This computer's log, as the user finds it.
    std::filesystem::path ownLog() const;

signals:
    void eventChanged(const kelvo::CloudExchangeEvent& event);
    // A saved import changed the store.
    void remoteChange();

private:
    struct FileSignature {
        std::uintmax_t size = 0;
        std::int64_t modified = 0;
        bool operator==(const FileSignature&) const = default;
    };
    // A computer's log files, by name.
    using LogSignature = std::map<std::string, FileSignature>;
    struct ImportRun {
        CloudExchangeEvent event;
        std::map<std::string, LogSignature> signatures;
        ImportBatch::Request request;
        std::set<std::string> awaited;
        std::vector<std::string> failures;
        std::set<std::filesystem::path> links;
    };

    // The database below the root opened now, and this computer's folder in it.
    ConfinedPath database() const;
    DeviceLogFolder ownFolder() const;
    void setUp();
    std::optional<CloudError> exchangeRefusal(const std::string& faultKind) const;
    CloudExchangeEvent begin(CloudExchangeEvent::Type type);
    void end(CloudExchangeEvent event, std::optional<CloudError> error);
    void onSave(const SaveChanges& changes, SqliteConnection& connection);
    void scheduleExport(std::chrono::milliseconds delay);
    void scheduleInterval();
    static std::optional<FileSignature> signatureOf(const ConfinedPath& file);
    // The other computers' folders by name, with a log or not yet; adds a link met in place of the
    // devices folder to `links`.
    std::vector<std::string> otherDevices(std::set<std::filesystem::path>* links = nullptr) const;
    // Adds the links met in place of other computers' folders and files to `links`.
    std::map<std::string, LogSignature> otherLogs(std::set<std::filesystem::path>* links = nullptr) const;
    std::vector<std::int64_t> readerPositions() const;
    void sealOwnLogIfLarge();
    // Takes a new device id and queues every record for export under it.
    bool takeNewDeviceID();
    // Checked at every exchange: when another computer wrote to this computer's log since its last
    // append (the log holds a seq past its own, or ends with another line), takes a new id. False
    // when one was needed but could not be kept.
    bool moveIfLogWrittenElsewhere();
    // Checks and starts reading the import run begun by importNow; a busy store postpones it.
    void openImport();
    void retryOpenImport(std::chrono::milliseconds delay);
    std::optional<CloudError> startImport();
    void readImportBatch();
    // Saves the batch's lines from `from` on, a slice at a time, the next slice on a later turn.
    void applyImportBatch(std::optional<ImportBatch> batch, std::size_t from = 0);
    void applyImportBatchLater(std::optional<ImportBatch> batch, std::size_t from, std::chrono::milliseconds delay);
    // Puts the batch's lines [from, to) into the store, with the computers' new places once `to` is
    // the batch's end; false when it failed. Throws what the store throws, with the context rolled back.
    bool saveImportBatch(const ImportBatch& batch, std::size_t from, std::size_t to, std::vector<std::string>& failures);
    void finishImport(std::optional<CloudError> error);
    void retryHeldImport();
    std::optional<CloudError> runExport();

    ModelContainer& container_;
    FolderCloudConfiguration configuration_;
    Scheduler& scheduler_;
    std::optional<std::string> account_;
    std::string deviceID_;
    std::filesystem::path databasePath_;  // below the root
    bool attached_ = false;
    bool setUpRan_ = false;
    std::int64_t nextSeq_ = 1;
    std::int64_t ownFirstSeq_ = 1;  // of the open log
    std::function<void(SqliteConnection&)> importBookkeeping_;
    int observerToken_ = 0;
    Scheduler::Token exportToken_ = 0;
    Scheduler::Token intervalToken_ = 0;
    Scheduler::Token heldImportToken_ = 0;
    std::map<std::string, LogSignature> importedSignatures_;
    int waitingFiles_ = 0;
    // Per other computer, where the last import left off in its log (read from there next time
    // while the log is the same file and no shorter).
    std::map<std::string, DeviceLogPlace> logPlaces_;
    std::map<std::string, std::int64_t> writtenPositions_;
    std::optional<ImportRun> import_;
    bool importAgain_ = false;
    std::shared_future<void> importWork_;
    // This computer's log as its last append left it.
    std::optional<FileSignature> ownSignature_;
    std::optional<std::string> ownLastLine_;
    bool tookNewDeviceID_ = false;
    HybridClock clock_;
    std::unique_ptr<FolderWatch> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelvo
