#pragma once

#include <cstdint>
#include <map>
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
// turn of the event loop, which then announces it. After the context's own saves only the rows they
// wrote are read again; a commit of another connection, unsaved changes or a removed row make a
// full read.
class EventQuery : public QObject {
    Q_OBJECT

public:
    // Past this many rows written since the last read, one full read is cheaper.
    static constexpr std::size_t rowByRowLimit = 256;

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
    struct StoredRow {
        std::shared_ptr<ModelObject> row;
        EventReference day;
    };

    void noteSave(const SaveChanges& changes);
    void noteChange();
    void readIfDue();
    void read();
    void readAll(ModelContext& context);
    void readWrittenRows();
    void keepRow(const std::shared_ptr<ModelObject>& row);
    // The days, the trashed days and the rows by id, from what is stored.
    void listStoredRows();
    void announceRead();

    ViewStore& store_;
    int observer_ = 0;
    // Every row read, by key, so in store order.
    std::map<std::int64_t, StoredRow> stored_;
    std::vector<EventReference> events_;
    std::vector<EventReference> trashed_;
    std::unordered_map<UUID, std::shared_ptr<ModelObject>> rows_;
    int generation_ = 0;
    // A change was noticed since the last read.
    bool readDue_ = false;
    // A read was made that changed() has not announced yet.
    bool readUnannounced_ = false;
    bool turnPosted_ = false;
    // What the next read must look at: everything, or the rows the context's saves wrote.
    bool fullReadDue_ = true;
    std::vector<std::shared_ptr<ModelObject>> written_;
    std::int64_t otherConnectionsVersion_ = 0;
    bool hadUnsavedChanges_ = false;
};

}  // namespace kelvo
