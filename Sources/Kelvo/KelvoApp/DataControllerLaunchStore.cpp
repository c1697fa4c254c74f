/*
 * Passes the shell's launch work on to the data controller, on its container's main context
 * wherever a call takes one. Long work is handed out in pieces: one job per day for the
 * attachments, bounded parts for histories and reconciliation. reconciledDays_ carries the
 * reconciliation's progress from one part to the next.
 */
#include "Kelvo/KelvoApp/DataControllerLaunchStore.hpp"

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {

void DataControllerLaunchStore::addMissingIndexes() { controller_.addMissingIndexes(); }

std::vector<std::function<void()>> DataControllerLaunchStore::attachmentPreservations() {
    ModelContext& context = controller_.container().mainContext();
    std::vector<std::function<void()>> jobs;
    for (std::shared_ptr<ModelObject>& day : context.fetch(EventEntity::all())) {
        // The job becomes the owner of its row, so dropping the job lets the row go. It also
        // refers to this object and the context, which must both outlive it.
        jobs.emplace_back([this, &context, day = std::move(day)] { controller_.revisionStore().preserveAttachment(*day, context); });
    }
    return jobs;
}

bool DataControllerLaunchStore::readHistoriesInPart() {
    return controller_.revisionStore().readHistoriesInPart(controller_.container().mainContext(), historiesPerPart,
                                                                revisionRowsPerPart);
}

void DataControllerLaunchStore::reconcileSyncedState(Date now) {
    controller_.reconcileSyncedState(controller_.container().mainContext(), now);
}

bool DataControllerLaunchStore::reconcileSyncedStatePart(Date now) {
    bool more = false;
    try {
        more = controller_.reconcileSyncedStatePart(controller_.container().mainContext(), now, daysPerPart,
                                                    reconciledDays_);
    } catch (...) {
        // A failed pass forgets its progress, so the next call starts over instead of skipping
        // days.
        reconciledDays_.clear();
        throw;
    }
    // Once no days remain, the set is emptied for a later pass.
    if (!more) reconciledDays_.clear();
    return more;
}

std::vector<ListedDay> DataControllerLaunchStore::activeDays() {
    std::vector<ListedDay> days;
    for (const auto& row : controller_.activeEvents(controller_.container().mainContext())) {
        days.push_back({row->get(EventEntity::id), QString::fromStdString(row->get(EventEntity::name))});
    }
    return days;
}

}  // namespace kelvo
