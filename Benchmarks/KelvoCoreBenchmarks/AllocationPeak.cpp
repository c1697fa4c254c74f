/*
 * Replaces the program's unaligned operator new and delete with versions that add each live block
 * to `held` and raise `peak` when the sum passes it. An AllocationPeak keeps the current `held` as
 * its baseline and sets `peak` down to it; bytes() is the rise since. Both counters belong to the
 * whole process, so constructing another AllocationPeak restarts the peak an earlier one reads.
 */
#include "AllocationPeak.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void* allocate(std::size_t size) {
    // malloc(0) may return null, which operator new would take for a failure.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) return nullptr;
    // fetch_add returns the total before the addition, so the block's size is added once more.
    const std::size_t now = held.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                            malloc_usable_size(block);
    std::size_t highest = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads `highest`, so the loop ends once another thread has stored a
    // higher peak.
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
    return block;
}

void release(void* block) {
    if (!block) return;
    // The size can only be read before the block is freed.
    held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

// Every unaligned allocation of the program goes through the counter; aligned ones keep the
// library's own pair.
void* operator new(std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* block = allocate(size)) return block;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}

namespace kelvo::benchmarks {

AllocationPeak::AllocationPeak() : baseline_(held.load(std::memory_order_relaxed)) {
    peak.store(baseline_, std::memory_order_relaxed);
}

std::size_t AllocationPeak::bytes() const {
    return peak.load(std::memory_order_relaxed) - baseline_;
}

}  // namespace kelvo::benchmarks
