#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include <QObject>

#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Model/Event.hpp"

namespace kelvo {

// Every day row of the main context in store order, read at start and again after each save of the
// context and each data change of the clock: one day per id (the first row), split into the days
// outside the trash and those in it. The notices of one change (a save is followed by the clock's
// data change) make one read: it is made when the days are first asked for, or else on the next
// turn of the event loop, which then announces it.
class EventQuery : public QObject {
    Q_OBJECT

public:
    EventQuery(ViewStore& store, AppClock& clock, QObject* parent = nullptr);
    ~EventQuery() override;

    const std::vector<EventReference>& events();
    const std::vector<EventReference>& trashed();
    // The row a listed day was read from; null for a day the query does not hold.
    std::shared_ptr<ModelObject> row(const UUID& id);
    // Counts the reads, so that a reader can tell the days apart from the last ones it saw.
    int generation();

    // Reads the days now and announces them.
    void reload();

signals:
    void changed();

private:
    void noteChange();
    void readIfDue();
    void read();
    void announceRead();

    ViewStore& store_;
    int observer_ = 0;
    std::vector<EventReference> events_;
    std::vector<EventReference> trashed_;
    std::unordered_map<UUID, std::shared_ptr<ModelObject>> rows_;
    int generation_ = 0;
    // A change was noticed since the last read.
    bool readDue_ = false;
    // A read was made that changed() has not announced yet.
    bool readUnannounced_ = false;
    bool turnPosted_ = false;
};

}  // namespace kelvo
