#pragma once

#include <string>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// Something outside the application that delivers a pending request at its time even after the
// application quit.
class ReminderTimers {
public:
    virtual ~ReminderTimers() = default;

    virtual void schedule(const std::string& identifier, Date fireDate) = 0;
    virtual void cancel(const std::string& identifier) = 0;
};

}  // namespace kelvo
