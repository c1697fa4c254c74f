#pragma once

#include <cstddef>

namespace kelvo::benchmarks {

// The most heap memory that operator new held at any moment since `start`, above what it held
// then: the peak a piece of work costs, without the rest of the process.
class AllocationPeak {
public:
    AllocationPeak();
    std::size_t bytes() const;

private:
    std::size_t baseline_;
};

}  // namespace kelvo::benchmarks
