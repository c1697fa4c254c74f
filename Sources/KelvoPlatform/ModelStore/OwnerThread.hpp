#pragma once

#include <cassert>
#include <thread>

namespace kelvo {

// The store is confined to the thread that opened it (the main thread); debug builds check every use.
class OwnerThread {
public:
    void check() const { assert(std::this_thread::get_id() == owner_ && "the store is used off the thread that opened it"); }

private:
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace kelvo
