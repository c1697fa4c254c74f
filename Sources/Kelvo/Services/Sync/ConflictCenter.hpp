#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"
#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoPlatform/Scheduler.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

class QGuiApplication;

namespace kelvo {

// The three reads of the store that the conflict center makes, each of which may throw.
class ConflictStoreAccess {
public:
    virtual ~ConflictStoreAccess() = default;

    virtual ModelContext& mainContext() = 0;
    // The days with unreadable or invalid histories.
    virtual std::vector<UUID> revisionIssues(ModelContext& context) = 0;
    virtual std::vector<ConflictGroup> pendingConflicts(ModelContext& context) = 0;
    // The days not in the trash, one per id.
    virtual std::vector<Event> activeEvents(ModelContext& context) = 0;
};

// The sync trouble the user settles by hand, recomputed from the store on request, on every
// data-changed signal and, once started, whenever the application becomes active: pending
// conflicts, suspected duplicates not dismissed for this account, and the number of days whose
// history cannot be read. A failed read never propagates; it shows as nothing to settle (or, for
// the histories, as one unsupported day). Main thread only.
class ConflictCenter : public QObject {
    Q_OBJECT

public:
    struct Neighbours {
        Scheduler& scheduler;
        ConflictStoreAccess& store;
        IconStoreAccess& icons;
        UserDefaults& defaults;
        // Announces Qt::ApplicationActive when the application becomes active; without one (a
        // process without windows) activation never comes.
        QGuiApplication* application;
        // The account-scoped form of a preference key.
        std::function<std::string(std::string_view key)> scopedKey;
        std::function<TimeZone()> timeZone;
    };

    static constexpr std::string_view dismissedPairsKey = "dismissedDuplicatePairs";

    // Loads the dismissed groups of the account current now.
    explicit ConflictCenter(Neighbours neighbours, QObject* parent = nullptr);
    ~ConflictCenter() override;

    // The process's center on the shared store owner, icon store and account guard; first use on the main thread.
    static ConflictCenter& shared();

    const std::vector<ConflictGroup>& groups() const { return groups_; }
    const std::vector<std::vector<Event>>& duplicateGroups() const { return duplicateGroups_; }
    std::int64_t unsupportedCount() const { return unsupportedCount_; }
    // The three counts the banners and the settings show.
    std::int64_t conflictCount() const { return static_cast<std::int64_t>(groups_.size()); }
    std::int64_t duplicateCount() const { return static_cast<std::int64_t>(duplicateGroups_.size()); }

    // The mode is accepted and not used: the collection runs alike with sync on or off.
    void start(const CloudSyncMode& mode);
    // Stops reacting to activation only; the values keep their contents and refresh() still works.
    void stop();
    void refresh();
    // Remembers for the current account that the group's days are not duplicates, and refreshes.
    void dismissDuplicates(const std::vector<Event>& group);

signals:
    // One of the three values was assigned.
    void changed();

private:
    Neighbours neighbours_;
    std::vector<ConflictGroup> groups_;
    std::vector<std::vector<Event>> duplicateGroups_;
    std::int64_t unsupportedCount_ = 0;
    QMetaObject::Connection activeObserver_;
    std::set<std::string> dismissedPairs_;
};

}  // namespace kelvo
