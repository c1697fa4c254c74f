#pragma once

#include <unordered_set>

#include "Kelvo/KelvoApp/LaunchStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"

namespace kelvo {

// The shell's view of the process's store owner, on its main context.
class DataControllerLaunchStore : public LaunchStore {
public:
    explicit DataControllerLaunchStore(DataController& controller) : controller_(controller) {}

    void addMissingIndexes() override;
    std::vector<std::function<void()>> attachmentPreservations() override;
    bool readHistoriesInPart() override;
    void reconcileSyncedState(Date now) override;
    bool reconcileSyncedStatePart(Date now) override;
    std::vector<ListedDay> activeDays() override;
    CloudSyncMode syncMode() const override { return controller_.syncMode(); }

private:
    // About 20–30 ms of work at a time on a large store.
    static constexpr std::size_t daysPerPart = 96;
    static constexpr std::size_t historiesPerPart = 400;
    // Rows decode their day once its last revision is in, so a part of rows costs about as much as
    // a part of histories.
    static constexpr std::size_t revisionRowsPerPart = 1200;

    DataController& controller_;
    // The days the reconciliation in parts has looked at so far.
    std::unordered_set<UUID> reconciledDays_;
};

}  // namespace kelvo
