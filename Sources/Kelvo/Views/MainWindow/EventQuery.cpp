#include "Kelvo/Views/MainWindow/EventQuery.hpp"

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {

EventQuery::EventQuery(ViewStore& store, AppClock& clock, QObject* parent) : QObject(parent), store_(store) {
    observer_ = store_.mainContext().addChangeObserver([this](const SaveChanges&) { reload(); });
    connect(&clock, &AppClock::dataDidChange, this, &EventQuery::reload);
    reload();
}

EventQuery::~EventQuery() { store_.mainContext().removeChangeObserver(observer_); }

std::shared_ptr<ModelObject> EventQuery::row(const UUID& id) const {
    const auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

void EventQuery::reload() {
    std::vector<std::shared_ptr<ModelObject>> fetched = store_.mainContext().fetch(EventEntity::all());
    std::vector<EventReference> days;
    days.reserve(fetched.size());
    for (const std::shared_ptr<ModelObject>& row : fetched) {
        days.push_back(std::make_shared<const Event>(EventRowMapping::event(*row, ImageBytes::omitted)));
    }
    events_.clear();
    trashed_.clear();
    rows_.clear();
    rows_.reserve(fetched.size());
    // The first row of an id is the day; copies of it are neither listed nor acted on.
    for (std::size_t index = 0; index < days.size(); ++index) {
        if (!rows_.emplace(days[index]->id(), fetched[index]).second) continue;
        (days[index]->isDeleted() ? trashed_ : events_).push_back(days[index]);
    }
    ++generation_;
    emit changed();
}

}  // namespace kelvo
