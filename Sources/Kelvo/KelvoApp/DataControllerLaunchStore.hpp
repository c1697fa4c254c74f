#pragma once

#include "Kelvo/KelvoApp/LaunchStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"

namespace kelvo {

// The shell's view of the process's store owner, on its main context.
class DataControllerLaunchStore : public LaunchStore {
public:
    explicit DataControllerLaunchStore(DataController& controller) : controller_(controller) {}

    void addMissingIndexes() override;
    std::vector<std::function<void()>> attachmentPreservations() override;
    void reconcileSyncedState(Date now) override;
    std::vector<ListedDay> activeDays() override;
    CloudSyncMode syncMode() const override { return controller_.syncMode(); }

private:
    DataController& controller_;
};

}  // namespace kelvo
