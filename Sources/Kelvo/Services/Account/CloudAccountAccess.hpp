#pragma once

#include <functional>
#include <string>
#include <variant>

#include "KelvoPlatform/FolderCloud/CloudError.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"

namespace kelvo {

// What the account guard asks of a cloud container: the two account requests, and word when the
// signed-in account changes. Answers and word come later, on the main thread. The folder cloud's
// account is adapted to this.
class CloudAccountAccess {
public:
    template <typename T>
    using Answer = std::function<void(std::variant<T, CloudError>)>;

    virtual ~CloudAccountAccess() = default;

    virtual void accountStatus(const std::string& containerID, Answer<CloudAccountStatus> answer) = 0;
    // The user record's name.
    virtual void userRecordName(const std::string& containerID, Answer<std::string> answer) = 0;
    // Calls `handler` on every later change of the signed-in account or its status.
    virtual void observeAccountChanges(std::function<void()> handler) = 0;
};

}  // namespace kelvo
