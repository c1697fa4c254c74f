#pragma once

#include <map>
#include <memory>
#include <string>

namespace kelvo {

// An error of the cloud as the platform reports it: a domain and code, perhaps the error beneath it,
// and for a partial failure the error of each item by the item's identifier.
struct CloudError {
    static constexpr const char* cloudKitDomain = "CKErrorDomain";
    // The platform's codes that the folder cloud gives itself.
    enum Code : int {
        internalError = 1,
        partialFailure = 2,
        networkUnavailable = 3,
        networkFailure = 4,
        badContainer = 5,
        notAuthenticated = 9,
        quotaExceeded = 25,
    };

    std::string domain = cloudKitDomain;
    int code = internalError;
    std::shared_ptr<const CloudError> underlying;
    std::map<std::string, CloudError> partialErrors;

    static CloudError cloudKit(int code) { return CloudError{cloudKitDomain, code, nullptr, {}}; }
    bool operator==(const CloudError& other) const;
};

}  // namespace kelvo
