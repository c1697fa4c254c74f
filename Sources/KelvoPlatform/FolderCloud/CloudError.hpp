#pragma once

#include <filesystem>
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

    // Errors of the folder cloud's own files, which the platform has no code for.
    static constexpr const char* folderCloudDomain = "KelvoFolderCloudDomain";
    enum FolderCode : int {
        linkRefused = 1,  // a link below the shared root, which is never followed
    };

    std::string domain = cloudKitDomain;
    int code = internalError;
    std::shared_ptr<const CloudError> underlying;
    std::map<std::string, CloudError> partialErrors;
    // The file or folder an error of the folder cloud is about.
    std::string path{};

    static CloudError cloudKit(int code) { return CloudError{cloudKitDomain, code, nullptr, {}}; }
    static CloudError refusedLink(const std::filesystem::path& link) {
        return CloudError{folderCloudDomain, linkRefused, nullptr, {}, link.string()};
    }
    bool operator==(const CloudError& other) const;
};

}  // namespace kelvo
