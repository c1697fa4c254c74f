#pragma once

#include <algorithm>
#include <limits>

namespace kelvo {

// Stamps for last-writer-wins between computers whose clocks disagree: a new stamp is the later of
// this computer's wall clock and one step past the largest stamp it has seen, so a change made after
// seeing another one is ordered after it, whatever either clock says. Stamps are seconds since 2001,
// as the wall-clock times written before, so older records read as they always did.
class HybridClock {
public:
    static constexpr double step = 0.001;

    void observe(double stamp) { largest_ = std::max(largest_, stamp); }
    double stamp(double wallClock) {
        largest_ = std::max(wallClock, largest_ + step);
        return largest_;
    }

private:
    double largest_ = -std::numeric_limits<double>::infinity();
};

}  // namespace kelvo
