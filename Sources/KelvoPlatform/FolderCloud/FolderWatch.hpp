#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <QFileSystemWatcher>

#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// Calls back on the main thread when something in the watched folders or files may have changed: a
// watch for speed (a file appended to in place leaves its folder unchanged, so files are watched
// too), and a poll for what the watch misses (files carried in by a sync service, paths made or
// replaced after the watch began). The callback compares contents itself.
class FolderWatch {
public:
    FolderWatch(Scheduler& scheduler, std::chrono::milliseconds pollInterval, std::function<void()> onChange);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches these folders and files (those that exist now; the poll covers the others). A file
    // replaced by a rename is watched again when it is named here again.
    void watch(const std::vector<std::filesystem::path>& paths);

private:
    void schedulePoll();
    void notifySoon();

    Scheduler& scheduler_;
    std::chrono::milliseconds pollInterval_;
    std::function<void()> onChange_;
    QFileSystemWatcher watcher_;
    Scheduler::Token pollToken_ = 0;
    Scheduler::Token notifyToken_ = 0;
};

}  // namespace kelvo
