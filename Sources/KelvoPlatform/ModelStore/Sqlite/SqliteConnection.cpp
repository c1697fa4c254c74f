#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

#include <sqlite3.h>

#include "KelvoFiles/OwnerOnlyAccess.hpp"

namespace kelvo {

SqliteConnection::SqliteConnection(const std::filesystem::path& path, Mode mode) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    std::string name = path.string();
    if (mode == Mode::newFile) {
        flags |= SQLITE_OPEN_CREATE;
        // SQLite would create it at the process's default mode, readable by others until tightened below.
        (void)createOwnerOnly(path);
    }
    if (mode == Mode::readOnly) flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    if (mode == Mode::memory) {
        flags |= SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
        name = ":memory:";
    }
    const int result = sqlite3_open_v2(name.c_str(), &database_, flags, nullptr);
    if (result != SQLITE_OK) {
        auto error = errorFor(database_, result);
        sqlite3_close(database_);
        throw error;
    }
    sqlite3_extended_result_codes(database_, 1);
    sqlite3_busy_timeout(database_, static_cast<int>(busyWait.count()));
    if (mode == Mode::newFile || mode == Mode::existingFile) {
        // SQLite gives every journal it makes the store's own mode, so a private store keeps them
        // private; stores and journals left open to others by older versions are closed here.
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) (void)restrictToOwner(name + suffix);
    }
}

SqliteConnection::~SqliteConnection() {
    statements_.clear();
    if (isInTransaction()) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(database_);
}

void SqliteConnection::execute(std::string_view sql) {
    const std::string text(sql);
    const int result = sqlite3_exec(database_, text.c_str(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) throw failure(result);
}

CachedStatement SqliteConnection::statement(std::string_view sql) {
    auto found = statements_.find(std::string(sql));
    if (found == statements_.end()) {
        auto prepared = std::make_unique<SqliteStatement>(database_, sql);
        prepared->connection_ = this;
        found = statements_.emplace(std::string(sql), std::move(prepared)).first;
    }
    return CachedStatement(*found->second);
}

void SqliteConnection::begin() { execute("BEGIN IMMEDIATE"); }

void SqliteConnection::commit() {
    // Changes made before a read met the damage are not put into the damaged file.
    if (damage_) throw *damage_;
    execute("COMMIT");
}

void SqliteConnection::rollback() {
    // SQLite may already have ended the transaction after an I/O error.
    if (isInTransaction()) execute("ROLLBACK");
}

bool SqliteConnection::isInTransaction() const { return sqlite3_get_autocommit(database_) == 0; }

std::int64_t SqliteConnection::lastInsertRowID() const { return sqlite3_last_insert_rowid(database_); }

ModelStoreError SqliteConnection::errorFor(sqlite3* database, int result) {
    const int primary = result & 0xff;
    std::string detail = database ? sqlite3_errmsg(database) : sqlite3_errstr(result);
    switch (primary) {
    case SQLITE_NOTADB:
        return ModelStoreError(ModelStoreError::Kind::notAStoreFile, "这个文件不是 Kelvo 的数据文件（" + detail + "）。");
    case SQLITE_CORRUPT:
        return ModelStoreError(ModelStoreError::Kind::damaged, "数据文件已损坏：" + detail + "。");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ModelStoreError(ModelStoreError::Kind::busy, "数据文件正被其他程序占用，请稍后再试。");
    default:
        return ModelStoreError(ModelStoreError::Kind::storage, "数据存储出错：" + detail + "。");
    }
}

ModelStoreError SqliteConnection::failure(int result) {
    // A write refused for the damage is told as the damage.
    if (damage_ && (result & 0xff) == SQLITE_READONLY) return *damage_;
    ModelStoreError error = errorFor(database_, result);
    if (error.kind() == ModelStoreError::Kind::damaged && !damage_) {
        damage_ = error;
        // Refuses every later change at SQLite's level too; the commit refuses what came before.
        sqlite3_exec(database_, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    }
    return error;
}

std::string quotedIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (const char character : name) {
        if (character == '"') quoted += '"';
        quoted += character;
    }
    quoted += '"';
    return quoted;
}

}  // namespace kelvo
