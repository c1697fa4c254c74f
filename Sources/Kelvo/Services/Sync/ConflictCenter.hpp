#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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
#include "KelvoCore/Sync/DuplicateIndex.hpp"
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
    // The days not in the trash, one per id. A day whose object is the one of the last read is
    // taken as unchanged.
    virtual std::vector<EventReference> activeEvents(ModelContext& context) = 0;
    // Moves on whenever what the three reads see may have changed; absent when the store cannot
    // tell, and then every refresh reads again.
    virtual std::optional<std::uint64_t> dataGeneration() { return std::nullopt; }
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
    // Reads the store again only when its data or the zone changed since the last refresh (or the
    // store cannot tell); missing icon files are put back every time.
    void refresh();
    // Remembers for the current account that the group's days are not duplicates, and offers the
    // groups found without it.
    void dismissDuplicates(const std::vector<Event>& group);

signals:
    // One of the three values was assigned.
    void changed();

private:
    // What the last refresh read everything at; absent when it did not or one of its reads failed.
    struct ReadAt {
        std::uint64_t generation;
        std::string zone;

        bool operator==(const ReadAt&) const = default;
    };

    void readStore(ModelContext& context, const TimeZone& zone);
    void offerDuplicates();

    Neighbours neighbours_;
    std::vector<ConflictGroup> groups_;
    // Every suspected group, dismissed ones included; the offered ones are those not dismissed.
    std::vector<std::vector<Event>> suspectedGroups_;
    DuplicateIndex duplicates_;
    std::vector<std::vector<Event>> duplicateGroups_;
    std::int64_t unsupportedCount_ = 0;
    std::optional<ReadAt> readAt_;
    QMetaObject::Connection activeObserver_;
    std::set<std::string> dismissedPairs_;
};

}  // namespace kelvo
