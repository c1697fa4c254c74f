/*
 * Carries one prepared SQLite statement from compilation to finalization: values are bound by
 * position, step() moves through the rows, and the column readers copy the current row out. A
 * failed prepare, bind or step becomes a thrown ModelStoreError. The connection makes that error
 * when one is set, so that it can keep the damage reported; otherwise it comes from
 * SqliteConnection::errorFor. Columns may be read only after step() has returned true, and a
 * statement that has been stepped needs reset() before it is bound again.
 */
#include "KelvoPlatform/ModelStore/Sqlite/SqliteStatement.hpp"

#include <sqlite3.h>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {

SqliteStatement::SqliteStatement(sqlite3* database, std::string_view sql) : database_(database) {
    const int result = sqlite3_prepare_v2(database_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
    if (result != SQLITE_OK) {
        // connection_ is still null during construction, so the error comes straight from the
        // database handle. SQLite leaves statement_ null on failure, and nothing is left to
        // finalize.
        throw SqliteConnection::errorFor(database_, result);
    }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::bind(int parameter, const StoreValue& value) {
    int result = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        result = sqlite3_bind_null(statement_, parameter);
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        result = sqlite3_bind_int64(statement_, parameter, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
        result = sqlite3_bind_double(statement_, parameter, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so a caller may
        // bind a temporary string.
        result = sqlite3_bind_text64(statement_, parameter, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        const std::string& bytes = std::get<Blob>(value).bytes;
        // A zero-length blob is still a blob, never NULL.
        result = sqlite3_bind_blob64(statement_, parameter, bytes.empty() ? "" : bytes.data(), bytes.size(),
                                     SQLITE_TRANSIENT);
    }
    if (result != SQLITE_OK) {
        throw failure(result);
    }
    return *this;
}

bool SqliteStatement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    // Taken before the reset, while the handle still describes the failed step. The reset then
    // ends the statement, so it holds no lock while the error travels up.
    const auto error = failure(result);
    sqlite3_reset(statement_);
    throw error;
}

ModelStoreError SqliteStatement::failure(int result) const {
    return connection_ ? connection_->failure(result) : SqliteConnection::errorFor(database_, result);
}

void SqliteStatement::run() {
    while (step()) {
    }
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

std::string SqliteStatement::columnName(int index) const { return sqlite3_column_name(statement_, index); }

StoreValue SqliteStatement::column(int index) const {
    switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement_, index));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, index);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
        // The length is asked for after the text, since fetching the text may convert the value
        // and change its byte count. With an explicit length, zero bytes inside the text survive.
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index)));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, index));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, index));
        return Blob{size == 0 ? std::string() : std::string(bytes, size)};
    }
    default:
        return std::monostate{};
    }
}

std::int64_t SqliteStatement::columnInteger(int index) const { return sqlite3_column_int64(statement_, index); }

bool SqliteStatement::columnIsNull(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }

// Unlike column(), this accepts other storage classes and lets SQLite convert them: the integer 42
// reads as "42". NULL and empty text both give an empty string, so a caller that must tell them
// apart asks columnIsNull() first.
std::string SqliteStatement::columnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, index))) : std::string();
}

}  // namespace kelvo
