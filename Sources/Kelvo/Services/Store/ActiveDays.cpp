#include "Kelvo/Services/Store/ActiveDays.hpp"

#include <algorithm>

#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

std::vector<ActiveDays::KeyedDay> keyed(const std::vector<std::shared_ptr<ModelObject>>& rows) {
    std::vector<ActiveDays::KeyedDay> days;
    days.reserve(rows.size());
    for (const auto& row : rows) {
        // A row without a key is not in the file yet; it sorts last, and the next call reads in full.
        days.push_back({row->persistentID().value_or(INT64_MAX), EventRowMapping::sharedEvent(*row)});
    }
    return days;
}

}  // namespace

ActiveDays::ActiveDays(ModelContext& context, Read read)
    : context_(context),
      read_(std::move(read)),
      observerToken_(context_.addChangeObserver([this](const SaveChanges& changes) { noteSave(changes); })),
      otherConnectionsVersion_(context_.otherConnectionsVersion()) {}

ActiveDays::ActiveDays(DataController& store)
    : ActiveDays(store.container().mainContext(),
                 Read{
                     .all = [&store](ModelContext& context) { return keyed(store.activeEvents(context)); },
                     .among = [&store](ModelContext& context,
                                       const std::unordered_set<UUID>& ids) {
                         return keyed(store.activeEventsAmong(context, ids));
                     },
                 }) {}

ActiveDays::~ActiveDays() { context_.removeChangeObserver(observerToken_); }

ActiveDays& ActiveDays::shared() {
    // Never destroyed, like the store owner whose context it observes.
    static ActiveDays* const days = new ActiveDays(DataController::shared());
    return *days;
}

void ActiveDays::noteSave(const SaveChanges& changes) {
    ++generation_;
    if (fullReadDue_) return;
    for (const auto* list : {&changes.inserted, &changes.updated, &changes.deleted}) {
        for (const auto& object : *list) noteTouched(*object);
    }
    if (touched_.size() > dayByDayLimit) fullReadDue_ = true;
}

void ActiveDays::noteTouched(const ModelObject& object) {
    // A revision can purge its day or bring it back; nothing else outside the day's rows counts.
    // Revisions are written once for their day and never moved to another.
    if (object.entity().name() == "EventRevision") {
        touched_.insert(object.get(EventRevisionEntity::eventID));
        return;
    }
    if (object.entity().name() != "Event") return;
    touched_.insert(object.get(EventEntity::id));
    // A kept row that now names another day leaves its former day to be read again too.
    const auto key = object.persistentID();
    if (!key) {
        fullReadDue_ = true;
        return;
    }
    const auto found = std::lower_bound(keys_.begin(), keys_.end(), *key);
    if (found != keys_.end() && *found == *key) touched_.insert((*days_)[found - keys_.begin()]->id());
}

std::uint64_t ActiveDays::generation() {
    const std::int64_t version = context_.otherConnectionsVersion();
    const bool unsaved = context_.hasChanges();
    // Nobody announces a rollback, so the first call after unsaved changes moves on too.
    if (version != otherConnectionsVersion_ || unsaved || hadUnsavedChanges_) {
        ++generation_;
        fullReadDue_ = true;
    }
    otherConnectionsVersion_ = version;
    hadUnsavedChanges_ = unsaved;
    return generation_;
}

ActiveDays::Days ActiveDays::current() {
    const std::uint64_t now = generation();
    if (days_ && daysGeneration_ == now) return days_;
    if (!days_ || fullReadDue_) {
        keep(read_.all(context_));
    } else {
        keep(withTouchedDaysReadAgain());
    }
    daysGeneration_ = now;
    // Days read with unsaved changes are not the store's: the next call reads in full.
    fullReadDue_ = hadUnsavedChanges_ || (!keys_.empty() && keys_.back() == INT64_MAX);
    touched_.clear();
    return days_;
}

std::vector<ActiveDays::KeyedDay> ActiveDays::withTouchedDaysReadAgain() {
    std::vector<KeyedDay> fresh = read_.among(context_, touched_);
    std::vector<KeyedDay> merged;
    merged.reserve(days_->size() + fresh.size());
    auto next = fresh.begin();
    for (std::size_t index = 0; index < days_->size(); ++index) {
        const EventReference& day = (*days_)[index];
        if (touched_.contains(day->id())) continue;
        for (; next != fresh.end() && next->key < keys_[index]; ++next) merged.push_back(std::move(*next));
        merged.push_back({keys_[index], day});
    }
    for (; next != fresh.end(); ++next) merged.push_back(std::move(*next));
    return merged;
}

void ActiveDays::keep(std::vector<KeyedDay> days) {
    std::vector<EventReference> references;
    std::vector<std::int64_t> keys;
    references.reserve(days.size());
    keys.reserve(days.size());
    for (KeyedDay& day : days) {
        keys.push_back(day.key);
        references.push_back(std::move(day.day));
    }
    days_ = std::make_shared<const std::vector<EventReference>>(std::move(references));
    keys_ = std::move(keys);
}

}  // namespace kelvo
