/*
 * Mirrors a model store between the computers of one account through a shared folder, where this
 * computer appends to its own log and reads the logs of the others. A save hook records changed
 * rows and queues their names inside the save's transaction; a delayed or periodic export turns
 * that queue into log lines. A folder watch starts imports, which read batches in the background
 * and apply them in slices, giving way to unsaved changes. Setup has to succeed before exports and
 * imports do anything, and an exchange is reported by a begin and an end event with the same
 * identifier.
 */
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"

#include <algorithm>
#include <set>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoFiles/ConfinedPath.hpp"
#include "KelvoPlatform/FolderCloud/ChangeLogFile.hpp"
#include "KelvoPlatform/FolderCloud/CloudAssetStore.hpp"
#include "KelvoPlatform/FolderCloud/CloudFileError.hpp"
#include "KelvoPlatform/FolderCloud/CloudNames.hpp"
#include "KelvoPlatform/FolderCloud/CloudRecordCoding.hpp"
#include "KelvoPlatform/FolderCloud/DeviceIdentity.hpp"
#include "KelvoPlatform/FolderCloud/DeviceLogFolder.hpp"
#include "KelvoPlatform/FolderCloud/MirrorBookkeeping.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"

namespace kelvo {
namespace {

// Tells a store that is locked for the moment, which is worth a retry, from a real failure.
bool isBusy(const ModelStoreError& error) { return error.kind() == ModelStoreError::Kind::busy; }

CloudError partialFailure(const std::vector<std::string>& items) {
    CloudError error = CloudError::cloudKit(CloudError::partialFailure);
    for (const std::string& item : items) error.partialErrors.emplace(item, CloudError::cloudKit(CloudError::internalError));
    return error;
}

}  // namespace

// A container without a cloud database gets no hook and no setup, so the mirror stays idle. A
// missing account, device id or plain name does not stop the constructor: it leaves a member
// empty, and setUp turns that into the matching error.
StoreMirror::StoreMirror(ModelContainer& container, FolderCloudConfiguration configuration, Scheduler& scheduler,
                         QObject* parent)
    : QObject(parent), container_(container), configuration_(std::move(configuration)), scheduler_(scheduler) {
    const auto& database = container_.configuration().cloudDatabase;
    if (!database) return;
    account_ = SignedInState::read(configuration_).activeAccount();
    if (const auto device = DeviceIdentity::load(configuration_)) deviceID_ = device->uuidString();
    if (account_ && CloudNames::isPlainName(database->containerID) && CloudNames::isPlainName(database->environment)) {
        databasePath_ = FolderCloudConfiguration::databasePath(*account_, *database);
    }

    // The save hook needs its tables from the first save on.
    ModelContext& context = container_.mainContext();
    const bool tablesReady = context.performBookkeeping(MirrorBookkeeping::createTables);
    if (tablesReady) {
        // The hook runs inside the save and writes through its connection. The observer starts the
        // export delay, except during an import's own save, which importBookkeeping_ marks: that
        // save brings nothing new to export.
        context.setSaveHook([this](const SaveChanges& changes, SqliteConnection& connection) { onSave(changes, connection); });
        observerToken_ = context.addChangeObserver([this](const SaveChanges&) {
            if (attached_ && !importBookkeeping_) scheduleExport(exportDebounce);
        });
    }
    // Posted tasks hold a weak pointer to alive_, so one that runs after the mirror is gone finds
    // it expired and does nothing.
    scheduler_.post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) setUp();
    });
}

StoreMirror::~StoreMirror() {
    *alive_ = false;
    // The work reads files this mirror names; it ends before they may go.
    if (importWork_.valid()) importWork_.wait();
    scheduler_.cancel(exportToken_);
    scheduler_.cancel(intervalToken_);
    scheduler_.cancel(heldImportToken_);
    // A nonzero token means the hook and the observer were both installed. Both capture this
    // mirror, and the container may outlive it, so they are taken out here.
    if (observerToken_ != 0) {
        container_.mainContext().setSaveHook({});
        container_.mainContext().removeChangeObserver(observerToken_);
    }
}

std::filesystem::path StoreMirror::ownLog() const {
    return configuration_.root / databasePath_ / "devices" / deviceID_ / "changes.log";
}

// The root is opened anew for each use, so a root replaced meanwhile is the one used.
ConfinedPath StoreMirror::database() const { return configuration_.openRoot() / databasePath_; }

DeviceLogFolder StoreMirror::ownFolder() const { return DeviceLogFolder(database() / "devices" / deviceID_); }

// Runs the checks from the most basic on, so the event names the first thing missing: account,
// database path, device id or hook, then the refusals shared by exchanges. After an error
// attached_ stays false, and exportNow and importNow return at once.
void StoreMirror::setUp() {
    setUpRan_ = true;
    CloudExchangeEvent event = begin(CloudExchangeEvent::Type::setup);
    std::optional<CloudError> error;
    if (!account_) {
        error = CloudError::cloudKit(CloudError::notAuthenticated);
    } else if (databasePath_.empty()) {
        error = CloudError::cloudKit(CloudError::badContainer);
    } else if (deviceID_.empty() || observerToken_ == 0) {
        error = CloudError::cloudKit(CloudError::internalError);
    } else {
        error = exchangeRefusal("setup");
    }
    if (!error) {
        // Rows saved before the store had a mirror are exported like new ones.
        ModelContext& context = container_.mainContext();
        // Gives rows without a record a random name and the empty version, and queues them, so the
        // first export writes them and sets their real version. A row that has a record is not
        // listed again, so repeating this adds no second name.
        const bool queued = context.performBookkeeping([this](SqliteConnection& connection) {
            for (const EntityDescription* entity : container_.schema().models()) {
                if (!CloudNames::isRecordType(entity->name())) continue;
                for (const std::int64_t rowKey : MirrorBookkeeping::rowsWithoutRecord(connection, entity->name())) {
                    const std::string name = UUID::random().uuidString();
                    MirrorBookkeeping::putRecord(connection, {name, entity->name(), rowKey, {}});
                    MirrorBookkeeping::queue(connection, name);
                }
            }
        });
        if (!queued) error = CloudError::cloudKit(CloudError::internalError);
    }
    if (!error) {
        const DeviceLogFolder folder = ownFolder();
        const ChangeLogFile::Tail own = ChangeLogFile::tail(folder.openLog());
        // The numbering goes on from the highest seq in the open log or the rest of the folder.
        // After a seal the open log may have no lines while the folder reaches 40; the next line
        // is then 41, not 1.
        nextSeq_ = std::max(own.highestSeq, folder.highestSeq()) + 1;
        // Without a line in the open log, the next one written will be its first.
        ownFirstSeq_ = ChangeLogFile::firstSeq(folder.openLog()).value_or(nextSeq_);
        // Signature and last line are the baseline by which moveIfLogWrittenElsewhere later
        // recognises the log as this computer's own.
        ownSignature_ = signatureOf(folder.openLog());
        ownLastLine_ = own.lastLine;
        // Shows the clock the latest version time on record before the first export asks it for a
        // stamp.
        container_.mainContext().performBookkeeping([this](SqliteConnection& connection) {
            if (const auto latest = MirrorBookkeeping::latestVersionTime(connection)) clock_.observe(*latest);
        });
    }
    end(event, error);
    if (error) return;

    attached_ = true;
    // The callback builds its list of paths anew at each look, so a computer that joins later is
    // watched from then on. An import starts when the logs' signatures differ from those of the
    // last completed import.
    watch_ = std::make_unique<FolderWatch>(scheduler_, importPoll, [this] {
        const ConfinedPath devices = database() / "devices";
        std::vector<std::filesystem::path> paths{devices.shown()};
        // A folder still without a log is watched too: its computer writes the log a moment later.
        for (const std::string& device : otherDevices()) {
            paths.push_back((devices / device).shown());
            paths.push_back(DeviceLogFolder(devices / device).openLog().shown());
        }
        watch_->watch(paths);
        // Lines that wait for a file are tried again whether or not a log moved.
        if (waitingFiles_ > 0 || otherLogs() != importedSignatures_) importNow();
    });
    watch_->lookAfter(FolderWatch::firstLook);
    scheduleInterval();
    // The export comes first, so rows queued during setup are offered before the first import
    // begins.
    exportNow();
    importNow();
}

// Reads the signed-in state afresh for each exchange. Signing out or switching accounts after the
// mirror was made gives notAuthenticated, which keeps one account's data out of an exchange run
// under another. The requested test fault comes last, so real refusals go before it.
std::optional<CloudError> StoreMirror::exchangeRefusal(const std::string& faultKind) const {
    const SignedInState state = SignedInState::read(configuration_);
    if (state.activeAccount() != account_) return CloudError::cloudKit(CloudError::notAuthenticated);
    if (configuration_.prepareRoot()) return CloudError::cloudKit(CloudError::internalError);
    return state.fault(faultKind);
}

CloudExchangeEvent StoreMirror::begin(CloudExchangeEvent::Type type) {
    CloudExchangeEvent event;
    event.identifier = UUID::random();
    event.type = type;
    event.startDate = Clock::now();
    emit eventChanged(event);
    return event;
}

// Takes the event that begin returned, so the second signal carries the same identifier and start
// date and a listener can pair the two.
void StoreMirror::end(CloudExchangeEvent event, std::optional<CloudError> error) {
    event.endDate = Clock::now();
    event.succeeded = !error;
    event.error = std::move(error);
    emit eventChanged(event);
}

// Records and queue entries are written in the save's own transaction, so they commit or roll back
// together with the rows. While an import saves, its bookkeeping runs instead; queueing those rows
// would send other computers' changes back out as this one's.
void StoreMirror::onSave(const SaveChanges& changes, SqliteConnection& connection) {
    if (importBookkeeping_) {
        importBookkeeping_(connection);
        return;
    }
    auto queueRow = [&connection](const ModelObject& object, bool deleted) {
        const std::string& entity = object.entity().name();
        if (!CloudNames::isRecordType(entity) || !object.persistentID()) return;
        auto record = MirrorBookkeeping::recordOfRow(connection, entity, *object.persistentID());
        if (!record) {
            // A deleted row without a record was never given a name, so there is nothing to tell
            // the other computers.
            if (deleted) return;
            record = MirroredRecord{UUID::random().uuidString(), entity, object.persistentID(), {}};
        }
        // The record stays and loses its row. The export then finds the name queued without a row
        // and writes a removal.
        if (deleted) record->rowKey.reset();
        MirrorBookkeeping::putRecord(connection, *record);
        MirrorBookkeeping::queue(connection, record->recordName);
    };
    for (const auto& object : changes.inserted) queueRow(*object, false);
    for (const auto& object : changes.updated) queueRow(*object, false);
    for (const auto& object : changes.deleted) queueRow(*object, true);
}

// Replaces a pending export, so a burst of saves leads to one export, the delay after the last of
// them.
void StoreMirror::scheduleExport(std::chrono::milliseconds delay) {
    scheduler_.cancel(exportToken_);
    exportToken_ = scheduler_.postAfter(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        exportToken_ = 0;
        exportNow();
    });
}

void StoreMirror::scheduleInterval() {
    intervalToken_ = scheduler_.postAfter(exportInterval, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        // The next round is set before the export runs, so the interval goes on whatever the
        // export does.
        scheduleInterval();
        exportNow();
    });
}

// Size and modification time in nanoseconds stand for the content: 2 s and 5 ns give 2000000005. A
// missing file, or anything but a regular file, has no signature.
std::optional<StoreMirror::FileSignature> StoreMirror::signatureOf(const ConfinedPath& file) {
    struct stat status {};
    if (file.status(status) || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileSignature{static_cast<std::uintmax_t>(status.st_size),
                        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

// Returns true when the log is still this computer's or a new id has been taken, and false when
// taking one failed. The cheap signature comparison comes first; the log's end is read when that
// differs.
bool StoreMirror::moveIfLogWrittenElsewhere() {
    // A conflict copy beside the log proves nothing of its own: a service that made one also put one
    // side's version in place, and the computer whose lines lost finds the other's in its log.
    const ConfinedPath log = ownFolder().openLog();
    const auto signature = signatureOf(log);
    // Two empty signatures match as well, which is the normal case after a seal or under a new id,
    // when no open log exists yet.
    if (signature == ownSignature_) return true;
    // A link in place of the log is no other computer's writing: the export refuses it and says so.
    if (log.firstLink()) return true;
    // A log only touched (copied back unchanged) still ends with this computer's last line.
    if (ChangeLogFile::tail(log) == ChangeLogFile::Tail{nextSeq_ - 1, ownLastLine_}) {
        // Remembering the new signature spares the next check from reading the log's end again.
        ownSignature_ = signature;
        return true;
    }
    // Two computers with one device id (a copied home folder) would each lose the other's lines:
    // this one moves to an id of its own and writes everything it has there.
    return takeNewDeviceID();
}

// Starts an empty log under the new id: seq from 1, no signature and no last line, matching a file
// that does not exist yet. Known records are queued again because the new log has none of their
// lines. The flag waits for the next exchange event to report the change.
bool StoreMirror::takeNewDeviceID() {
    const auto device = DeviceIdentity::replace(configuration_);
    if (!device) return false;
    deviceID_ = device->uuidString();
    nextSeq_ = 1;
    ownFirstSeq_ = 1;
    ownSignature_.reset();
    ownLastLine_.reset();
    tookNewDeviceID_ = true;
    return container_.mainContext().performBookkeeping(MirrorBookkeeping::queueAll);
}

std::vector<std::string> StoreMirror::otherDevices(std::set<std::filesystem::path>* links) const {
    std::vector<std::string> names;
    const ConfinedPath devices = database() / "devices";
    std::error_code error;
    const std::vector<ConfinedPath::Entry> entries = devices.list(error);
    // A link in place of the devices folder lists no entries, so it is noted here for the import
    // to report instead of passing for a folder without other computers.
    if (links && error == std::errc::too_many_symbolic_link_levels) {
        links->insert(devices.firstLink().value_or(devices.shown()));
    }
    for (const ConfinedPath::Entry& entry : entries) {
        // Anything else is not a computer's folder: a sync service's conflict copy, a stray file.
        if (entry.name != deviceID_ && CloudNames::isUUIDName(entry.name)) names.push_back(entry.name);
    }
    return names;
}

// Combines the signatures of the open log, sealed segments and snapshot by file name, so a change
// in any of them makes the map differ from importedSignatures_. A computer whose folder holds no
// log files is left out, and the import asks for no token for it.
std::map<std::string, StoreMirror::LogSignature> StoreMirror::otherLogs(std::set<std::filesystem::path>* links) const {
    std::map<std::string, LogSignature> logs;
    const ConfinedPath devices = database() / "devices";
    for (const std::string& device : otherDevices(links)) {
        const DeviceLogFolder folder(devices / device);
        const DeviceLogFolder::Listing listing = folder.list();
        if (links) links->insert(listing.links.begin(), listing.links.end());
        if (listing.isEmpty()) continue;
        LogSignature signature;
        auto add = [&signature](const ConfinedPath& file) {
            if (const auto found = signatureOf(file)) signature[file.filename()] = *found;
        };
        if (listing.hasOpenLog) add(folder.openLog());
        for (const auto& segment : listing.segments) add(segment.file);
        if (listing.snapshot) add(listing.snapshot->file);
        logs[device] = std::move(signature);
    }
    return logs;
}

// Collects how far other computers say they have read this one's log. A computer that has written
// no position for this device id is missing from the result.
std::vector<std::int64_t> StoreMirror::readerPositions() const {
    std::vector<std::int64_t> positions;
    const ConfinedPath devices = database() / "devices";
    for (const std::string& device : otherDevices()) {
        const auto read = DeviceLogFolder(devices / device).readPositions();
        if (const auto own = read.find(deviceID_); own != read.end()) positions.push_back(own->second);
    }
    return positions;
}

// Once the open log reaches sealBytes, its lines are handed over as a closed range: with a first
// seq of 1 and a next seq of 501, the seal covers 1 to 500 and the new open log starts at 501. The
// readers' positions go along with the seal.
void StoreMirror::sealOwnLogIfLarge() {
    const DeviceLogFolder folder = ownFolder();
    const auto signature = signatureOf(folder.openLog());
    if (!signature || signature->size < DeviceLogFolder::sealBytes) return;
    // A seal that fails is tried again after the next export; the open log only grows meanwhile.
    if (folder.seal(ownFirstSeq_, nextSeq_ - 1, readerPositions())) return;
    ownFirstSeq_ = nextSeq_;
    // After the seal there is no open log, and empty values are what the ownership check then
    // expects. nextSeq_ is left alone, since numbering continues across seals.
    ownSignature_.reset();
    ownLastLine_.reset();
}

// Looks at the outbox before an event begins, so a round with nothing to send stays silent. A busy
// store at this point is retried without an event too; once the event has begun, busy ends it with
// an error and also schedules another try.
void StoreMirror::exportNow() {
    if (!attached_) return;
    std::vector<std::string> queued;
    std::optional<CloudError> error;
    try {
        // Checked before anything is queued too: a computer with nothing to export still learns it.
        moveIfLogWrittenElsewhere();
        if (!container_.mainContext().performBookkeeping(
                [&queued](SqliteConnection& connection) { queued = MirrorBookkeeping::outbox(connection); })) {
            scheduleExport(exportDebounce);  // unsaved changes hold the store; their save exports them
            return;
        }
    } catch (const ModelStoreError& failure) {
        if (isBusy(failure)) return scheduleExport(storeBusyRetry);
        error = CloudError::cloudKit(CloudError::internalError);
    }
    if (queued.empty() && !error) return;
    CloudExchangeEvent event = begin(CloudExchangeEvent::Type::exportChanges);
    if (!error) {
        try {
            error = runExport();
        } catch (const ModelStoreError& failure) {
            // Lines already appended stay queued and go out again: a reader takes the last of equal lines.
            if (isBusy(failure)) scheduleExport(storeBusyRetry);
            error = CloudError::cloudKit(CloudError::internalError);
        }
    }
    // The exchange clears the flag, so a change of id is reported by one event alone.
    event.tookNewDeviceID = std::exchange(tookNewDeviceID_, false);
    end(event, error);
}

// Works in three steps: build entries from the outbox, append them to the log, then store their
// versions and empty the queue. The append comes before the dequeue, so an interruption between
// them writes lines twice instead of losing them.
std::optional<CloudError> StoreMirror::runExport() {
    if (auto refusal = exchangeRefusal("export")) return refusal;
    if (!moveIfLogWrittenElsewhere()) return CloudError::cloudKit(CloudError::internalError);
    ModelContext& context = container_.mainContext();
    // One stamp covers the whole export, so its lines are told apart by seq.
    const double time = clock_.stamp(Clock::now().timeIntervalSinceReferenceDate());
    std::vector<ChangeLogEntry> entries;
    std::vector<std::string> gone;
    const ConfinedPath database = this->database();
    const CloudAssetStore assets(database / "assets");
    std::error_code assetError;
    std::string failedAsset;
    context.performBookkeeping([&](SqliteConnection& connection) {
        for (const std::string& name : MirrorBookkeeping::outbox(connection)) {
            const auto record = MirrorBookkeeping::recordNamed(connection, name);
            const EntityDescription* entity = record ? container_.schema().entity(record->entity) : nullptr;
            if (!entity) {
                // A name without a record, or whose entity the schema does not have, cannot be
                // exported; it gets no line and is just taken out of the queue at the end.
                gone.push_back(name);
                continue;
            }
            ChangeLogEntry entry;
            // With nextSeq_ at 41, three entries get 41, 42 and 43, and skipped names use up no
            // number. nextSeq_ itself moves after the append has succeeded, so a failed export
            // leaves no gap.
            entry.seq = nextSeq_ + static_cast<std::int64_t>(entries.size());
            entry.time = time;
            entry.type = record->entity;
            entry.record = name;
            // The row is read as it is now, not as it was when queued. A record without a row, or
            // whose row is gone, becomes a removal.
            const auto object = record->rowKey ? context.fetch(*entity, *record->rowKey) : nullptr;
            if (object) {
                entry.fields = CloudRecordCoding::encode(*object, assets, assetError);
                if (assetError) {
                    // This return leaves the lambda alone; the check after it ends the export
                    // before anything is appended, and the queue stays as it was.
                    failedAsset = entry.fields.value("$asset", "");
                    return;
                }
            } else {
                entry.op = ChangeLogEntry::Operation::remove;
            }
            entries.push_back(std::move(entry));
        }
    });
    if (assetError) return cloudFileError(database / "assets" / failedAsset, assetError);

    std::vector<std::string> lines;
    for (const ChangeLogEntry& entry : entries) lines.push_back(entry.line());
    if (!lines.empty()) {
        const ConfinedPath log = DeviceLogFolder(database / "devices" / deviceID_).openLog();
        if (const std::error_code error = ChangeLogFile::append(log, lines)) return cloudFileError(log, error);
        // Taken right after the append, these values let the next ownership check recognise the
        // log. They have to be set before sealing, which uses nextSeq_ for the end of its range.
        nextSeq_ += static_cast<std::int64_t>(lines.size());
        ownSignature_ = signatureOf(log);
        ownLastLine_ = lines.back();
        sealOwnLogIfLarge();
    }
    // The stored version is that of the line just written, so an import later refuses lines from
    // other computers that are older than it.
    context.performBookkeeping([&](SqliteConnection& connection) {
        for (const std::string& name : gone) MirrorBookkeeping::dequeue(connection, name);
        for (const ChangeLogEntry& entry : entries) {
            auto record = MirrorBookkeeping::recordNamed(connection, entry.record);
            record->version = {entry.time, deviceID_, entry.seq};
            MirrorBookkeeping::putRecord(connection, *record);
            MirrorBookkeeping::dequeue(connection, entry.record);
        }
    });
    return std::nullopt;
}

// One run is open at a time. A request during a run is remembered in importAgain_, and however
// many come, one further run follows.
void StoreMirror::importNow() {
    if (!attached_) return;
    if (import_) {
        importAgain_ = true;
        return;
    }
    // The user's unsaved changes come first.
    if (container_.mainContext().hasChanges()) return retryHeldImport();
    import_.emplace();
    import_->event = begin(CloudExchangeEvent::Type::importChanges);
    openImport();
}

// Looks for unsaved changes again, because a retry may get here long after importNow did. Without
// an error the run stays open and goes on in the background; finishImport closes it.
void StoreMirror::openImport() {
    if (container_.mainContext().hasChanges()) return retryOpenImport(importRetry);
    std::optional<CloudError> error;
    try {
        error = exchangeRefusal("import");
        if (!error && !moveIfLogWrittenElsewhere()) error = CloudError::cloudKit(CloudError::internalError);
        if (!error) error = startImport();
    } catch (const ModelStoreError& failure) {
        if (isBusy(failure)) return retryOpenImport(storeBusyRetry);
        error = CloudError::cloudKit(CloudError::internalError);
    }
    if (error) finishImport(error);
}

void StoreMirror::retryOpenImport(std::chrono::milliseconds delay) {
    // The run stays open meanwhile, so an import asked for follows it as usual.
    scheduler_.postAfter(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) openImport();
    });
}

// Gathers what the background read needs, so that the read does not have to touch the store or
// this mirror.
std::optional<CloudError> StoreMirror::startImport() {
    ImportBatch::Request& request = import_->request;
    // The signatures are taken before the logs are read. A log that grows during the read then
    // differs from what is remembered at the end, and the watch starts another import.
    import_->signatures = otherLogs(&import_->links);
    if (!container_.mainContext().performBookkeeping([&](SqliteConnection& connection) {
            for (const auto& [device, signature] : import_->signatures) {
                // A computer met for the first time has token 0.
                request.tokens[device] = MirrorBookkeeping::changeToken(connection, device);
            }
        })) {
        return CloudError::cloudKit(CloudError::internalError);
    }
    request.configuration = configuration_;
    request.databasePath = databasePath_;
    request.places = logPlaces_;
    for (const EntityDescription* entity : container_.schema().models()) request.entities[entity->name()] = entity;
    request.maxLines = importBatchLines;
    readImportBatch();
    return std::nullopt;
}

// The work gets its own copy of the request and passes its result through a shared optional, so
// the background side uses no member of the mirror. An optional left empty means the read failed.
void StoreMirror::readImportBatch() {
    auto batch = std::make_shared<std::optional<ImportBatch>>();
    importWork_ = scheduler_.postInBackground(
        [request = import_->request, batch] {
            try {
                *batch = ImportBatch::read(request);
            } catch (const std::exception&) {
                batch->reset();  // reported as the import's failure
            }
        },
        [this, batch, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.lock()) applyImportBatch(std::move(*batch));
        });
}

// Applies one slice and posts itself for the next, beginning at from. With slices of, say, 100
// lines, a batch of 250 goes in as 0 to 100, 100 to 200 and 200 to 250. After the last slice it
// reads the next batch or finishes the run.
void StoreMirror::applyImportBatch(std::optional<ImportBatch> batch, std::size_t from) {
    if (!batch) return finishImport(CloudError::cloudKit(CloudError::internalError));
    // Changes not saved yet come first: the batch waits for their save.
    if (container_.mainContext().hasChanges()) return applyImportBatchLater(std::move(batch), from, importRetry);
    const std::size_t to = std::min(batch->lines.size(), from + importSliceLines);
    // The clock sees the times of the incoming lines before they are applied, and so before a
    // later export asks for its stamp.
    for (std::size_t index = from; index < to; ++index) clock_.observe(batch->lines[index].entry.time);
    // The batch's own failures are counted with the first slice. The list is local, so a slice
    // tried again because the store was busy does not report them twice.
    std::vector<std::string> failures = from == 0 ? batch->failures : std::vector<std::string>{};
    bool saved = false;
    try {
        saved = saveImportBatch(*batch, from, to, failures);
    } catch (const ModelStoreError& error) {
        if (isBusy(error)) return applyImportBatchLater(std::move(batch), from, storeBusyRetry);
    } catch (const std::exception&) {
        // Reported as the import's failure.
    }
    if (!saved) return finishImport(CloudError::cloudKit(CloudError::internalError));
    import_->failures.insert(import_->failures.end(), failures.begin(), failures.end());
    // Going through the scheduler, even with no delay, lets other tasks run between slices.
    if (to < batch->lines.size()) return applyImportBatchLater(std::move(batch), to, std::chrono::milliseconds(0));
    import_->awaited.insert(batch->awaited.begin(), batch->awaited.end());
    import_->links.insert(batch->links.begin(), batch->links.end());
    // Tokens and places move on once the last slice is saved. If the run fails earlier, the lines
    // are read again, and the version check skips those already applied.
    import_->request.tokens = batch->tokens;
    import_->request.places = batch->places;
    logPlaces_ = batch->places;
    if (batch->more) return readImportBatch();
    // Reached when the run has read and applied its batches. A run that broke off keeps the old
    // signatures, so the watch still sees a difference and tries again.
    importedSignatures_ = import_->signatures;
    waitingFiles_ = static_cast<int>(import_->awaited.size());
    // A link is said first: the lines behind it wait until it is gone.
    if (!import_->links.empty()) return finishImport(CloudError::refusedLink(*import_->links.begin()));
    finishImport(import_->failures.empty() ? std::nullopt : std::optional<CloudError>(partialFailure(import_->failures)));
}

void StoreMirror::applyImportBatchLater(std::optional<ImportBatch> batch, std::size_t from, std::chrono::milliseconds delay) {
    // The batch is moved into the task and out again without copying its lines, which is why the
    // lambda is mutable.
    scheduler_.postAfter(delay, [this, batch = std::move(batch), from, alive = std::weak_ptr<bool>(alive_)]() mutable {
        if (alive.lock()) applyImportBatch(std::move(batch), from);
    });
}

// Applies the lines from from up to, but not including, to, and saves them with their versions.
// Returns false when the bookkeeping could not be written; store errors are thrown on after a
// rollback, so the caller can repeat the same slice. Names of refused lines are added to failures.
bool StoreMirror::saveImportBatch(const ImportBatch& batch, std::size_t from, std::size_t to, std::vector<std::string>& failures) {
    const auto lines = std::span(batch.lines).subspan(from, to - from);
    const bool lastSlice = to == batch.lines.size();
    ModelContext& context = container_.mainContext();
    // What the store knows of each record named, read before the first change opens the transaction.
    std::map<std::string, std::optional<MirroredRecord>> known;
    std::set<std::string> queued;
    context.performBookkeeping([&](SqliteConnection& connection) {
        for (const ImportBatch::Line& line : lines) {
            const std::string& name = line.entry.record;
            if (known.contains(name)) continue;
            // Unknown names are stored as an empty optional, so a record with several lines is
            // looked up once.
            known[name] = MirrorBookkeeping::recordNamed(connection, name);
            if (MirrorBookkeeping::isQueued(connection, name)) queued.insert(name);
        }
    });

    std::map<std::string, std::shared_ptr<ModelObject>> rows;  // record → its object, null once deleted
    std::map<std::string, MirroredRecord> applied;
    try {
        for (const ImportBatch::Line& line : lines) {
            const ChangeLogEntry& entry = line.entry;
            // A local change not exported yet is exported next, and so wins.
            if (queued.contains(entry.record)) continue;
            // A reference into the map: assigning it further down makes the next line for the same
            // record compare with this one.
            std::optional<MirroredRecord>& state = known[entry.record];
            const RecordVersion version{entry.time, line.device, entry.seq};
            // Equal or older lines are skipped, which makes reading a log twice harmless. If the
            // slice holds a record's lines at times 10 and 12, both are applied in turn and 12
            // stands; a line at 11 after them would be dropped.
            if (state && !state->version.isOlderThan(version)) continue;
            // Refuses a type without an entity here, a record known under another type, and a save
            // whose values did not decode. The record's state is not touched, so a later good line
            // can still apply.
            if (!line.entity || (state && state->entity != entry.type) ||
                (entry.op == ChangeLogEntry::Operation::save && !line.values)) {
                failures.push_back(entry.record);
                continue;
            }
            std::shared_ptr<ModelObject> object;
            // This slice's own objects come first: one just inserted is not in the store yet, and
            // a null entry means an earlier line deleted it, so a save after that makes a new
            // object.
            if (const auto row = rows.find(entry.record); row != rows.end()) {
                object = row->second;
            } else if (state && state->rowKey) {
                object = context.fetch(*line.entity, *state->rowKey);
            }
            if (entry.op == ChangeLogEntry::Operation::remove) {
                if (object) context.deleteObject(object);
                object.reset();
            } else {
                const bool isNew = !object;
                if (isNew) object = ModelObject::make(*line.entity);
                for (std::size_t index = 0; index < line.values->size(); ++index) object->setStoredValue(index, (*line.values)[index]);
                if (isNew) context.insert(object);
            }
            rows[entry.record] = object;
            // The row key stays empty for now, because a new object has its persistent id after
            // the save; the bookkeeping below fills it in.
            state = MirroredRecord{entry.record, entry.type, std::nullopt, version};
            applied[entry.record] = *state;
        }
    } catch (...) {
        // Without the rollback the half-applied lines would stay in the context as unsaved
        // changes, and hasChanges would hold back the next imports.
        context.rollback();
        throw;
    }

    bool storeChanged = false;
    // Writes the versions of the applied records, with the ids the objects have now. A removed
    // record has no object and so no row key, but its version is kept.
    auto bookkeeping = [&](SqliteConnection& connection) {
        for (auto& [name, record] : applied) {
            const auto& object = rows[name];
            record.rowKey = object ? object->persistentID() : std::nullopt;
            MirrorBookkeeping::putRecord(connection, record);
        }
        // Tokens wait for the last slice, since they stand for the whole batch; set earlier, they
        // would pass over lines not applied yet.
        if (!lastSlice) return;
        for (const auto& [device, token] : batch.tokens) MirrorBookkeeping::setChangeToken(connection, device, token);
    };
    // onSave calls this inside the save's transaction, so rows, versions and tokens commit
    // together. The flag tells afterwards whether the save reached the hook at all.
    importBookkeeping_ = [&](SqliteConnection& connection) {
        storeChanged = true;
        bookkeeping(connection);
    };
    try {
        context.save();
    } catch (...) {
        // The function refers to local variables and must not stay set after this method. Left in
        // place, it would also replace the queueing of the next ordinary save.
        importBookkeeping_ = nullptr;
        context.rollback();
        throw;
    }
    importBookkeeping_ = nullptr;
    // When the save did not call the hook, as with a slice whose lines were all skipped, versions
    // and tokens are written in a transaction of their own, and no remote change is announced.
    if (!storeChanged && !context.performBookkeeping(bookkeeping)) return false;
    if (storeChanged) emit remoteChange();
    return true;
}

// The run is moved out and import_ emptied before the end event goes out, so a listener that asks
// for an import then starts a new run.
void StoreMirror::finishImport(std::optional<CloudError> error) {
    ImportRun run = std::move(*import_);
    import_.reset();
    // Where this computer stands in each other computer's log, so a writer keeps what is still unread.
    if (!run.request.tokens.empty() && run.request.tokens != writtenPositions_ &&
        !ownFolder().writePositions(run.request.tokens)) {
        // Remembered after a successful write alone, so a failed one is tried again when the next
        // run finishes, and unchanged positions are not rewritten.
        writtenPositions_ = run.request.tokens;
    }
    run.event.waitingFiles = waitingFiles_;
    run.event.tookNewDeviceID = std::exchange(tookNewDeviceID_, false);
    end(run.event, std::move(error));
    // What was queued under the new id goes out now.
    if (run.event.tookNewDeviceID) scheduleExport(std::chrono::milliseconds(0));
    // A request made during the run is served at once. Otherwise, lines still waiting for files
    // bring a later retry, even if no log changes.
    if (std::exchange(importAgain_, false)) {
        importNow();
    } else if (waitingFiles_ > 0) {
        retryHeldImport();
    }
}

// Keeps one timer: while the token is nonzero further calls are dropped, so repeated requests do
// not push the retry back.
void StoreMirror::retryHeldImport() {
    if (heldImportToken_ != 0) return;
    heldImportToken_ = scheduler_.postAfter(heldImportRetry, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        // Cleared before the import starts, because importNow may find unsaved changes and need to
        // set the timer again.
        heldImportToken_ = 0;
        importNow();
    });
}

}  // namespace kelvo
