#include "Kelvo/Views/MainWindow/EventQuery.hpp"

#include <QTimer>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {

EventQuery::EventQuery(ViewStore& store, AppClock& clock, QObject* parent) : QObject(parent), store_(store) {
    observer_ = store_.mainContext().addChangeObserver([this](const SaveChanges&) { noteChange(); });
    connect(&clock, &AppClock::dataDidChange, this, &EventQuery::noteChange);
    read();
}

EventQuery::~EventQuery() { store_.mainContext().removeChangeObserver(observer_); }

const std::vector<EventReference>& EventQuery::events() {
    readIfDue();
    return events_;
}

const std::vector<EventReference>& EventQuery::trashed() {
    readIfDue();
    return trashed_;
}

std::shared_ptr<ModelObject> EventQuery::row(const UUID& id) {
    readIfDue();
    const auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}

int EventQuery::generation() {
    readIfDue();
    return generation_;
}

void EventQuery::reload() {
    read();
    announceRead();
}

void EventQuery::noteChange() {
    readDue_ = true;
    if (turnPosted_) return;
    turnPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        turnPosted_ = false;
        readIfDue();
        announceRead();
    });
}

void EventQuery::readIfDue() {
    if (readDue_) read();
}

void EventQuery::announceRead() {
    if (!readUnannounced_) return;
    readUnannounced_ = false;
    emit changed();
}

void EventQuery::read() {
    readDue_ = false;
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
    readUnannounced_ = true;
}

}  // namespace kelvo
