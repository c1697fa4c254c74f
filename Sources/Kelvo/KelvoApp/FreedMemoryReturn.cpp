#include "Kelvo/KelvoApp/FreedMemoryReturn.hpp"

#include <malloc.h>

#include "Kelvo/Services/Store/DataController.hpp"

namespace kelvo {

FreedMemoryReturn::FreedMemoryReturn(std::function<void()> release, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent), release_(std::move(release)) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle);
    connect(&settle_, &QTimer::timeout, this, &FreedMemoryReturn::returnNow);
}

void FreedMemoryReturn::trimHeap() { ::malloc_trim(0); }

void FreedMemoryReturn::releaseStoreCacheAndTrimHeap() {
    DataController::shared().container().releaseCachedPages();
    trimHeap();
}

void FreedMemoryReturn::keepThresholdsFixed() {
    // High enough that a start's full reads do not map, unmap and trim their buffers each time
    // (lower values slowed the start); blocks above it are mapped on their own and go back when freed.
    constexpr int fourMegabytes = 4 * 1024 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, fourMegabytes);
    ::mallopt(M_TRIM_THRESHOLD, fourMegabytes);
}

}  // namespace kelvo
