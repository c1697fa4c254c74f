#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "KelvoPlatform/FolderCloud/CloudError.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/FolderCloud/FolderWatch.hpp"
#include "KelvoPlatform/FolderCloud/SignedInState.hpp"
#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

// This computer's cloud account, as signed-in.json names it. Answers come on a later turn of the
// main thread (after the file's delay), never inside the call.
class CloudAccount : public QObject {
    Q_OBJECT

public:
    using StatusHandler = std::function<void(CloudAccountStatus status, std::optional<CloudError> error)>;
    using RecordIDHandler = std::function<void(std::optional<std::string> recordName, std::optional<CloudError> error)>;

    // The file watch notices a change at once; the poll is only its safety net.
    static constexpr std::chrono::milliseconds safetyPoll = FolderWatch::safetyPoll;

    CloudAccount(FolderCloudConfiguration configuration, Scheduler& scheduler, QObject* parent = nullptr);
    ~CloudAccount() override;

    void accountStatus(const std::string& containerID, StatusHandler handler);
    void userRecordID(const std::string& containerID, RecordIDHandler handler);

    // The same record name on every computer signed in to the account: "_" and the first 32
    // hexadecimal digits of the SHA-256 of its name.
    static std::string userRecordName(const std::string& account);

    const FolderCloudConfiguration& configuration() const { return configuration_; }

signals:
    // The account or its status changed (a rewrite with the same values is no change).
    void accountChanged();

private:
    void answerLater(const SignedInState& state, std::function<void()> answer);
    void compareWithLastSeen();
    void watchSignedInFile();

    FolderCloudConfiguration configuration_;
    Scheduler& scheduler_;
    SignedInState lastSeen_;
    std::unique_ptr<FolderWatch> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelvo
