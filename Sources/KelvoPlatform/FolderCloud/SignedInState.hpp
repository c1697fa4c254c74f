#pragma once

#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "KelvoPlatform/FolderCloud/CloudError.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"

namespace kelvo {

// The platform's account statuses, with its numbers.
enum class CloudAccountStatus {
    couldNotDetermine = 0,
    available = 1,
    restricted = 2,
    noAccount = 3,
    temporarilyUnavailable = 4,
};

const char* statusName(CloudAccountStatus status);

// An error a test asks the folder cloud to give: a code and, for a partial failure, the codes of
// the failing items.
struct CloudFault {
    int code = CloudError::internalError;
    std::vector<int> partialCodes;

    CloudError error() const;
    bool operator==(const CloudFault&) const = default;
};

// This computer's signed-in.json: the account, its status, a delay for answers and the faults to
// give ("accountStatus", "userRecordID", "setup", "import", "export").
struct SignedInState {
    static constexpr std::size_t maxFileBytes = 64 * 1024;

    std::optional<std::string> account;
    CloudAccountStatus status = CloudAccountStatus::noAccount;
    int delayMs = 0;
    std::map<std::string, CloudFault> faults;

    // No file reads as no account; a file that cannot be read as this form (or whose account is no
    // plain name) reads as couldNotDetermine without an account.
    static SignedInState read(const FolderCloudConfiguration& configuration);
    std::error_code write(const FolderCloudConfiguration& configuration) const;

    // The account exchanges run for: the named one while its status is available.
    std::optional<std::string> activeAccount() const;
    std::optional<CloudError> fault(const std::string& kind) const;

    bool operator==(const SignedInState&) const = default;
};

}  // namespace kelvo
