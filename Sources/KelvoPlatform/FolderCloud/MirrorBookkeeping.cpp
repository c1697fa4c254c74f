/*
 * Keeps the mirror's state in three SQLite tables: known records with their versions, a queue of
 * record names to export, and one read position per other device. A save puts a record and queues
 * its name; an export reads the queue in position order, stores the new version and takes the name
 * out; an import compares versions before it applies a line and then moves the positions forward.
 * Nothing is cached in memory, so what one call writes the next one reads back from the tables.
 * The tables must exist before the other calls run.
 */
#include "KelvoPlatform/FolderCloud/MirrorBookkeeping.hpp"

#include <tuple>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {
namespace {

// Reads columns by number, in the order selectRecord lists them, so the two must change together.
// A NULL rowKey stays an empty optional, which marks a deleted record.
MirroredRecord recordOfStatement(SqliteStatement& statement) {
    MirroredRecord record;
    record.recordName = statement.columnText(0);
    record.entity = statement.columnText(1);
    if (!statement.columnIsNull(2)) record.rowKey = statement.columnInteger(2);
    // A value that is not a double reads as time 0, which sorts before any positive time.
    const StoreValue time = statement.column(3);
    record.version.time = std::holds_alternative<double>(time) ? std::get<double>(time) : 0;
    record.version.device = statement.columnText(4);
    record.version.seq = statement.columnInteger(5);
    return record;
}

constexpr const char* selectRecord =
    "SELECT recordName, entity, rowKey, versionTime, versionDevice, versionSeq FROM kelvo_cloud_record";

}  // namespace

// Compares time first, then device, then seq: (5.0, "A", 9) is older than (5.0, "B", 1), because
// the device decides before the seq is looked at. Equal versions are not older, so a line met
// twice does not count as news.
bool RecordVersion::isOlderThan(const RecordVersion& other) const {
    return std::tie(time, device, seq) < std::tie(other.time, other.device, other.seq);
}

// Safe to repeat on a store that has the tables. SQLite treats NULLs in a unique index as
// distinct, so many deleted records of one entity can coexist while a live row still has at most
// one record. AUTOINCREMENT never hands out a used position again, which keeps the outbox in order
// after names are removed.
void MirrorBookkeeping::createTables(SqliteConnection& connection) {
    connection.execute(
        "CREATE TABLE IF NOT EXISTS kelvo_cloud_record ("
        " recordName TEXT PRIMARY KEY, entity TEXT NOT NULL, rowKey INTEGER,"
        " versionTime REAL NOT NULL DEFAULT 0, versionDevice TEXT NOT NULL DEFAULT '',"
        " versionSeq INTEGER NOT NULL DEFAULT 0) STRICT;"
        "CREATE UNIQUE INDEX IF NOT EXISTS kelvo_cloud_record_row ON kelvo_cloud_record (entity, rowKey);"
        "CREATE TABLE IF NOT EXISTS kelvo_cloud_outbox ("
        " position INTEGER PRIMARY KEY AUTOINCREMENT, recordName TEXT NOT NULL UNIQUE) STRICT;"
        "CREATE TABLE IF NOT EXISTS kelvo_cloud_change_token ("
        " device TEXT PRIMARY KEY, seq INTEGER NOT NULL) STRICT;");
}

std::optional<MirroredRecord> MirrorBookkeeping::recordNamed(SqliteConnection& connection,
                                                             const std::string& recordName) {
    auto statement = connection.statement(std::string(selectRecord) + " WHERE recordName = ?1");
    statement->bind(1, recordName);
    if (!statement->step()) return std::nullopt;
    return recordOfStatement(*statement);
}

std::optional<MirroredRecord> MirrorBookkeeping::recordOfRow(SqliteConnection& connection, const std::string& entity,
                                                             std::int64_t rowKey) {
    auto statement = connection.statement(std::string(selectRecord) + " WHERE entity = ?1 AND rowKey = ?2");
    statement->bind(1, entity).bind(2, rowKey);
    if (!statement->step()) return std::nullopt;
    return recordOfStatement(*statement);
}

// Replaces the whole row when the name is known. Nothing is merged, so a caller that changes one
// field has to pass the others as they were read. A deleted record keeps its row here, without a
// rowKey, and its version can still turn away older lines.
void MirrorBookkeeping::putRecord(SqliteConnection& connection, const MirroredRecord& record) {
    connection
        .statement("INSERT INTO kelvo_cloud_record (recordName, entity, rowKey, versionTime, versionDevice, versionSeq)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (recordName) DO UPDATE SET entity = excluded.entity,"
                   " rowKey = excluded.rowKey, versionTime = excluded.versionTime,"
                   " versionDevice = excluded.versionDevice, versionSeq = excluded.versionSeq")
        ->bind(1, record.recordName)
        .bind(2, record.entity)
        .bind(3, record.rowKey ? StoreValue(*record.rowKey) : StoreValue())
        .bind(4, record.version.time)
        .bind(5, record.version.device)
        .bind(6, record.version.seq)
        .run();
}

// Names already in the outbox keep their position; the rest follow from the oldest version to the
// newest, with the name settling ties.
void MirrorBookkeeping::queueAll(SqliteConnection& connection) {
    connection.execute("INSERT OR IGNORE INTO kelvo_cloud_outbox (recordName) SELECT recordName FROM kelvo_cloud_record"
                       " ORDER BY versionTime, recordName");
}

std::optional<double> MirrorBookkeeping::latestVersionTime(SqliteConnection& connection) {
    auto statement = connection.statement("SELECT max(versionTime) FROM kelvo_cloud_record");
    if (!statement->step()) return std::nullopt;
    // max() over an empty table still yields one row, holding NULL, so it is the type check below
    // that reports "no records", not the step above.
    const StoreValue value = statement->column(0);
    if (const auto* time = std::get_if<double>(&value)) return *time;
    return std::nullopt;
}

std::vector<std::int64_t> MirrorBookkeeping::rowsWithoutRecord(SqliteConnection& connection,
                                                               const std::string& entity) {
    // The entity name is one of the schema's own, never outside text.
    auto statement = connection.statement("SELECT pk FROM " + quotedIdentifier(entity) +
                                          " WHERE pk NOT IN (SELECT rowKey FROM kelvo_cloud_record"
                                          " WHERE entity = ?1 AND rowKey IS NOT NULL) ORDER BY pk");
    // The IS NOT NULL in the subquery matters: NOT IN against a list holding a NULL is never true,
    // so a single deleted record would hide the rows still without a name.
    statement->bind(1, entity);
    std::vector<std::int64_t> rows;
    while (statement->step()) rows.push_back(statement->columnInteger(0));
    return rows;
}

// A second save before the export leaves the one entry where it is. The export reads the row as it
// then stands, so both changes go out as one line.
void MirrorBookkeeping::queue(SqliteConnection& connection, const std::string& recordName) {
    connection.statement("INSERT OR IGNORE INTO kelvo_cloud_outbox (recordName) VALUES (?1)")->bind(1, recordName).run();
}

std::vector<std::string> MirrorBookkeeping::outbox(SqliteConnection& connection) {
    auto statement = connection.statement("SELECT recordName FROM kelvo_cloud_outbox ORDER BY position");
    std::vector<std::string> names;
    while (statement->step()) names.push_back(statement->columnText(0));
    return names;
}

bool MirrorBookkeeping::isQueued(SqliteConnection& connection, const std::string& recordName) {
    auto statement = connection.statement("SELECT 1 FROM kelvo_cloud_outbox WHERE recordName = ?1");
    statement->bind(1, recordName);
    return statement->step();
}

void MirrorBookkeeping::dequeue(SqliteConnection& connection, const std::string& recordName) {
    connection.statement("DELETE FROM kelvo_cloud_outbox WHERE recordName = ?1")->bind(1, recordName).run();
}

// A device never read from has position 0.
std::int64_t MirrorBookkeeping::changeToken(SqliteConnection& connection, const std::string& device) {
    auto statement = connection.statement("SELECT seq FROM kelvo_cloud_change_token WHERE device = ?1");
    statement->bind(1, device);
    return statement->step() ? statement->columnInteger(0) : 0;
}

// The position never moves back: with 12 stored, setting 9 leaves 12.
void MirrorBookkeeping::setChangeToken(SqliteConnection& connection, const std::string& device, std::int64_t seq) {
    connection
        .statement("INSERT INTO kelvo_cloud_change_token (device, seq) VALUES (?1, ?2)"
                   " ON CONFLICT (device) DO UPDATE SET seq = max(seq, excluded.seq)")
        ->bind(1, device)
        .bind(2, seq)
        .run();
}

}  // namespace kelvo
