/*
 * Merges file system signals, a repeating poll and a single delayed look into calls of one
 * callback. Each of the three runs as a scheduler task with its own token, so the callback never
 * runs inside a watcher signal. watch() only adds paths and drops none.
 */
#include "KelvoPlatform/FolderCloud/FolderWatch.hpp"

#include <QString>

namespace kelvo {

FolderWatch::FolderWatch(Scheduler& scheduler, std::chrono::milliseconds pollInterval, std::function<void()> onChange)
    : scheduler_(scheduler), pollInterval_(pollInterval), onChange_(std::move(onChange)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this](const QString&) { notifySoon(); });
    QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, [this](const QString&) { notifySoon(); });
    schedulePoll();
}

FolderWatch::~FolderWatch() {
    // Waiting tasks hold `this`, so they must not outlive it.
    scheduler_.cancel(pollToken_);
    scheduler_.cancel(notifyToken_);
    scheduler_.cancel(lookToken_);
}

void FolderWatch::watch(const std::vector<std::filesystem::path>& paths) {
    QStringList missing;
    const QStringList watchedFolders = watcher_.directories();
    const QStringList watchedFiles = watcher_.files();
    for (std::filesystem::path item : paths) {
        // With only /a existing, /a/b/c is watched through /a. The walk ends at the root folder,
        // which has no relative part left.
        std::error_code error;
        // A path not made yet is watched through its nearest existing folder, so its making is seen.
        while (!std::filesystem::exists(item, error) && item.has_relative_path()) item = item.parent_path();
        const QString path = QString::fromStdString(item.string());
        if (std::filesystem::is_directory(item, error)) {
            // Several missing paths can lead to the same folder, which is added once.
            if (!watchedFolders.contains(path) && !missing.contains(path)) missing.append(path);
        } else if (std::filesystem::is_regular_file(item, error)) {
            if (!watchedFiles.contains(path) && !missing.contains(path)) missing.append(path);
        }
    }
    if (!missing.isEmpty()) watcher_.addPaths(missing);
}

void FolderWatch::lookAfter(std::chrono::milliseconds delay) {
    // A later call replaces a look still waiting, so only the last delay counts.
    scheduler_.cancel(lookToken_);
    lookToken_ = scheduler_.postAfter(delay, [this] {
        // Cleared before the callback, which may call lookAfter() itself; clearing afterwards
        // would lose the new token.
        lookToken_ = 0;
        onChange_();
    });
}

void FolderWatch::schedulePoll() {
    pollToken_ = scheduler_.postAfter(pollInterval_, [this] {
        // Set up before the callback, so the time that one takes does not delay the next poll.
        schedulePoll();
        onChange_();
    });
}

// A burst of folder events (a rename, a sync service writing many files) becomes one callback.
void FolderWatch::notifySoon() {
    if (notifyToken_ != 0) return;
    notifyToken_ = scheduler_.post([this] {
        // Cleared first, so a change signalled during the callback gets a callback of its own.
        notifyToken_ = 0;
        onChange_();
    });
}

}  // namespace kelvo
