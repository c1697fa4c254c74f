#pragma once

#include <filesystem>

namespace kelvo {

// What the icon and theme stores read of the account guard: the current account's local folder
// and the write guard. `current()` serves the process from its account guard.
class AccountSession {
public:
    virtual ~AccountSession() = default;

    virtual std::filesystem::path localDirectory() const = 0;
    // Returns when writes are allowed; otherwise throws EventValidationError with the reason.
    virtual void requireWritableSession() const = 0;

    static const AccountSession& current();
};

}  // namespace kelvo
