#include "KelvoPlatform/FolderCloud/FolderWatch.hpp"

#include <QString>

namespace kelvo {

FolderWatch::FolderWatch(Scheduler& scheduler, std::chrono::milliseconds pollInterval, std::function<void()> onChange)
    : scheduler_(scheduler), pollInterval_(pollInterval), onChange_(std::move(onChange)) {
    QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, [this](const QString&) { notifySoon(); });
    schedulePoll();
}

FolderWatch::~FolderWatch() {
    scheduler_.cancel(pollToken_);
    scheduler_.cancel(notifyToken_);
}

void FolderWatch::watch(const std::vector<std::filesystem::path>& folders) {
    QStringList missing;
    for (const auto& folder : folders) {
        const QString path = QString::fromStdString(folder.string());
        if (!watcher_.directories().contains(path) && std::filesystem::is_directory(folder)) missing.append(path);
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
