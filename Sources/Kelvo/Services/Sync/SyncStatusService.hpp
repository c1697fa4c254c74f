#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "Kelvo/Services/Sync/ContentFingerprintCache.hpp"
#include "Kelvo/Services/Sync/SyncStatusNeighbours.hpp"
#include "Kelvo/Services/Sync/SyncStatusState.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoPlatform/FolderCloud/CloudError.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"
#include "KelvoPlatform/Scheduler.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// How cloud sync stands, and the reaction to synced changes: it checks the account at start and on
// request, records the end or the failure of every finished exchange, and after a remote change or
// a successful exchange waits a moment, reconciles the store and raises the data-changed signal when
// the store's content moved. It imports and exports nothing itself. Work set off by a notification
// or a check runs on a later turn and is dropped when `generation` moved meanwhile (every stop()
// moves it). Main thread only.
class SyncStatusService : public QObject {
    Q_OBJECT

public:
    using State = SyncStatusState;

    // A burst of triggers within this wait becomes one refresh.
    static constexpr std::chrono::milliseconds refreshDelay{250};
    // After a start the fingerprint's rows are read this many a turn, so the first refresh does not
    // read a large store at once; a read held back by unsaved changes is tried again this soon.
    static constexpr std::size_t readAheadRows = 100;
    static constexpr std::chrono::milliseconds readAheadRetry{100};

    // What the service reaches; everything outlives it.
    struct Neighbours {
        Scheduler& scheduler;
        SyncAccountAccess& account;
        SyncNotificationSource& notifications;
        // Read for syncPausedByAccountSwitch, which the account guard owns.
        const UserDefaults& defaults;
        std::function<std::optional<std::string>()> verifiedAccount;
        std::function<void()> accountDidChange;
        std::function<ModelContext&()> mainContext;
        // Throws when the store cannot be brought in line.
        std::function<void(ModelContext& context, Date now)> reconcileSyncedState;
        std::function<void()> dataChanged;
        std::function<Date()> now;
    };

    explicit SyncStatusService(Neighbours neighbours, QObject* parent = nullptr);
    ~SyncStatusService() override;

    // The process's service on the shared store owner, account guard and clock; first use on the main thread.
    static SyncStatusService& shared();

    const State& state() const { return state_; }
    // When the last manual account check finished with a result.
    const std::optional<Date>& lastCheckedAt() const { return lastCheckedAt_; }
    std::uint64_t generation() const { return generation_; }
    // The line the settings panel shows.
    std::string displayText() const { return displayText(state_, lastCheckedAt_); }

    void start(const CloudSyncMode& mode);
    // Stops observing and drops every pending result; the state stays as it is.
    void stop();
    void checkAccount(const CloudSyncMode& mode, bool manual);

    static std::string displayText(const State& state, const std::optional<Date>& lastCheckedAt);
    static State accountState(CloudAccountStatus status, const std::optional<CloudError>& error);
    // A short reason for any cloud error: the nested errors are walked breadth first, at most
    // `sanitizedErrorLimit` of them, and a network, sign-in or quota error or a link refused in the
    // folder cloud (named, so the user can remove it) wins over any other code.
    static std::string sanitized(const CloudError& error);
    static constexpr int sanitizedErrorLimit = 16;
    // The reason when nothing more precise is known.
    static constexpr const char* unavailableReason = "服务暂不可用，请稍后重试";
    // A hash of every day (trashed ones too), revision and attachment of the store, stable within
    // the run, read in full at every call; throws what reading or encoding threw.
    static std::int64_t contentFingerprint(ModelContext& context);

signals:
    // `state` or `lastCheckedAt` changed.
    void changed();

private:
    void scheduleReadAhead(std::uint64_t startGeneration, std::chrono::milliseconds delay);
    void scheduleRefresh();
    // Reconciles, then compares the content fingerprint on the next turn.
    void refresh(std::uint64_t refreshGeneration);
    void compareFingerprint(std::uint64_t refreshGeneration);
    void reportProcessingFailure();
    void exchangeEnded(std::uint64_t startGeneration, const CloudExchangeEvent& event);
    void checkFailed(std::uint64_t checkGeneration, bool manual, const std::optional<CloudError>& error);
    void finishCheck(bool manual, State state);
    bool pausedByAccountSwitch() const;
    void setState(State state);

    Neighbours neighbours_;
    State state_ = State::disabled();
    std::optional<Date> lastCheckedAt_;
    std::vector<SyncNotificationSource::Token> observers_;
    std::optional<Scheduler::Token> refreshTask_;
    std::uint64_t generation_ = 0;
    std::optional<std::int64_t> lastFingerprint_;
    ContentFingerprintCache fingerprints_;
    // What the last import of this start said it waits for.
    int waitingFiles_ = 0;
    // This run moved to a new device id; said until the next start.
    bool tookNewDeviceID_ = false;
};

}  // namespace kelvo
