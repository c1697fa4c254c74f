#pragma once

#include <chrono>
#include <functional>

#include <QObject>
#include <QTimer>

namespace kelvo {

// Hands the heap's freed peaks back to the system, which glibc otherwise keeps after a full read
// of the store: when asked, or once a burst of work has been quiet for a while.
class FreedMemoryReturn : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds settleTime{1500};

    explicit FreedMemoryReturn(std::function<void()> release = trimHeap, std::chrono::milliseconds settle = settleTime,
                               QObject* parent = nullptr);

    void returnNow() { release_(); }
    // Each call restarts the wait: a burst ends in one return, never one per call.
    void returnWhenQuiet() { settle_.start(); }

    // glibc's malloc_trim(0).
    static void trimHeap();
    // The pages SQLite cached for the open store, then trimHeap(): the application's return, once
    // the store is open.
    static void releaseStoreCacheAndTrimHeap();
    // Called first in main(), before any thread runs. glibc otherwise raises its trim threshold
    // to twice the largest mapped block freed (up to 64 MB): a worker thread's arena then keeps the
    // top it freed, which malloc_trim never returns for arenas other than the main one.
    static void keepThresholdsFixed();

private:
    std::function<void()> release_;
    QTimer settle_;
};

}  // namespace kelvo
