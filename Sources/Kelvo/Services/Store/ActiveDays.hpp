#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

class DataController;

// The days not in the trash, one per id and without their image bytes, read from the store once per
// change of its data and shared by the readers that only look at them: the tray label, the widgets,
// the reminders and the conflict center. A change is a save of the context, a commit of another
// connection to the same file, or unsaved changes in the context (which fetches already see, so
// while there are any nothing is kept). After the context's own saves only the days they touched
// are read again; the others keep their objects, so a reader can tell an unchanged day by its
// address. Main thread only.
class ActiveDays {
public:
    using Days = std::shared_ptr<const std::vector<EventReference>>;
    // A day with the key of its row, by which the days stand in store order.
    struct KeyedDay {
        std::int64_t key;
        EventReference day;
    };
    struct Read {
        // Every active day, in store order; may throw.
        std::function<std::vector<KeyedDay>(ModelContext& context)> all;
        // The active days among these ids only, in store order; may throw.
        std::function<std::vector<KeyedDay>(ModelContext& context, const std::unordered_set<UUID>& ids)> among;
    };

    // Past this many touched days, one full read is cheaper than reading them one by one.
    static constexpr std::size_t dayByDayLimit = 256;

    // Both must outlive this object.
    ActiveDays(ModelContext& context, Read read);
    // The store owner's active days of its main context.
    explicit ActiveDays(DataController& store);
    ~ActiveDays();
    ActiveDays(const ActiveDays&) = delete;
    ActiveDays& operator=(const ActiveDays&) = delete;

    // The process's own on DataController::shared(); first use on the main thread.
    static ActiveDays& shared();

    // The days as the store holds them now. Throws what the read throws; a failed read is made
    // again at the next call.
    Days current();
    // Moves on whenever the days may have changed: two equal values saw the same days.
    std::uint64_t generation();

private:
    void noteSave(const SaveChanges& changes);
    void noteTouched(const ModelObject& object);
    void keep(std::vector<KeyedDay> days);
    std::vector<KeyedDay> withTouchedDaysReadAgain();

    ModelContext& context_;
    Read read_;
    int observerToken_;
    std::uint64_t generation_ = 0;
    std::int64_t otherConnectionsVersion_;
    bool hadUnsavedChanges_ = false;
    // Whether the next read must be a full one: the kept days may differ from the store in days
    // no save named.
    bool fullReadDue_ = true;
    std::unordered_set<UUID> touched_;
    Days days_;
    // The row key of each kept day, ascending.
    std::vector<std::int64_t> keys_;
    std::uint64_t daysGeneration_ = 0;
};

}  // namespace kelvo
