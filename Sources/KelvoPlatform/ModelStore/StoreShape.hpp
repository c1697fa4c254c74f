#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo {

class SqliteConnection;

struct ColumnShape {
    std::string name;
    std::string declaredType;
    bool notNull = false;
    std::optional<std::string> defaultValue;
    int primaryKeyPosition = 0;
    bool operator==(const ColumnShape&) const = default;
};

// What a table looks like to SQLite: columns, uniqueness, strictness, and the text that created it.
struct TableShape {
    std::string name;
    std::string createSQL;
    std::vector<ColumnShape> columns;
    std::vector<std::vector<std::string>> uniqueColumnSets;
    bool isStrict = false;

    // Same columns and constraints; the creating text may differ in spacing.
    bool hasSameShape(const TableShape& other) const;
    bool hasColumn(const std::string& columnName) const;
};

// The tables of one database, in the order they were created (SQLite's own tables left out).
struct StoreShape {
    std::vector<TableShape> tables;

    static StoreShape read(SqliteConnection& connection);
    const TableShape* table(const std::string& name) const;
    // Whether every table of `declared` exists here with the same shape; tables of others may stand beside them.
    bool contains(const StoreShape& declared) const;
};

}  // namespace kelvo
