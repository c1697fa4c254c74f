/*
 * Fakes for the two things the sync status code listens to, so a test decides what is answered and
 * when. The account fake copies the test's settings when it is asked and delivers them later,
 * through the scheduler or from its held queue. The notification fake files handlers under tokens
 * and calls them directly inside the post methods.
 */
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kelvo/Services/Sync/SyncStatusNeighbours.hpp"
#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo::testing {

// Answers on a later turn of the scheduler with what the test set, or, while `holding`, keeps the
// answers until the test releases them.
class FakeSyncAccount : public SyncAccountAccess {
public:
    explicit FakeSyncAccount(Scheduler& scheduler) : scheduler_(&scheduler) {}

    CloudAccountStatus status = CloudAccountStatus::available;
    std::optional<CloudError> statusError;
    std::optional<std::string> recordName = std::string("_user1");
    std::optional<CloudError> recordError;
    bool holding = false;
    std::vector<std::function<void()>> held;
    int requests = 0;

    void accountStatus(const std::string&, StatusHandler handler) override {
        // The captures copy the result now, so changing `status` after a request affects later
        // requests and not the answer already waiting.
        answer([handler, status = status, error = statusError] { handler(status, error); });
    }
    void userRecordID(const std::string&, RecordHandler handler) override {
        answer([handler, name = recordName, error = recordError] { handler(name, error); });
    }
    void releaseAll() {
        // The queue is swapped out before any answer runs. A handler that asks again while
        // `holding` then appends to the new, empty vector and not to the one being walked.
        for (auto& answer : std::exchange(held, {})) answer();
    }

private:
    void answer(std::function<void()> answer) {
        // Counts requests when they are made, so answers still held are included.
        ++requests;
        if (holding) held.push_back(std::move(answer));
        else scheduler_->post(std::move(answer));
    }

    Scheduler* scheduler_;
};

// The mirror's two notifications, posted when the test says so.
class FakeSyncNotifications : public SyncNotificationSource {
public:
    Token observeRemoteChange(std::function<void()> handler) override {
        remoteChange_.emplace(next_, std::move(handler));
        return next_++;
    }
    Token observeExchangeEvent(std::function<void(const CloudExchangeEvent&)> handler) override {
        exchange_.emplace(next_, std::move(handler));
        return next_++;
    }
    void removeObserver(Token token) override {
        // Both maps draw their tokens from `next_`, so a token is in at most one of them and
        // erasing it from both removes no other handler.
        remoteChange_.erase(token);
        exchange_.erase(token);
    }

    std::size_t observerCount() const { return remoteChange_.size() + exchange_.size(); }
    void postRemoteChange() {
        for (const auto& [token, handler] : remoteChange_) handler();
    }
    void postEvent(const CloudExchangeEvent& event) {
        for (const auto& [token, handler] : exchange_) handler(event);
    }

private:
    std::map<Token, std::function<void()>> remoteChange_;
    std::map<Token, std::function<void(const CloudExchangeEvent&)>> exchange_;
    Token next_ = 1;
};

}  // namespace kelvo::testing
