#pragma once

#include <functional>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// The one place the wall clock is read, by the platform and service layers, which hand the
// instant down: the rest of the core takes `now` as an argument. Tests replace it for their scope.
class Clock {
public:
    static Date now();

    class ScopedOverride {
    public:
        explicit ScopedOverride(std::function<Date()> now);
        explicit ScopedOverride(Date fixed);
        ~ScopedOverride();
        ScopedOverride(const ScopedOverride&) = delete;
        ScopedOverride& operator=(const ScopedOverride&) = delete;

    private:
        std::function<Date()> previous_;
    };
};

}  // namespace kelvo
