#pragma once

#include <functional>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// The one place the core reads the wall clock. Tests replace it for their scope.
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
