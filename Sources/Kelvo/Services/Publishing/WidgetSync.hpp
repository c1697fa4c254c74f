#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDBusConnection>
#include <QFuture>
#include <QObject>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/Scheduler.hpp"
#include "KelvoPlatform/UserDefaults.hpp"
#include "KelvoWidgetSupport/WidgetArchiveWriter.hpp"

namespace kelvo {

class WidgetSyncNeighbours;
struct WidgetArchiveSnapshot;

// Publishes the widget archive that the desktop widgets draw from and asks the widget host to
// reload both kinds of widget. Requests are coalesced by a revision number: a request waits
// `quietPeriod` unless it is immediate, a failed publish is tried again after each of the retry
// delays, an archive equal to the one last written (and still on disk as written) is not written
// again, and a result that a newer request has overtaken changes nothing. Main thread only: the
// main thread takes a snapshot, the scheduler's background work builds the archive from it (one
// build at a time; a publish asked for meanwhile follows it, and a build whose request was
// cancelled meanwhile is dropped), and the writer encodes and writes on a thread of its own.
class WidgetSync : public QObject {
    Q_OBJECT

public:
    using Days = std::shared_ptr<const std::vector<EventReference>>;
    // Called on the main thread; the days are only read after that, on another thread.
    using ReadEvents = std::function<Days()>;
    // Throws FileError when there is no folder.
    using Directory = std::function<std::filesystem::path()>;
    using ReloadTimelines = std::function<void(const std::string& kind)>;
    using CanSchedule = std::function<bool()>;

    static constexpr std::chrono::milliseconds quietPeriod{180};
    static constexpr std::string_view appGroupKey = "KelvoWidgetAppGroup";
    static constexpr std::string_view singleDayKind = "KelvoSingleDay";
    static constexpr std::string_view agendaKind = "KelvoAgenda";
    static constexpr std::string_view failurePrefix = "小组件同步未完成：";
    static constexpr std::string_view startupErrorMessage = "请先恢复应用数据，再同步系统小组件。";
    static constexpr double iconPointSize = 64;
    static constexpr double iconCornerRadius = 12;

    // What the service reads besides its injected functions; all must outlive it.
    struct Environment {
        WidgetSyncNeighbours& neighbours;
        UserDefaults& defaults;
        const BundleInfo& bundle;
        Scheduler& scheduler;
    };

    WidgetSync(ReadEvents readEvents, Directory directory, ReloadTimelines reloadTimelines,
               std::vector<std::chrono::milliseconds> retryDelays, CanSchedule canSchedule, Environment environment,
               QObject* parent = nullptr);
    // A build still running finishes on its own and changes nothing here.
    ~WidgetSync() override;

    // The process's one instance, on the defaults below, made on first use on the main thread.
    static WidgetSync& shared();

    // The store owner's active days as ActiveDays::shared() shares them, without their image bytes.
    static ReadEvents defaultReadEvents();
    // WidgetArchiveStore::directory of the bundle's app group.
    static Directory defaultDirectory(const BundleInfo& bundle);
    // A one-way D-Bus call ReloadTimelines(kind) to the widget host: no reply is awaited and an
    // absent host is not started for it (a host that starts later reads the archive anyway).
    static ReloadTimelines defaultReloadTimelines(QDBusConnection bus = QDBusConnection::sessionBus());
    // 1, 2 and 4 seconds.
    static std::vector<std::chrono::milliseconds> defaultRetryDelays();
    // False while a restart is required; else only for the release and preview bundles.
    static CanSchedule defaultCanSchedule(const BundleInfo& bundle, WidgetSyncNeighbours& neighbours);

    // Once, and only when the bundle names an app group: watches the widget settings (theme, list
    // order, time zone) and the custom themes, and asks for the first publish.
    void start();
    // Asks for a publish: `force` writes even an archive equal to the last one written;
    // `immediately` skips the quiet period. Both hold until a publish of the newest request succeeds.
    void schedule(bool force, bool immediately);
    // One last publish before the process ends, without retries and whatever `canSchedule` says;
    // the future finishes when it has ended (at once when the bundle names no app group). The
    // caller bounds its wait.
    QFuture<void> flushBeforeExit();

    // The archive of the last successful write and its generation time.
    const std::shared_ptr<const WidgetArchive>& archive() const { return archive_; }
    std::optional<Date> lastSynced() const { return lastSynced_; }
    // The last failure, or absent.
    const std::optional<std::string>& error() const { return error_; }

    // The widget settings as one text: themeId, sortMode and timeZoneIdentifier joined with "|".
    static std::string preferencesFingerprint(const UserDefaults& defaults);

signals:
    void archiveChanged();
    void errorChanged();
    // After every publish, whatever its outcome.
    void publishFinished();

private:
    using Completion = std::function<void(bool succeeded)>;
    using Cancelled = std::function<bool()>;

    struct WrittenFile {
        std::filesystem::path path;
        std::uintmax_t size;
        std::filesystem::file_time_type modified;
    };

    struct Build;
    struct Request {
        bool force;
        std::uint64_t revision;
        Cancelled cancelled;
        Completion done;
    };

    void cancelTask();
    void attempt(std::uint64_t task, std::uint64_t revision, std::size_t index);
    // Calls `done` with false only when the newest request failed and should be tried again.
    void publish(bool force, std::uint64_t revision, Cancelled cancelled, Completion done);
    WidgetArchiveSnapshot snapshot();
    void end(const Request& request, bool succeeded);
    void finishBuild(const std::shared_ptr<Build>& build, const Request& request);
    void runQueued();
    void finishWrite(const QFuture<bool>& written, const std::shared_ptr<Build>& build,
                     const std::filesystem::path& folder, const Request& request);
    bool failed(std::string_view description, std::uint64_t revision, const Cancelled& cancelled);
    bool lastWriteStillOnDisk() const;
    void setError(std::optional<std::string> error);

    ReadEvents readEvents_;
    Directory archiveDirectory_;
    ReloadTimelines reloadTimelines_;
    std::vector<std::chrono::milliseconds> retryDelays_;
    CanSchedule canSchedule_;
    WidgetSyncNeighbours& neighbours_;
    UserDefaults& defaults_;
    const BundleInfo& bundle_;
    Scheduler& scheduler_;

    std::shared_ptr<const WidgetArchive> archive_;
    std::optional<Date> lastSynced_;
    std::optional<std::string> error_;
    bool started_ = false;
    std::string preferences_;
    bool pendingImmediate_ = false;
    bool pendingForce_ = false;
    std::uint64_t revision_ = 0;
    // The running publish loop; a loop whose number is no longer this one has been cancelled.
    std::uint64_t task_ = 0;
    std::optional<Scheduler::Token> taskTimer_;
    // Shared with the build that compares its archive with it.
    std::shared_ptr<const WidgetArchive> lastWrittenArchive_;
    std::optional<WrittenFile> lastWrittenFile_;
    bool building_ = false;
    // The publish asked for while a build runs; it starts when that build is back.
    std::optional<Request> queued_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    WidgetArchiveWriter writer_;
};

}  // namespace kelvo
