#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteStatement.hpp"

struct sqlite3;

namespace kelvo {

// A cached statement in use; reset when the use ends, so no finished read keeps a table locked.
class CachedStatement {
public:
    explicit CachedStatement(SqliteStatement& statement) : statement_(statement) {}
    ~CachedStatement() { statement_.reset(); }
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;

    SqliteStatement* operator->() const { return &statement_; }
    SqliteStatement& operator*() const { return statement_; }

private:
    SqliteStatement& statement_;
};

// One SQLite connection with a cache of prepared statements.
//
// A file another connection holds (a reader in a transaction, a backup tool) is waited for up to
// busyWait; after that a call fails with a ModelStoreError of kind busy. Damage in the file fails a
// call with kind damaged, and from then on the connection writes nothing more into the file, so that
// it stays as it was found for its recovery.
class SqliteConnection {
public:
    static constexpr std::chrono::milliseconds busyWait{2'000};

    enum class Mode {
        existingFile,  // read and write; the file must exist
        newFile,       // read and write; created when missing
        memory,        // a private database in memory
        readOnly,      // reads only; the file must exist and is never written
    };

    SqliteConnection(const std::filesystem::path& path, Mode mode);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs a script of our own fixed statements; never pass text that holds values.
    void execute(std::string_view sql);

    // A prepared statement for a fixed SQL text, kept for the next call with the same text.
    CachedStatement statement(std::string_view sql);

    void begin();
    void commit();
    void rollback();
    bool isInTransaction() const;

    std::int64_t lastInsertRowID() const;

    // The failure of the first call that met damage in the file.
    const std::optional<ModelStoreError>& damage() const { return damage_; }

    sqlite3* handle() const { return database_; }

    static ModelStoreError errorFor(sqlite3* database, int result);

private:
    friend class SqliteStatement;

    // The error of a failed call on this connection; damage it reports is kept.
    ModelStoreError failure(int result);

    sqlite3* database_ = nullptr;
    std::optional<ModelStoreError> damage_;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

// Quotes a name of our own table definitions for use in SQL.
std::string quotedIdentifier(std::string_view name);

}  // namespace kelvo
