#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {

class SqliteConnection;

// The version of a record this store holds: the log line it last exported or applied. Lines are
// ordered by (time, device, seq); a later line wins.
struct RecordVersion {
    double time = 0;
    std::string device;
    std::int64_t seq = 0;

    bool isOlderThan(const RecordVersion& other) const;
};

// What the mirror knows of one record: its entity, its row (none once deleted) and version.
struct MirroredRecord {
    std::string recordName;
    std::string entity;
    std::optional<std::int64_t> rowKey;
    RecordVersion version;
};

// The mirror's tables in the store file beside the entity tables: the record name of each row,
// the outbox of records saved or deleted since the last export, and the last seq applied from each
// other computer (the change token). Every call runs inside a transaction of the caller's.
class MirrorBookkeeping {
public:
    MirrorBookkeeping() = delete;

    static void createTables(SqliteConnection& connection);

    static std::optional<MirroredRecord> recordNamed(SqliteConnection& connection, const std::string& recordName);
    static std::optional<MirroredRecord> recordOfRow(SqliteConnection& connection, const std::string& entity,
                                                     std::int64_t rowKey);
    static void putRecord(SqliteConnection& connection, const MirroredRecord& record);
    // The latest version time of any record the mirror knows; none without records.
    static std::optional<double> latestVersionTime(SqliteConnection& connection);

    // Rows of the entity that have no record name yet (a store that existed before its mirror).
    static std::vector<std::int64_t> rowsWithoutRecord(SqliteConnection& connection, const std::string& entity);

    static void queue(SqliteConnection& connection, const std::string& recordName);
    // Queues every record the mirror knows, deleted ones included.
    static void queueAll(SqliteConnection& connection);
    static std::vector<std::string> outbox(SqliteConnection& connection);
    static bool isQueued(SqliteConnection& connection, const std::string& recordName);
    static void dequeue(SqliteConnection& connection, const std::string& recordName);

    static std::int64_t changeToken(SqliteConnection& connection, const std::string& device);
    static void setChangeToken(SqliteConnection& connection, const std::string& device, std::int64_t seq);
};

}  // namespace kelvo
