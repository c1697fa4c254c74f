#include "Kelvo/KelvoApp/FreedMemoryReturn.hpp"

#include <malloc.h>

namespace kelvo {

FreedMemoryReturn::FreedMemoryReturn(std::function<void()> release, std::chrono::milliseconds settle, QObject* parent)
    : QObject(parent), release_(std::move(release)) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle);
    connect(&settle_, &QTimer::timeout, this, &FreedMemoryReturn::returnNow);
}

void FreedMemoryReturn::trimHeap() { ::malloc_trim(0); }

}  // namespace kelvo
