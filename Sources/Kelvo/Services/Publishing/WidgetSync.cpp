#include "Kelvo/Services/Publishing/WidgetSync.hpp"

#include <algorithm>
#include <exception>
#include <memory>
#include <numeric>
#include <system_error>
#include <utility>

#include <QDBusMessage>
#include <QPromise>

#include "Kelvo/Services/Publishing/PNGEncoding.hpp"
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

WidgetSync& WidgetSync::shared() {
    static ApplicationWidgetSyncNeighbours neighbours;
    static QtScheduler scheduler;
    const BundleInfo& bundle = BundleInfo::main();
    static WidgetSync sync(defaultReadEvents(), defaultDirectory(bundle), defaultReloadTimelines(), defaultRetryDelays(),
                           defaultCanSchedule(bundle, neighbours),
                           Environment{neighbours, UserDefaults::standard(), bundle, scheduler});
    return sync;
}

WidgetSync::ReadEvents WidgetSync::defaultReadEvents() {
    return [] {
        std::vector<Event> days;
        for (const EventReference& day : *ActiveDays::shared().current()) days.push_back(*day);
        return days;
    };
}

WidgetSync::Directory WidgetSync::defaultDirectory(const BundleInfo& bundle) {
    return [&bundle] { return WidgetArchiveStore::directory(bundle.string(appGroupKey)); };
}

WidgetSync::ReloadTimelines WidgetSync::defaultReloadTimelines(QDBusConnection bus) {
    return [bus](const std::string& kind) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("com.kelvo.WidgetHost"), QStringLiteral("/com/kelvo/WidgetHost"),
            QStringLiteral("com.kelvo.WidgetHost"), QStringLiteral("ReloadTimelines"));
        call << QString::fromStdString(kind);
        call.setAutoStartService(false);
        // send() marks the call as expecting no reply.
        QDBusConnection(bus).send(call);
    };
}

std::vector<std::chrono::milliseconds> WidgetSync::defaultRetryDelays() {
    using std::chrono::seconds;
    return {seconds(1), seconds(2), seconds(4)};
}

WidgetSync::CanSchedule WidgetSync::defaultCanSchedule(const BundleInfo& bundle, WidgetSyncNeighbours& neighbours) {
    return [&bundle, &neighbours] {
        if (neighbours.requiresRestart()) return false;
        const std::optional<std::string> identifier = bundle.bundleIdentifier();
        return identifier == BundleInfo::releaseBundleIdentifier || identifier == BundleInfo::previewBundleIdentifier;
    };
}

std::string WidgetSync::preferencesFingerprint(const UserDefaults& defaults) {
    return setting(defaults, "themeId") + "|" + setting(defaults, "sortMode") + "|" +
           setting(defaults, "timeZoneIdentifier");
}

void WidgetSync::start() {
    if (started_ || !bundle_.contains(appGroupKey)) return;
    started_ = true;
    preferences_ = preferencesFingerprint(defaults_);
    connect(
        &defaults_, &UserDefaults::didChange, this,
        [this] {
            std::string fingerprint = preferencesFingerprint(defaults_);
            if (fingerprint == preferences_) return;
            preferences_ = std::move(fingerprint);
            schedule(false, false);
        },
        Qt::QueuedConnection);
    neighbours_.observeThemeChanges(this, [this] { schedule(false, false); });
    schedule(false, false);
}

void WidgetSync::schedule(bool force, bool immediately) {
    if (!canSchedule_()) return;
    pendingImmediate_ = pendingImmediate_ || immediately;
    pendingForce_ = pendingForce_ || force;
    const std::uint64_t revision = ++revision_;
    cancelTask();
    const std::uint64_t task = task_;
    taskTimer_ = scheduler_.postAfter(pendingImmediate_ ? std::chrono::milliseconds(0) : quietPeriod,
                                      [this, task, revision] { attempt(task, revision, 0); });
}

QFuture<void> WidgetSync::flushBeforeExit() {
    if (!bundle_.contains(appGroupKey)) return QtFuture::makeReadyFuture();
    cancelTask();
    const std::uint64_t revision = ++revision_;
    auto ended = std::make_shared<QPromise<void>>();
    ended->start();
    QFuture<void> future = ended->future();
    publish(pendingForce_, revision, [] { return false; }, [ended](bool) { ended->finish(); });
    return future;
}

void WidgetSync::cancelTask() {
    if (taskTimer_) scheduler_.cancel(*taskTimer_);
    taskTimer_.reset();
    ++task_;
}

void WidgetSync::attempt(std::uint64_t task, std::uint64_t revision, std::size_t index) {
    taskTimer_.reset();
    if (task != task_ || revision != revision_ || !canSchedule_()) return;
    publish(pendingForce_, revision, [this, task] { return task != task_; },
            [this, task, revision, index](bool succeeded) {
                if (succeeded) {
                    if (revision == revision_) pendingImmediate_ = pendingForce_ = false;
                    return;
                }
                if (index >= retryDelays_.size() || task != task_) return;
                taskTimer_ = scheduler_.postAfter(retryDelays_[index],
                                                  [this, task, revision, index] { attempt(task, revision, index + 1); });
            });
}

void WidgetSync::publish(bool force, std::uint64_t revision, Cancelled cancelled, Completion done) {
    const auto end = [this, &done](bool succeeded) {
        done(succeeded);
        emit publishFinished();
    };
    if (neighbours_.startupError()) {
        setError(std::string(startupErrorMessage));
        end(true);
        return;
    }
    std::optional<WidgetArchive> archive;
    try {
        archive = buildArchive();
    } catch (const std::exception& failure) {
        end(!failed(failure.what(), revision, cancelled));
        return;
    }
    if (!force && lastWrittenArchive_ && lastWrittenArchive_->hasSameContent(*archive) && lastWriteStillOnDisk()) {
        setError(std::nullopt);
        end(true);
        return;
    }
    lastWrittenArchive_.reset();
    lastWrittenFile_.reset();
    std::filesystem::path folder;
    try {
        folder = archiveDirectory_();
    } catch (const std::exception& failure) {
        end(!failed(failure.what(), revision, cancelled));
        return;
    }
    writer_.write(*archive, revision, folder)
        .then(this, [this, archive = std::move(*archive), folder, revision, cancelled = std::move(cancelled),
                     done = std::move(done)](QFuture<bool> written) {
            finishWrite(written, archive, folder, revision, cancelled, done);
            emit publishFinished();
        });
}

void WidgetSync::finishWrite(const QFuture<bool>& written, const WidgetArchive& archive,
                             const std::filesystem::path& folder, std::uint64_t revision, const Cancelled& cancelled,
                             const Completion& done) {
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
    if (wrote && !cancelled() && revision == revision_) {
        const std::filesystem::path file = folder / WidgetArchiveStore::filename;
        std::error_code sizeError, timeError;
        const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
        const auto modified = std::filesystem::last_write_time(file, timeError);
        if (!sizeError && !timeError) lastWrittenFile_ = WrittenFile{file, size, modified};
        lastWrittenArchive_ = archive;
        archive_ = archive;
        lastSynced_ = archive.generatedAt;
        emit archiveChanged();
        setError(std::nullopt);
        reloadTimelines_(std::string(singleDayKind));
        reloadTimelines_(std::string(agendaKind));
    }
    done(true);
}

bool WidgetSync::failed(std::string_view description, std::uint64_t revision, const Cancelled& cancelled) {
    if (cancelled() || revision != revision_) return false;
    setError(std::string(failurePrefix) + std::string(description));
    return true;
}

// A deleted or replaced archive must be written again although its content has not changed.
bool WidgetSync::lastWriteStillOnDisk() const {
    if (!lastWrittenFile_) return false;
    std::error_code sizeError, timeError;
    const std::uintmax_t size = std::filesystem::file_size(lastWrittenFile_->path, sizeError);
    const auto modified = std::filesystem::last_write_time(lastWrittenFile_->path, timeError);
    return !sizeError && !timeError && size == lastWrittenFile_->size && modified == lastWrittenFile_->modified;
}

WidgetArchive WidgetSync::buildArchive() {
    WidgetIconBudget budget;
    const std::vector<Event> days = readEvents_();
    std::vector<WidgetEvent> records;
    records.reserve(days.size());
    for (const Event& day : days) {
        std::optional<std::string> picture;
        if (day.iconFile() && budget.hasRoom()) picture = iconPicture(*day.iconFile(), budget);
        records.emplace_back(day, neighbours_.isPinned(day.id()), 0.0, std::move(picture));
    }
    // By id text, so the archive does not depend on the store's order.
    std::vector<std::string> keys;
    keys.reserve(records.size());
    for (const WidgetEvent& record : records) keys.push_back(record.id.uuidString());
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<WidgetEvent> sorted;
    sorted.reserve(records.size());
    for (std::size_t index : order) sorted.push_back(std::move(records[index]));

    const std::string themeID = defaults_.string("themeId").value_or("system");
    std::optional<std::string> configuredZone = defaults_.string("timeZoneIdentifier");
    if (configuredZone && configuredZone->empty()) configuredZone.reset();
    const SortMode sortMode = SortMode::fromRawValue(setting(defaults_, "sortMode")).value_or(SortMode::daysAsc);
    ThemeTokens light = neighbours_.theme(themeID, false);
    ThemeTokens dark = neighbours_.theme(themeID, true);
    return WidgetArchive(std::move(sorted), Clock::now(), std::move(configuredZone), TimeZone::system().identifier(),
                         sortMode, std::move(light), std::move(dark));
}

std::optional<std::string> WidgetSync::iconPicture(const std::string& iconFile, WidgetIconBudget& budget) {
    const std::optional<QImage> thumbnail = neighbours_.loadThumbnail(iconFile, iconPointSize, iconCornerRadius);
    if (!thumbnail) return std::nullopt;
    const std::optional<QByteArray> png = PNGEncoding::encode(*thumbnail);
    if (!png || !budget.take(static_cast<std::size_t>(png->size()))) return std::nullopt;
    return png->toStdString();
}

void WidgetSync::setError(std::optional<std::string> error) {
    if (error_ == error) return;
    error_ = std::move(error);
    emit errorChanged();
}

}  // namespace kelvo
