#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "KelvoPlatform/FolderCloud/CloudError.hpp"

namespace kelvo {

// The account checks of the account guard: one check at a time counts. A check blocks writes from
// its start until it confirms the expected account; a newer check makes an older one's result void.
// Main thread only.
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

    enum class Result { same, changed, unknown, superseded };

    using ReadAnswer = std::function<void(std::variant<Identity, CloudError>)>;
    // Reads the identity once and answers later, or at once.
    using Reader = std::function<void(ReadAnswer)>;

    std::uint64_t generation() const { return generation_; }
    bool blocksWrites() const { return blocksWrites_; }
    bool isChecking() const { return isChecking_; }

    // Compares the identity `read` gives with `expected` (none expected: no account must be signed
    // in) and answers once through `done`.
    void check(std::optional<std::string> expected, const Reader& read, std::function<void(Result)> done);

    // The guard accepted a result that the check itself counts as changed (a first sign-in).
    void allowWrites() { blocksWrites_ = false; }

private:
    Result settle(const std::optional<std::string>& expected, const Identity& identity);

    std::uint64_t generation_ = 0;
    bool blocksWrites_ = false;
    bool isChecking_ = false;
};

}  // namespace kelvo
