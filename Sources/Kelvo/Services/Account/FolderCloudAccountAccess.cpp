/*
 * Adapts the folder cloud's two-argument answers to a single variant holding either a value or an
 * error. All three requests go through account(), which creates the account on first use and keeps
 * it.
 */
#include "Kelvo/Services/Account/FolderCloudAccountAccess.hpp"

namespace kelvo {

FolderCloudAccountAccess::FolderCloudAccountAccess(FolderCloudConfiguration configuration, Scheduler& scheduler)
    : configuration_(std::move(configuration)), scheduler_(scheduler) {}

FolderCloudAccountAccess::~FolderCloudAccountAccess() = default;

CloudAccount& FolderCloudAccountAccess::account() {
    if (!account_) account_ = std::make_unique<CloudAccount>(configuration_, scheduler_);
    return *account_;
}

void FolderCloudAccountAccess::accountStatus(const std::string& containerID, Answer<CloudAccountStatus> answer) {
    account().accountStatus(containerID, [answer = std::move(answer)](CloudAccountStatus status, std::optional<CloudError> error) {
        // The error wins, and the status that came with it is dropped.
        if (error) return answer(*error);
        answer(status);
    });
}

void FolderCloudAccountAccess::userRecordName(const std::string& containerID, Answer<std::string> answer) {
    account().userRecordID(containerID, [answer = std::move(answer)](std::optional<std::string> recordName,
                                                                    std::optional<CloudError> error) {
        // A missing name without an error is reported as not authenticated, so the caller never
        // receives an empty success.
        if (error || !recordName) return answer(error.value_or(CloudError::cloudKit(CloudError::notAuthenticated)));
        answer(*recordName);
    });
}

void FolderCloudAccountAccess::observeAccountChanges(std::function<void()> handler) {
    // Registering also creates the account. With the account as context object, the connection
    // ends when the account is destroyed.
    QObject::connect(&account(), &CloudAccount::accountChanged, &account(), std::move(handler));
}

}  // namespace kelvo
