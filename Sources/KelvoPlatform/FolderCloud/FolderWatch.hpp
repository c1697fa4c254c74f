#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include <QFileSystemWatcher>

#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// Calls back on the main thread when something in the watched folders or files may have changed: a
// watch (a file appended to in place leaves its folder unchanged, so files are watched too; a path
// not made yet is watched through its nearest existing folder), and a slow poll as a safety net for
// what no watch sees (a network share written by other machines). The callback compares contents
// itself.
class FolderWatch {
public:
    // Slow enough that an idle application does not wake for it.
    static constexpr std::chrono::milliseconds safetyPoll{60'000};
    // An owner's first look, a moment after it starts, once its start's own exchanges have gone.
    static constexpr std::chrono::milliseconds firstLook{2'000};

    FolderWatch(Scheduler& scheduler, std::chrono::milliseconds pollInterval, std::function<void()> onChange);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches these folders and files. A file replaced by a rename, or a path made since, is
    // watched again when it is named here again.
    void watch(const std::vector<std::filesystem::path>& paths);
    // Calls back once after `delay`, besides the watch and the poll.
    void lookAfter(std::chrono::milliseconds delay);

private:
    void schedulePoll();
    void notifySoon();

    Scheduler& scheduler_;
    std::chrono::milliseconds pollInterval_;
    std::function<void()> onChange_;
    QFileSystemWatcher watcher_;
    Scheduler::Token pollToken_ = 0;
    Scheduler::Token notifyToken_ = 0;
    Scheduler::Token lookToken_ = 0;
};

}  // namespace kelvo
