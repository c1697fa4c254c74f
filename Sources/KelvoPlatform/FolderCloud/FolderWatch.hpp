#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <QFileSystemWatcher>

#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// Calls back on the main thread when something in the watched folders may have changed: a folder
// watch for speed, and a poll for what the watch misses (files carried in by a sync service,
// folders made after the watch began). The callback compares contents itself.
class FolderWatch {
public:
    FolderWatch(Scheduler& scheduler, std::chrono::milliseconds pollInterval, std::function<void()> onChange);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches these folders (those that exist now; the poll covers the others).
    void watch(const std::vector<std::filesystem::path>& folders);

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
