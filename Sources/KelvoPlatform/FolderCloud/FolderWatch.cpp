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
    scheduler_.cancel(pollToken_);
    scheduler_.cancel(notifyToken_);
}

void FolderWatch::watch(const std::vector<std::filesystem::path>& paths) {
    QStringList missing;
    const QStringList watchedFolders = watcher_.directories();
    const QStringList watchedFiles = watcher_.files();
    for (const auto& item : paths) {
        const QString path = QString::fromStdString(item.string());
        std::error_code error;
        if (std::filesystem::is_directory(item, error)) {
            if (!watchedFolders.contains(path)) missing.append(path);
        } else if (std::filesystem::is_regular_file(item, error)) {
            if (!watchedFiles.contains(path)) missing.append(path);
        }
    }
    if (!missing.isEmpty()) watcher_.addPaths(missing);
}

void FolderWatch::schedulePoll() {
    pollToken_ = scheduler_.postAfter(pollInterval_, [this] {
        schedulePoll();
        onChange_();
    });
}

// A burst of folder events (a rename, a sync service writing many files) becomes one callback.
void FolderWatch::notifySoon() {
    if (notifyToken_ != 0) return;
    notifyToken_ = scheduler_.post([this] {
        notifyToken_ = 0;
        onChange_();
    });
}

}  // namespace kelvo
