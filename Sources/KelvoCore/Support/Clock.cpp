/*
 * Gives out the current instant, from an installed function if there is one and from the system
 * clock otherwise. One variable guarded by a mutex holds that function; an override swaps its own
 * in and puts the earlier one back when destroyed, so nested overrides must end in reverse order.
 */
#include "KelvoCore/Support/Clock.hpp"

#include <chrono>
#include <mutex>
#include <utility>

namespace kelvo {
namespace {

std::mutex providerMutex;
std::function<Date()> provider;

Date systemNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date::fromSecondsSince1970(std::chrono::duration<double>(sinceEpoch).count());
}

}  // namespace

Date Clock::now() {
    std::function<Date()> current;
    {
        std::lock_guard lock(providerMutex);
        // Copied so that the call below runs without the mutex, which the provider may itself
        // need.
        current = provider;
    }
    return current ? current() : systemNow();
}

Clock::ScopedOverride::ScopedOverride(std::function<Date()> now) {
    std::lock_guard lock(providerMutex);
    previous_ = std::exchange(provider, std::move(now));
}

Clock::ScopedOverride::ScopedOverride(Date fixed) : ScopedOverride([fixed] { return fixed; }) {}

Clock::ScopedOverride::~ScopedOverride() {
    std::lock_guard lock(providerMutex);
    provider = std::move(previous_);
}

}  // namespace kelvo
