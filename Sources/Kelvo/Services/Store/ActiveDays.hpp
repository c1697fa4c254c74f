#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

class DataController;

// The days not in the trash, one per id and without their image bytes, read from the store once per
// change of its data and shared by the readers that only look at them: the tray label, the widgets,
// the reminders and the conflict center. A change is a save of the context, a commit of another
// connection to the same file, or unsaved changes in the context (which fetches already see, so
// while there are any nothing is kept). Main thread only.
class ActiveDays {
public:
    using Days = std::shared_ptr<const std::vector<EventReference>>;
    // Reads the days from the context; may throw.
    using Read = std::function<std::vector<EventReference>(ModelContext& context)>;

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
    ModelContext& context_;
    Read read_;
    int observerToken_;
    std::uint64_t generation_ = 0;
    std::int64_t otherConnectionsVersion_;
    bool hadUnsavedChanges_ = false;
    Days days_;
    std::uint64_t daysGeneration_ = 0;
};

}  // namespace kelvo
