/*
 * Turns account answers, exchange events and remote changes into one sync state and a data-changed
 * signal. start() begins an account check, observes the store's notifications and reads
 * fingerprint rows ahead; triggers then pass through a delayed refresh that reconciles the store
 * and, a turn later, compares its fingerprint. Callbacks hold a guarded pointer and the generation
 * they were created under, because scheduled work can arrive after stop() or after the service is
 * gone.
 */
#include "Kelvo/Services/Sync/SyncStatusService.hpp"

#include <exception>

#include <QPointer>

namespace kelvo {

SyncStatusService::SyncStatusService(Neighbours neighbours, QObject* parent)
    : QObject(parent), neighbours_(std::move(neighbours)) {}

SyncStatusService::~SyncStatusService() { stop(); }

void SyncStatusService::start(const CloudSyncMode& mode) {
    // Ends the previous run first, so observers are not registered twice and its pending callbacks
    // carry an outdated generation. startGeneration below is read only after this, so it names the
    // new run.
    stop();
    waitingFiles_ = 0;
    tookNewDeviceID_ = false;
    if (mode.isDisabled()) {
        setState(State::disabled());
        return;
    }
    checkAccount(mode, false);
    const std::uint64_t startGeneration = generation_;
    QPointer<SyncStatusService> self(this);
    observers_.push_back(neighbours_.notifications.observeRemoteChange([self, startGeneration] {
        if (!self) return;
        self->neighbours_.scheduler.post([self, startGeneration] {
            if (self && self->generation_ == startGeneration) self->scheduleRefresh();
        });
    }));
    observers_.push_back(neighbours_.notifications.observeExchangeEvent([self, startGeneration](const CloudExchangeEvent& event) {
        if (self) self->exchangeEnded(startGeneration, event);
    }));
    scheduleReadAhead(startGeneration, std::chrono::milliseconds(0));
}

void SyncStatusService::scheduleReadAhead(std::uint64_t startGeneration, std::chrono::milliseconds delay) {
    QPointer<SyncStatusService> self(this);
    neighbours_.scheduler.postAfter(delay, [self, startGeneration] {
        if (!self || self->generation_ != startGeneration) return;
        // Stays true when the read throws, which ends the reading ahead instead of repeating the
        // failure each turn.
        bool done = true;
        try {
            ModelContext& context = self->neighbours_.mainContext();
            done = self->fingerprints_.readAhead(context, readAheadRows);
            // Unsaved changes hold the read back, so trying again at once would only spin; it
            // waits 100 ms. Otherwise the next batch follows on a later turn with no added delay.
            if (!done && context.hasChanges()) return self->scheduleReadAhead(startGeneration, readAheadRetry);
        } catch (const std::exception&) {
            // The refresh reads in full and reports what fails.
        }
        if (!done) self->scheduleReadAhead(startGeneration, std::chrono::milliseconds(0));
    });
}

void SyncStatusService::stop() {
    // Read-ahead and account checks are not cancelled here; they find the raised generation and
    // drop themselves.
    ++generation_;
    for (const SyncNotificationSource::Token token : observers_) neighbours_.notifications.removeObserver(token);
    observers_.clear();
    if (refreshTask_) neighbours_.scheduler.cancel(*refreshTask_);
    refreshTask_.reset();
}

void SyncStatusService::exchangeEnded(std::uint64_t startGeneration, const CloudExchangeEvent& event) {
    // An event without an end belongs to an exchange still running; the kind of exchange does not matter.
    if (!event.endDate) return;
    // The event is only borrowed for this call, so what the later turn needs is copied out first.
    const Date end = *event.endDate;
    const bool succeeded = event.succeeded;
    const std::string reason = event.error ? sanitized(*event.error) : "请稍后检查账号、网络和存储空间";
    // Only an import learns what waits; an export in between leaves it as it was.
    const std::optional<int> waiting =
        event.type == CloudExchangeEvent::Type::importChanges ? std::optional<int>(event.waitingFiles) : std::nullopt;
    const bool tookNewDeviceID = event.tookNewDeviceID;
    QPointer<SyncStatusService> self(this);
    neighbours_.scheduler.post([self, startGeneration, end, succeeded, reason, waiting, tookNewDeviceID] {
        if (!self || self->generation_ != startGeneration || self->pausedByAccountSwitch()) return;
        // Both values are stored before a state is chosen, even for a failed exchange. Failure
        // wins, then waiting files, then the new device id. After an import waiting for 3 files, a
        // successful export still shows 3; a successful import reporting 0 clears it.
        if (waiting) self->waitingFiles_ = *waiting;
        if (tookNewDeviceID) self->tookNewDeviceID_ = true;
        if (!succeeded) self->setState(State::exchangeFailure(reason));
        else if (self->waitingFiles_ > 0) self->setState(State::waiting(self->waitingFiles_));
        else if (self->tookNewDeviceID_) self->setState(State::newDeviceID(end));
        else self->setState(State::lastExchange(end));
        if (succeeded) self->scheduleRefresh();
    });
}

void SyncStatusService::scheduleRefresh() {
    // Each trigger restarts the wait: triggers at 0, 100 and 200 ms give one refresh at about 450
    // ms.
    if (refreshTask_) neighbours_.scheduler.cancel(*refreshTask_);
    const std::uint64_t refreshGeneration = generation_;
    QPointer<SyncStatusService> self(this);
    refreshTask_ = neighbours_.scheduler.postAfter(refreshDelay, [self, refreshGeneration] {
        if (self) self->refresh(refreshGeneration);
    });
}

void SyncStatusService::refresh(std::uint64_t refreshGeneration) {
    if (generation_ != refreshGeneration || pausedByAccountSwitch()) return;
    try {
        // Reconciling comes before the fingerprint so that changes it makes to the store count in
        // the comparison.
        neighbours_.reconcileSyncedState(neighbours_.mainContext(), neighbours_.now());
    } catch (const std::exception&) {
        // The context is not rolled back here: the next trigger reconciles again.
        return reportProcessingFailure();
    }
    // Each takes tens of milliseconds on a large store, so the window gets a turn in between.
    QPointer<SyncStatusService> self(this);
    // The token now stands for the comparison, so a new trigger in this gap cancels it, and the
    // refresh that trigger schedules compares instead.
    refreshTask_ = neighbours_.scheduler.post([self, refreshGeneration] {
        if (self) self->compareFingerprint(refreshGeneration);
    });
}

void SyncStatusService::compareFingerprint(std::uint64_t refreshGeneration) {
    refreshTask_.reset();
    if (generation_ != refreshGeneration || pausedByAccountSwitch()) return;
    std::int64_t fingerprint = 0;
    try {
        fingerprint = fingerprints_.fingerprint(neighbours_.mainContext());
    } catch (const std::exception&) {
        return reportProcessingFailure();
    }
    // No fingerprint is kept before the first comparison, so that one always signals. stop() keeps
    // the value, so a restart on unchanged content signals nothing.
    if (lastFingerprint_ == fingerprint) return;
    lastFingerprint_ = fingerprint;
    neighbours_.dataChanged();
}

void SyncStatusService::reportProcessingFailure() { setState(State::exchangeFailure("本机数据处理失败，请保留副本并重试")); }

void SyncStatusService::checkAccount(const CloudSyncMode& mode, bool manual) {
    if (mode.isDisabled()) return;
    setState(State::checking());
    const std::uint64_t checkGeneration = generation_;
    const std::string containerID = *mode.containerID();
    QPointer<SyncStatusService> self(this);
    // The check is never cancelled; a stop only makes its result drop.
    neighbours_.scheduler.post([self, containerID, checkGeneration, manual] {
        if (!self) return;
        self->neighbours_.account.accountStatus(containerID, [self, containerID, checkGeneration, manual](
                                                                 CloudAccountStatus status, std::optional<CloudError> error) {
            if (!self) return;
            // checkFailed compares the generation itself, which is why errors are passed on before
            // the check below.
            if (error) return self->checkFailed(checkGeneration, manual, error);
            if (self->generation_ != checkGeneration) return;
            if (status != CloudAccountStatus::available) return self->finishCheck(manual, accountState(status, std::nullopt));
            self->neighbours_.account.userRecordID(containerID, [self, checkGeneration, manual](
                                                                    std::optional<std::string> recordName,
                                                                    std::optional<CloudError> error) {
                if (!self) return;
                // An answer with neither a record nor an error counts as a failure without an error.
                if (error || !recordName) return self->checkFailed(checkGeneration, manual, error);
                if (self->generation_ != checkGeneration) return;
                // An absent verified account counts as a mismatch. The generation test above comes
                // first, so a late answer from a stopped run cannot report an account change.
                const std::optional<std::string> verified = self->neighbours_.verifiedAccount();
                if (!verified || *verified != *recordName) {
                    // The guard stops this service and ends the run; the state stays at checking.
                    self->neighbours_.accountDidChange();
                    return;
                }
                self->finishCheck(manual, accountState(CloudAccountStatus::available, std::nullopt));
            });
        });
    });
}

void SyncStatusService::checkFailed(std::uint64_t checkGeneration, bool manual, const std::optional<CloudError>& error) {
    if (generation_ != checkGeneration) return;
    finishCheck(manual, State::accountUnavailable(error ? sanitized(*error) : unavailableReason));
}

void SyncStatusService::finishCheck(bool manual, State state) {
    // An automatic result signals only if the state differs. A manual one always signals, since
    // the check time moved even if the state did not, and both are set before listeners run.
    if (!manual) return setState(std::move(state));
    lastCheckedAt_ = neighbours_.now();
    state_ = std::move(state);
    emit changed();
}

bool SyncStatusService::pausedByAccountSwitch() const { return neighbours_.defaults.boolean("syncPausedByAccountSwitch"); }

void SyncStatusService::setState(State state) {
    if (state_ == state) return;
    state_ = std::move(state);
    emit changed();
}

}  // namespace kelvo
