/*
 * Moves archive writes off the caller's thread: callers queue jobs under a mutex, and one worker
 * takes them from the front and settles each job's promise. The lock is released before the store
 * is called, so a slow disk does not hold up callers.
 */
#include "KelvoWidgetSupport/WidgetArchiveWriter.hpp"

#include <exception>
#include <utility>

#include <QPromise>

#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"

namespace kelvo {

struct WidgetArchiveWriter::Job {
    WidgetArchive archive;
    std::uint64_t revision;
    std::filesystem::path folder;
    QPromise<bool> promise;
};

// The members the thread uses are declared before it, so they exist when it starts.
WidgetArchiveWriter::WidgetArchiveWriter() : worker_([this] { run(); }) {}

WidgetArchiveWriter::~WidgetArchiveWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

QFuture<bool> WidgetArchiveWriter::write(WidgetArchive archive, std::uint64_t revision, std::filesystem::path folder) {
    QPromise<bool> promise;
    QFuture<bool> future = promise.future();
    promise.start();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Job{std::move(archive), revision, std::move(folder), std::move(promise)});
    }
    wake_.notify_one();
    return future;
}

void WidgetArchiveWriter::run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Empty here means stopping, since the wait ends on nothing else; queued jobs therefore
        // run first.
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();

        try {
            job.promise.addResult(perform(job));
        } catch (...) {
            job.promise.setException(std::current_exception());
        }
        job.promise.finish();
    }
}

bool WidgetArchiveWriter::perform(const Job& job) {
    // After revision 5, a 4 is dropped but another 5 is written.
    if (job.revision < latestRevision_) return false;
    WidgetArchiveStore::write(job.archive, job.folder);
    latestRevision_ = job.revision;
    return true;
}

}  // namespace kelvo
