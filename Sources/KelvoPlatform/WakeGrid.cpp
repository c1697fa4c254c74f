#include "KelvoPlatform/WakeGrid.hpp"

namespace kelvo {

std::chrono::milliseconds WakeGrid::alignedWait(std::chrono::milliseconds now, std::chrono::milliseconds delay) {
    if (delay < step) return delay;
    const std::chrono::milliseconds earliest = now + delay - slack;
    const auto steps = (earliest.count() + step.count() - 1) / step.count();
    return std::chrono::milliseconds(steps * step.count()) - now;
}

// Qt's timers run on this clock too (CLOCK_MONOTONIC), so the grid points are the same for both.
std::chrono::milliseconds WakeGrid::monotonicNow() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace kelvo
