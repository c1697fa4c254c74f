#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <QObject>

#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Model/Event.hpp"

namespace kelvo {

// Every day row of the main context in store order, read again at start, after each save of the
// context and after each data change of the clock: one day per id (the first row), split into the
// days outside the trash and those in it.
class EventQuery : public QObject {
    Q_OBJECT

public:
    EventQuery(ViewStore& store, AppClock& clock, QObject* parent = nullptr);
    ~EventQuery() override;

    const std::vector<EventReference>& events() const { return events_; }
    const std::vector<EventReference>& trashed() const { return trashed_; }
    // The row a listed day was read from; null for a day the query does not hold.
    std::shared_ptr<ModelObject> row(const UUID& id) const;
    // Counts the reads, so that a reader can tell the days apart from the last ones it saw.
    int generation() const { return generation_; }

    void reload();

signals:
    void changed();

private:
    ViewStore& store_;
    int observer_ = 0;
    std::vector<EventReference> events_;
    std::vector<EventReference> trashed_;
    std::unordered_map<UUID, std::shared_ptr<ModelObject>> rows_;
    int generation_ = 0;
};

}  // namespace kelvo
