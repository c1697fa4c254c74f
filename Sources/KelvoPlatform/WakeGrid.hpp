#pragma once

#include <chrono>

namespace kelvo {

// Long waits of the running application end on one grid of the monotonic clock, so the safety
// nets of different services (folder polls, the heartbeat, the export retry) wake the process
// together instead of each on a phase of its own.
class WakeGrid {
public:
    static constexpr std::chrono::milliseconds step{30'000};
    // How much earlier than asked a wait may end, so a wait re-armed when it fires stays on its
    // grid point instead of slipping to the next one.
    static constexpr std::chrono::milliseconds slack{1'000};

    // The wait from `now` (on the monotonic clock) to the first grid point no earlier than
    // `delay` minus the slack; a wait shorter than a step is kept as it is.
    static std::chrono::milliseconds alignedWait(std::chrono::milliseconds now, std::chrono::milliseconds delay);
    static std::chrono::milliseconds alignedWait(std::chrono::milliseconds delay) {
        return alignedWait(monotonicNow(), delay);
    }
    // The wait from `now` to the next grid point, for a repeating timer to start its beat on it.
    static std::chrono::milliseconds untilNextPoint(std::chrono::milliseconds now) { return step - now % step; }
    static std::chrono::milliseconds untilNextPoint() { return untilNextPoint(monotonicNow()); }

private:
    static std::chrono::milliseconds monotonicNow();
};

}  // namespace kelvo
