#pragma once

#include <functional>
#include <string>
#include <variant>

namespace kelvo {

// How the cloud reports where a signed-in account stands.
enum class CloudAccountStatus { available, noAccount, restricted, couldNotDetermine, temporarilyUnavailable };

// A failed request to the cloud, with the cloud's code and its description.
struct CloudError {
    int code = 0;
    std::string description;
};

// The two account requests the account guard makes of a cloud container. Answers come later,
// once, on the main thread. The folder cloud's account is adapted to this.
class CloudAccountAccess {
public:
    template <typename T>
    using Answer = std::function<void(std::variant<T, CloudError>)>;

    virtual ~CloudAccountAccess() = default;

    virtual void accountStatus(const std::string& containerID, Answer<CloudAccountStatus> answer) = 0;
    // The user record's name.
    virtual void userRecordName(const std::string& containerID, Answer<std::string> answer) = 0;
};

}  // namespace kelvo
