/*
 * Reads the recorded version of a store file, or copies the file whole, through read-only
 * connections to it. Both functions open their own connections and close them on return or throw.
 * version() answers every ModelStoreError with an absent value, while copy() lets errors reach the
 * caller.
 */
#include "KelvoPlatform/ModelStore/StoreFileSnapshot.hpp"

#include <sqlite3.h>

#include <system_error>

#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {
namespace {

std::int64_t readPragma(SqliteConnection& connection, const char* pragma) {
    auto statement = connection.statement(pragma);
    statement->step();
    return statement->columnInteger(0);
}

}  // namespace

std::optional<int> StoreFileSnapshot::version(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    try {
        SqliteConnection connection(file, SqliteConnection::Mode::readOnly);
        // The application id is checked first, because any SQLite file can carry a user_version
        // and the number means nothing in a foreign one.
        if (readPragma(connection, "PRAGMA application_id") != ModelContainer::applicationID) return std::nullopt;
        return static_cast<int>(readPragma(connection, "PRAGMA user_version"));
    } catch (const ModelStoreError&) {
        return std::nullopt;
    }
}

void StoreFileSnapshot::copy(const std::filesystem::path& source, const std::filesystem::path& destination) {
    SqliteConnection from(source, SqliteConnection::Mode::readOnly);
    SqliteConnection to(destination, SqliteConnection::Mode::newFile);
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) throw SqliteConnection::errorFor(to.handle(), sqlite3_errcode(to.handle()));
    // All pages in one step, under one read lock of the source: the copy is a single state of it.
    const int stepped = sqlite3_backup_step(backup, -1);
    // Finishing frees the backup object, so it comes before either throw. The step's error is
    // reported ahead of the one from finishing.
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) throw SqliteConnection::errorFor(to.handle(), stepped);
    if (finished != SQLITE_OK) throw SqliteConnection::errorFor(to.handle(), finished);
}

}  // namespace kelvo
