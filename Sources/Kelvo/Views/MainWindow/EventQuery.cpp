#include "Kelvo/Views/MainWindow/EventQuery.hpp"

#include <QTimer>

#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

bool isDayRow(const ModelObject& object) { return object.entity().name() == EventEntity::description().name(); }

// Rows not yet in the file follow the stored ones, in the order they were read.
constexpr std::int64_t firstKeyOfUnstoredRows = std::int64_t{1} << 62;

}  // namespace

EventQuery::EventQuery(ViewStore& store, AppClock& clock, QObject* parent) : QObject(parent), store_(store) {
    observer_ = store_.mainContext().addChangeObserver([this](const SaveChanges& changes) { noteSave(changes); });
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

void EventQuery::noteSave(const SaveChanges& changes) {
    for (const auto* list : {&changes.inserted, &changes.updated}) {
        for (const auto& object : *list) {
            if (!isDayRow(*object)) continue;
            // A row without a key is not in the file yet.
            if (!object->persistentID()) fullReadDue_ = true;
            written_.push_back(object);
        }
    }
    // A removed row's key is gone with it.
    for (const auto& object : changes.deleted) {
        if (isDayRow(*object)) fullReadDue_ = true;
    }
    if (written_.size() > rowByRowLimit) fullReadDue_ = true;
    noteChange();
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
    ModelContext& context = store_.mainContext();
    const std::int64_t version = context.otherConnectionsVersion();
    const bool unsaved = context.hasChanges();
    // Fetches see unsaved changes, and nobody announces a rollback: rows read with unsaved changes
    // are read in full again the next time.
    const bool fullRead = fullReadDue_ || version != otherConnectionsVersion_ || unsaved || hadUnsavedChanges_;
    // A change that wrote no day (a pin, a preference) leaves the lists as they are.
    const bool listsStand = !fullRead && written_.empty();
    if (fullRead) {
        readAll(context);
    } else {
        readWrittenRows();
    }
    otherConnectionsVersion_ = version;
    hadUnsavedChanges_ = unsaved;
    fullReadDue_ = false;
    written_.clear();
    if (!listsStand) listStoredRows();
    ++generation_;
    readDue_ = false;
    readUnannounced_ = true;
}

void EventQuery::listStoredRows() {
    events_.clear();
    trashed_.clear();
    rows_.clear();
    rows_.reserve(stored_.size());
    // The first row of an id is the day; copies of it are neither listed nor acted on.
    for (const auto& [key, stored] : stored_) {
        if (!rows_.emplace(stored.day->id(), stored.row).second) continue;
        (stored.day->isDeleted() ? trashed_ : events_).push_back(stored.day);
    }
}

void EventQuery::readAll(ModelContext& context) {
    // Until it has ended, a failed read leaves the next one to start again from nothing.
    fullReadDue_ = true;
    stored_.clear();
    for (const std::shared_ptr<ModelObject>& row : context.fetch(EventEntity::all())) keepRow(row);
}

void EventQuery::readWrittenRows() {
    for (const std::shared_ptr<ModelObject>& row : written_) keepRow(row);
}

void EventQuery::keepRow(const std::shared_ptr<ModelObject>& row) {
    const std::int64_t key =
        row->persistentID().value_or(firstKeyOfUnstoredRows + static_cast<std::int64_t>(stored_.size()));
    stored_[key] = {row, EventRowMapping::sharedEvent(*row)};
}

}  // namespace kelvo
