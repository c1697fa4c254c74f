/*
 * Keeps the widget archive on disk in step with the days, settings and theme. `schedule` waits for
 * a quiet period, `attempt` calls `publish`, which takes a snapshot, builds the archive in the
 * background and hands it to the writer; `finishWrite` then records the result and asks the widget
 * host to reload. Two counters retire old work: `revision_` marks the newest request and `task_`
 * the newest timer chain. At most one build runs and one request waits, and a completion given
 * false leads to a retry.
 */
#include "Kelvo/Services/Publishing/WidgetSync.hpp"

#include <exception>
#include <memory>
#include <system_error>
#include <utility>

#include <QDBusMessage>
#include <QPromise>

#include "Kelvo/Services/Publishing/WidgetArchiveSnapshot.hpp"
#include "Kelvo/Services/Publishing/WidgetSyncNeighbours.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "KelvoCore/Model/SortMode.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoPlatform/QtScheduler.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"

namespace kelvo {
namespace {

// A missing setting and an empty one read the same.
std::string setting(const UserDefaults& defaults, std::string_view key) { return defaults.string(key).value_or(""); }

}  // namespace

WidgetSync::WidgetSync(ReadEvents readEvents, Directory directory, ReloadTimelines reloadTimelines,
                       std::vector<std::chrono::milliseconds> retryDelays, CanSchedule canSchedule,
                       Environment environment, QObject* parent)
    : QObject(parent),
      readEvents_(std::move(readEvents)),
      archiveDirectory_(std::move(directory)),
      reloadTimelines_(std::move(reloadTimelines)),
      retryDelays_(std::move(retryDelays)),
      canSchedule_(std::move(canSchedule)),
      neighbours_(environment.neighbours),
      defaults_(environment.defaults),
      bundle_(environment.bundle),
      scheduler_(environment.scheduler) {}

WidgetSync::~WidgetSync() = default;

WidgetSync& WidgetSync::shared() {
    // Constructed before `sync` and therefore destroyed after it, since `sync` goes on using them.
    static ApplicationWidgetSyncNeighbours neighbours;
    static QtScheduler scheduler;
    const BundleInfo& bundle = BundleInfo::main();
    static WidgetSync sync(defaultReadEvents(), defaultDirectory(bundle), defaultReloadTimelines(), defaultRetryDelays(),
                           defaultCanSchedule(bundle, neighbours),
                           Environment{neighbours, UserDefaults::standard(), bundle, scheduler});
    return sync;
}

WidgetSync::ReadEvents WidgetSync::defaultReadEvents() {
    return [] { return ActiveDays::shared().current(); };
}

WidgetSync::Directory WidgetSync::defaultDirectory(const BundleInfo& bundle) {
    // Looked up at each write, so a folder that cannot be found is an ordinary failure of that
    // attempt and can be retried.
    return [&bundle] { return WidgetArchiveStore::directory(bundle.string(appGroupKey)); };
}

WidgetSync::ReloadTimelines WidgetSync::defaultReloadTimelines(QDBusConnection bus) {
    return [bus](const std::string& kind) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("com.kelvo.WidgetHost"), QStringLiteral("/com/kelvo/WidgetHost"),
            QStringLiteral("com.kelvo.WidgetHost"), QStringLiteral("ReloadTimelines"));
        call << QString::fromStdString(kind);
        // Keeps the bus from starting the widget host merely to deliver a reload.
        call.setAutoStartService(false);
        // send() marks the call as expecting no reply.
        QDBusConnection(bus).send(call);
    };
}

std::vector<std::chrono::milliseconds> WidgetSync::defaultRetryDelays() {
    using std::chrono::seconds;
    // Three delays allow four attempts in all.
    return {seconds(1), seconds(2), seconds(4)};
}

WidgetSync::CanSchedule WidgetSync::defaultCanSchedule(const BundleInfo& bundle, WidgetSyncNeighbours& neighbours) {
    return [&bundle, &neighbours] {
        if (neighbours.requiresRestart()) return false;
        const std::optional<std::string> identifier = bundle.bundleIdentifier();
        return identifier == BundleInfo::releaseBundleIdentifier || identifier == BundleInfo::previewBundleIdentifier;
    };
}

// Joins the settings that affect the archive, so changes to others can be told apart: a theme of
// "system" with the other two unset gives "system||".
std::string WidgetSync::preferencesFingerprint(const UserDefaults& defaults) {
    return setting(defaults, "themeId") + "|" + setting(defaults, "sortMode") + "|" +
           setting(defaults, "timeZoneIdentifier");
}

void WidgetSync::start() {
    // Works once, and only in a bundle that names an app group.
    if (started_ || !bundle_.contains(appGroupKey)) return;
    started_ = true;
    preferences_ = preferencesFingerprint(defaults_);
    connect(
        &defaults_, &UserDefaults::didChange, this,
        [this] {
            // Read on a later turn, after several settings may have changed together: the first
            // call sees them all and schedules, and the rest find the fingerprint unchanged.
            std::string fingerprint = preferencesFingerprint(defaults_);
            if (fingerprint == preferences_) return;
            preferences_ = std::move(fingerprint);
            schedule(false, false);
        },
        Qt::QueuedConnection);
    neighbours_.observeThemeChanges(this, [this] { schedule(false, false); });
    schedule(false, false);
}

// Each call restarts the wait, so a burst of changes leads to one publish after the last of them.
void WidgetSync::schedule(bool force, bool immediately) {
    if (!canSchedule_()) return;
    // Both wishes stick until a publish succeeds, so an ordinary request that follows a forced or
    // immediate one does not weaken it.
    pendingImmediate_ = pendingImmediate_ || immediately;
    pendingForce_ = pendingForce_ || force;
    const std::uint64_t revision = ++revision_;
    // Has to come before `task_` is read, because it raises that number.
    cancelTask();
    const std::uint64_t task = task_;
    taskTimer_ = scheduler_.postAfter(pendingImmediate_ ? std::chrono::milliseconds(0) : quietPeriod,
                                      [this, task, revision] { attempt(task, revision, 0); });
}

// Skips the quiet period, the canSchedule check and the retries. The future finishes on success
// and on failure alike, so a caller waiting to exit is not held up by an error.
QFuture<void> WidgetSync::flushBeforeExit() {
    if (!bundle_.contains(appGroupKey)) return QtFuture::makeReadyFuture();
    cancelTask();
    const std::uint64_t revision = ++revision_;
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    QFuture<void> future = ended->future();
    // Never reports itself cancelled, so a later `schedule` does not stop this write from being
    // started.
    publish(pendingForce_, revision, [] { return false; }, [ended](bool) { ended->finish(); });
    return future;
}

void WidgetSync::cancelTask() {
    if (taskTimer_) scheduler_.cancel(*taskTimer_);
    taskTimer_.reset();
    // Removing the timer is not enough: a publish already under way learns from the new number
    // that it is cancelled, and it starts no retry.
    ++task_;
}

void WidgetSync::attempt(std::uint64_t task, std::uint64_t revision, std::size_t index) {
    taskTimer_.reset();
    // Asked again because the answer may have changed since the timer was set.
    if (task != task_ || revision != revision_ || !canSchedule_()) return;
    publish(pendingForce_, revision, [this, task] { return task != task_; },
            [this, task, revision, index](bool succeeded) {
                if (succeeded) {
                    // If a newer request has come in, the flags may belong to it and must stay.
                    if (revision == revision_) pendingImmediate_ = pendingForce_ = false;
                    return;
                }
                // Attempt 0 failing waits the first delay, 1 second, and attempt 2 the third, 4
                // seconds; when attempt 3 fails, index 3 equals the number of delays and the chain
                // ends.
                if (index >= retryDelays_.size() || task != task_) return;
                taskTimer_ = scheduler_.postAfter(retryDelays_[index],
                                                  [this, task, revision, index] { attempt(task, revision, index + 1); });
            });
}

// What the background work hands back. The archive comes twice, made there: one shared by
// archive() and the next build that compares with it, and one for the writer, so the main thread
// copies nothing and no third copy stays for the whole run.
struct WidgetSync::Build {
    // The archive last written when the build began; finishBuild checks that it still is.
    std::shared_ptr<const WidgetArchive> comparedWith;
    std::shared_ptr<const WidgetArchive> archive;
    std::optional<WidgetArchive> forWriter;
    bool sameAsCompared = false;
    std::optional<std::string> failure;

    // Runs in the background and lets no exception out; a failure travels back to the main thread
    // as text.
    void make(const WidgetArchiveSnapshot& snapshot) {
        try {
            auto built = std::make_shared<const WidgetArchive>(snapshot.build());
            // Compared here because going through a large archive would hold up the main thread.
            sameAsCompared = comparedWith && comparedWith->hasSameContent(*built);
            forWriter = *built;
            archive = std::move(built);
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = FileError::description(FileError::Kind::writeFailed);
        }
    }
};

// Entry for timed attempts, the exit flush and queued requests. `done` gets false only for a
// failure that was reported as current.
void WidgetSync::publish(bool force, std::uint64_t revision, Cancelled cancelled, Completion done) {
    if (building_) {
        if (queued_) {
            // The request it replaces ends with it.
            done = [earlier = std::move(queued_->done), later = std::move(done)](bool succeeded) {
                later(succeeded);
                earlier(true);
            };
        }
        queued_ = Request{force, revision, std::move(cancelled), std::move(done)};
        return;
    }
    const Request request{force, revision, std::move(cancelled), std::move(done)};
    if (neighbours_.startupError()) {
        setError(std::string(startupErrorMessage));
        // Ends as a success because the message is already set and trying again in a few seconds
        // is not wanted.
        end(request, true);
        return;
    }
    std::shared_ptr<const WidgetArchiveSnapshot> taken;
    try {
        // Taken on the calling thread, so the background build touches neither the store nor the
        // settings.
        taken = std::make_shared<const WidgetArchiveSnapshot>(snapshot());
    } catch (const std::exception& failure) {
        end(request, !failed(failure.what(), revision, request.cancelled));
        return;
    }
    building_ = true;
    auto build = std::make_shared<Build>();
    build->comparedWith = lastWrittenArchive_;
    scheduler_.postInBackground([taken, build] { build->make(*taken); },
                                [this, alive = std::weak_ptr<bool>(alive_), build, request] {
                                    // The background work can outlast this object; `alive_`
                                    // expires with it and the result is then dropped.
                                    if (!alive.lock()) return;
                                    // Has to be cleared before runQueued, or `publish` would put
                                    // the waiting request straight back in the queue.
                                    building_ = false;
                                    finishBuild(build, request);
                                    runQueued();
                                });
}

WidgetArchiveSnapshot WidgetSync::snapshot() {
    Days days = readEvents_();
    // No list counts as an empty one and gives an archive without days.
    if (!days) days = std::make_shared<const std::vector<EventReference>>();
    std::vector<bool> pinned;
    pinned.reserve(days->size());
    for (const EventReference& day : *days) pinned.push_back(neighbours_.isPinned(day->id()));
    std::optional<std::string> configuredZone = defaults_.string("timeZoneIdentifier");
    // An empty zone setting means that none was chosen.
    if (configuredZone && configuredZone->empty()) configuredZone.reset();
    const std::string themeID = defaults_.string("themeId").value_or("system");
    return WidgetArchiveSnapshot{
        .days = std::move(days),
        .pinned = std::move(pinned),
        .thumbnail =
            [thumbnails = neighbours_.thumbnailSource()](const std::string& iconFile) {
                return thumbnails(iconFile, iconPointSize, iconCornerRadius);
            },
        .generatedAt = Clock::now(),
        .configuredTimeZoneID = std::move(configuredZone),
        .systemTimeZoneID = TimeZone::system().identifier(),
        .sortMode = SortMode::fromRawValue(setting(defaults_, "sortMode")).value_or(SortMode::daysAsc),
        .lightTheme = neighbours_.theme(themeID, false),
        .darkTheme = neighbours_.theme(themeID, true),
    };
}

void WidgetSync::end(const Request& request, bool succeeded) {
    request.done(succeeded);
    emit publishFinished();
}

void WidgetSync::finishBuild(const std::shared_ptr<Build>& build, const Request& request) {
    if (build->failure) {
        end(request, !failed(*build->failure, request.revision, request.cancelled));
        return;
    }
    // A newer request was made meanwhile and builds again.
    if (request.cancelled()) {
        end(request, true);
        return;
    }
    // The write is skipped only if all of this holds: nobody forced it, the content is equal, the
    // archive compared with is still the last one written, and its file is untouched. The pointer
    // comparison catches a write that started or finished during the build.
    if (!request.force && build->sameAsCompared && build->comparedWith == lastWrittenArchive_ &&
        lastWriteStillOnDisk()) {
        setError(std::nullopt);
        end(request, true);
        return;
    }
    // Forgotten before the write starts: if it fails, the state of the file is unknown and the
    // next build must not be skipped as unchanged.
    lastWrittenArchive_.reset();
    lastWrittenFile_.reset();
    std::filesystem::path folder;
    try {
        folder = archiveDirectory_();
    } catch (const std::exception& failure) {
        end(request, !failed(failure.what(), request.revision, request.cancelled));
        return;
    }
    // `building_` is already false when the write ends, so another build may run meanwhile; the
    // revision goes along to the writer.
    writer_.write(std::move(*build->forWriter), request.revision, folder)
        .then(this, [this, build, folder, request](QFuture<bool> written) {
            finishWrite(written, build, folder, request);
            emit publishFinished();
        });
}

void WidgetSync::runQueued() {
    if (!queued_) return;
    // Moved out and the slot emptied first, so that `publish` can queue a new request while this
    // one builds.
    Request next = std::move(*queued_);
    queued_.reset();
    if (next.cancelled()) {
        next.done(true);
        return;
    }
    publish(next.force, next.revision, std::move(next.cancelled), std::move(next.done));
}

void WidgetSync::finishWrite(const QFuture<bool>& written, const std::shared_ptr<Build>& build,
                             const std::filesystem::path& folder, const Request& request) {
    const std::uint64_t revision = request.revision;
    const Cancelled& cancelled = request.cancelled;
    const Completion& done = request.done;
    bool wrote = false;
    try {
        wrote = QFuture<bool>(written).result();
    } catch (const std::exception& failure) {
        done(!failed(failure.what(), revision, cancelled));
        return;
    } catch (...) {
        done(!failed(FileError::description(FileError::Kind::writeFailed), revision, cancelled));
        return;
    }
    // A write that was overtaken changes nothing remembered here, yet still ends as a success
    // below, since the newer request takes over.
    if (wrote && !cancelled() && revision == revision_) {
        const std::filesystem::path file = folder / WidgetArchiveStore::filename;
        std::error_code sizeError, timeError;
        const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
        const auto modified = std::filesystem::last_write_time(file, timeError);
        // Without both values no file is remembered, and the next build writes again even if
        // nothing changed.
        if (!sizeError && !timeError) lastWrittenFile_ = WrittenFile{file, size, modified};
        lastWrittenArchive_ = build->archive;
        // Unlike `lastWrittenArchive_`, this is not cleared before a write, so readers keep the
        // last good archive after a failure.
        archive_ = build->archive;
        lastSynced_ = archive_->generatedAt;
        emit archiveChanged();
        setError(std::nullopt);
        // Comes after the write has finished, so widgets that reload find the new file.
        reloadTimelines_(std::string(singleDayKind));
        reloadTimelines_(std::string(agendaKind));
    }
    done(true);
}

// Returns true only when the failure belongs to the newest request and was shown. Callers pass on
// the negation, so a current failure gives false and is retried, while an outdated one ends
// quietly as a success.
bool WidgetSync::failed(std::string_view description, std::uint64_t revision, const Cancelled& cancelled) {
    if (cancelled() || revision != revision_) return false;
    setError(std::string(failurePrefix) + std::string(description));
    return true;
}

// A deleted or replaced archive must be written again although its content has not changed.
bool WidgetSync::lastWriteStillOnDisk() const {
    if (!lastWrittenFile_) return false;
    std::error_code sizeError, timeError;
    // The overloads with an error code do not throw, so a missing file simply counts as changed.
    const std::uintmax_t size = std::filesystem::file_size(lastWrittenFile_->path, sizeError);
    const auto modified = std::filesystem::last_write_time(lastWrittenFile_->path, timeError);
    return !sizeError && !timeError && size == lastWrittenFile_->size && modified == lastWrittenFile_->modified;
}

void WidgetSync::setError(std::optional<std::string> error) {
    // Repeated failures with the same text, as during retries, send no further signal.
    if (error_ == error) return;
    error_ = std::move(error);
    emit errorChanged();
}

}  // namespace kelvo
