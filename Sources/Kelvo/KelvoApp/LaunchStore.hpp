#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// A day as the shell lists it.
struct ListedDay {
    UUID id;
    QString name;
};

// What the shell reads of the day store: the start's maintenance and the days links and the
// placeholder list name. Taking it opens the store.
class LaunchStore {
public:
    virtual ~LaunchStore() = default;

    // Gives the store the lookup indexes it lacks; the preservations look every image up by its hash.
    virtual void addMissingIndexes() = 0;
    // One job per stored day (trash included), in store order; each keeps that day's image as an
    // attachment and throws what the store throws.
    virtual std::vector<std::function<void()>> attachmentPreservations() = 0;
    // Reads a part of the day histories ahead of the reads that need them all; true while more
    // remains. By default there is nothing to read ahead.
    virtual bool readHistoriesInPart() { return false; }
    virtual void reconcileSyncedState(Date now) = 0;
    // A part of it, for a store whose first reconciliation is long; true while more remains. By
    // default the whole of it at once.
    virtual bool reconcileSyncedStatePart(Date now) {
        reconcileSyncedState(now);
        return false;
    }
    // The active days in list order; throws when they cannot be read.
    virtual std::vector<ListedDay> activeDays() = 0;
    virtual CloudSyncMode syncMode() const = 0;
};

}  // namespace kelvo
