#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include <QFuture>

#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"

namespace kelvo {

// Writes the application's archives one at a time, in the order they were handed over, on a
// thread of its own, so that an older archive never replaces a newer one.
class WidgetArchiveWriter {
public:
    WidgetArchiveWriter();
    // Runs the writes still queued, then stops.
    ~WidgetArchiveWriter();
    WidgetArchiveWriter(const WidgetArchiveWriter&) = delete;
    WidgetArchiveWriter& operator=(const WidgetArchiveWriter&) = delete;

    // Queues a write through WidgetArchiveStore::write. The result is true when the archive was
    // written, false when it was dropped because an archive of a higher revision was written
    // before (an equal revision writes again), or the store's FileError. A failed write leaves
    // the last written revision as it was, so the same revision may be tried again. Receive the
    // result on the caller's thread with `.then(context, …)`.
    QFuture<bool> write(WidgetArchive archive, std::uint64_t revision, std::filesystem::path folder);

private:
    struct Job;

    void run();
    bool perform(const Job& job);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    // Touched only by the worker thread.
    std::uint64_t latestRevision_ = 0;
    std::thread worker_;
};

}  // namespace kelvo
