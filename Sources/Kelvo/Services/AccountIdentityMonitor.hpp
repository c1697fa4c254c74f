#pragma once

#include <string>
#include <utility>

namespace kelvo {

// The account checks of the account guard.
class AccountIdentityMonitor {
public:
    // Who the cloud says is signed in.
    class Identity {
    public:
        enum class Kind { account, noAccount, unavailable };

        static Identity account(std::string recordName) { return Identity(Kind::account, std::move(recordName)); }
        static Identity noAccount() { return Identity(Kind::noAccount, {}); }
        // The account's state cannot be used now.
        static Identity unavailable() { return Identity(Kind::unavailable, {}); }

        Kind kind() const { return kind_; }
        // Empty unless the kind is account.
        const std::string& recordName() const { return recordName_; }

        bool operator==(const Identity&) const = default;

    private:
        Identity(Kind kind, std::string recordName) : kind_(kind), recordName_(std::move(recordName)) {}

        Kind kind_;
        std::string recordName_;
    };
};

}  // namespace kelvo
