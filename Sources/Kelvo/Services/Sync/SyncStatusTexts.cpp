// The sync status's texts: the account states, the reasons of cloud errors and the status line.

#include <deque>

#include "Kelvo/Services/Sync/SyncStatusService.hpp"

namespace kelvo {

std::string SyncStatusService::displayText(const State& state, const std::optional<Date>& lastCheckedAt) {
    // A disabled state leaves out the check time even when one is known, since stop() does not
    // clear the last manual check.
    if (state.kind() == State::Kind::disabled || !lastCheckedAt) return state.label();
    return state.label() + " \u00B7 已于 " + State::shortTime(*lastCheckedAt) + " 检查";
}

SyncStatusService::State SyncStatusService::accountState(CloudAccountStatus status, const std::optional<CloudError>& error) {
    switch (status) {
        case CloudAccountStatus::couldNotDetermine:
            // Only this status uses the error; the other ones have fixed texts.
            return State::accountUnavailable(error ? sanitized(*error) : "无法确定账号状态");
        case CloudAccountStatus::available: return State::enabled();
        case CloudAccountStatus::restricted: return State::accountUnavailable("此账号的 iCloud 访问受限");
        case CloudAccountStatus::noAccount: return State::accountUnavailable("请在系统设置中登录 iCloud");
        case CloudAccountStatus::temporarilyUnavailable: return State::accountUnavailable("iCloud 暂时不可用，请稍后检查");
    }
    return State::accountUnavailable("未知账号状态");
}

std::string SyncStatusService::sanitized(const CloudError& error) {
    std::deque<const CloudError*> queue{&error};
    std::optional<int> firstCloudCode;
    // The limit counts errors taken from the queue, so a very wide or deep tree ends after 16.
    // Children go to the back, so errors nearer the root are examined first.
    for (int examined = 0; examined < sanitizedErrorLimit && !queue.empty(); ++examined) {
        const CloudError& current = *queue.front();
        queue.pop_front();
        if (current.domain == CloudError::folderCloudDomain && current.code == CloudError::linkRefused) {
            return "云文件夹中有指向别处的链接，已拒绝：" + current.path;
        }
        if (current.domain == CloudError::cloudKitDomain) {
            switch (current.code) {
                case CloudError::networkUnavailable:
                case CloudError::networkFailure: return "网络不可用";
                case CloudError::notAuthenticated: return "请在系统设置中登录 iCloud";
                case CloudError::quotaExceeded: return "iCloud 空间不足";
                default:
                    // Remembered, not returned, because a nested error may still give a better
                    // reason: an unlisted code 900 wrapping quotaExceeded yields the storage text,
                    // while 900 alone is reported by its number.
                    if (!firstCloudCode) firstCloudCode = current.code;
            }
        }
        // The queue holds pointers into the caller's error, which stays alive through the call.
        if (current.underlying) queue.push_back(current.underlying.get());
        for (const auto& [item, itemError] : current.partialErrors) queue.push_back(&itemError);
    }
    // No CloudKit code turned up among the examined errors.
    if (!firstCloudCode) return unavailableReason;
    return "iCloud 错误（代码 " + std::to_string(*firstCloudCode) + "）";
}

}  // namespace kelvo
