/*
 * Shared helpers for the store tests: they build rows as maps from column name to value, insert
 * and read them through SqliteConnection, and read files and table definitions for comparison. A
 * Row written by insertRow and one read back by tableRows have the same form, so tests can compare
 * them directly. tableRows needs a pk column in each table it reads.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "KelvoPlatform/ModelStore/StoreValue.hpp"
#include "TemporaryFolder.hpp"

namespace kelvo::testing {

// Binary mode keeps line endings as they are, which byte-for-byte comparisons need. A file that
// cannot be opened gives an empty string, the same as an empty file.
inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Replaces what the file held before; the stream is flushed and closed on return, so the bytes can
// be read at once.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream stream(path, std::ios::binary);
    stream << bytes;
}

using Row = std::map<std::string, StoreValue>;

// Reads up to the first NUL, so text with embedded zero bytes has to be built as a std::string
// with a length.
inline StoreValue text(const char* value) { return std::string(value); }
inline StoreValue integer(std::int64_t value) { return value; }
inline StoreValue real(double value) { return value; }
inline StoreValue blob(std::string bytes) { return Blob{std::move(bytes)}; }
inline const StoreValue null{};

// Inserts a row by column names (fixed names of the test; the values are bound).
inline void insertRow(SqliteConnection& connection, const std::string& table, const Row& row) {
    // A Row iterates in name order, so {pk, bytes} becomes columns bytes, pk with parameters ?1,
    // ?2. The row needs at least one column, as SQLite accepts no empty column list.
    std::string columns;
    std::string parameters;
    int position = 0;
    for (const auto& [column, value] : row) {
        columns += (position ? ", " : "") + quotedIdentifier(column);
        ++position;
        // position has already moved on here, so the first parameter is the one with position 1
        // and gets no comma.
        parameters += (position > 1 ? ", ?" : "?") + std::to_string(position);
    }
    SqliteStatement statement(connection.handle(),
                              "INSERT INTO " + quotedIdentifier(table) + " (" + columns + ") VALUES (" + parameters + ")");
    // Binding walks the same map again from 1, so each value meets the parameter of its own
    // column.
    position = 0;
    for (const auto& [column, value] : row) statement.bind(++position, value);
    statement.run();
}

// Every row of a table, every column, in key order.
inline std::vector<Row> tableRows(SqliteConnection& connection, const std::string& table) {
    SqliteStatement statement(connection.handle(), "SELECT * FROM " + quotedIdentifier(table) + " ORDER BY pk");
    std::vector<Row> rows;
    while (statement.step()) {
        Row row;
        for (int column = 0; column < statement.columnCount(); ++column) {
            row[statement.columnName(column)] = statement.column(column);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

inline std::int64_t pragmaValue(SqliteConnection& connection, const std::string& pragma) {
    SqliteStatement statement(connection.handle(), "PRAGMA " + pragma);
    statement.step();
    return statement.columnInteger(0);
}

// The definitions of the tables and indexes that the store declares, sorted by name (SQLite's own
// bookkeeping left out).
inline std::vector<std::string> schemaDefinitions(SqliteConnection& connection) {
    // An index that SQLite makes for a UNIQUE column has no SQL, and joining a null would turn the
    // whole line null; ifnull keeps such an index in the list. Root pages are not selected, so two
    // stores with different page layouts still compare equal.
    SqliteStatement statement(connection.handle(),
                              "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || ifnull(sql, '') FROM sqlite_schema "
                              "WHERE name <> 'sqlite_sequence' ORDER BY name");
    std::vector<std::string> definitions;
    while (statement.step()) definitions.push_back(statement.columnText(0));
    return definitions;
}

}  // namespace kelvo::testing
