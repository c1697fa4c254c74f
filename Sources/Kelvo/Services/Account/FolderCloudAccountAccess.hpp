#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Kelvo/Services/Account/CloudAccountAccess.hpp"
#include "KelvoPlatform/FolderCloud/CloudAccount.hpp"
#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// The account guard's cloud on this computer's folder-cloud account. The account (and its watch of
// signed-in.json) is made at the first request, so a run that never asks touches no cloud folder.
class FolderCloudAccountAccess : public CloudAccountAccess {
public:
    FolderCloudAccountAccess(FolderCloudConfiguration configuration, Scheduler& scheduler);
    ~FolderCloudAccountAccess() override;

    void accountStatus(const std::string& containerID, Answer<CloudAccountStatus> answer) override;
    void userRecordName(const std::string& containerID, Answer<std::string> answer) override;
    void observeAccountChanges(std::function<void()> handler) override;

private:
    CloudAccount& account();

    FolderCloudConfiguration configuration_;
    Scheduler& scheduler_;
    std::unique_ptr<CloudAccount> account_;
};

}  // namespace kelvo
