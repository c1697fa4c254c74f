#include "KelvoPlatform/ModelStore/StoreShape.hpp"

#include <algorithm>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {

namespace {

TableShape readTable(SqliteConnection& connection, std::string name, std::string createSQL) {
    TableShape table{std::move(name), std::move(createSQL), {}, {}, false};
    auto columns = connection.statement(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid");
    columns->bind(1, table.name);
    while (columns->step()) {
        ColumnShape column;
        column.name = columns->columnText(0);
        column.declaredType = columns->columnText(1);
        column.notNull = columns->columnInteger(2) != 0;
        if (!columns->columnIsNull(3)) column.defaultValue = columns->columnText(3);
        column.primaryKeyPosition = static_cast<int>(columns->columnInteger(4));
        table.columns.push_back(std::move(column));
    }

    std::vector<std::string> uniqueIndexes;
    // Only unique indexes count, whether a constraint or a CREATE UNIQUE INDEX made them. A plain
    // lookup index is left out and does not change the shape.
    auto indexes = connection.statement("SELECT name FROM pragma_index_list(?1) WHERE \"unique\" = 1");
    indexes->bind(1, table.name);
    while (indexes->step()) uniqueIndexes.push_back(indexes->columnText(0));
    for (const std::string& index : uniqueIndexes) {
        std::vector<std::string> indexColumns;
        // The same cached statement serves every round. It is reset when `info` goes out of scope,
        // which SQLite requires before the next index name can be bound.
        auto info = connection.statement("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
        info->bind(1, index);
        while (info->step()) indexColumns.push_back(info->columnText(0));
        table.uniqueColumnSets.push_back(std::move(indexColumns));
    }
    // Sorting makes the order in which SQLite lists the indexes irrelevant: {b}, {a, c} becomes
    // {a, c}, {b}. The column order within one set is kept, so (a, b) and (b, a) still differ.
    std::sort(table.uniqueColumnSets.begin(), table.uniqueColumnSets.end());

    auto list = connection.statement("SELECT strict FROM pragma_table_list(?1) WHERE schema = 'main'");
    list->bind(1, table.name);
    table.isStrict = list->step() && list->columnInteger(0) != 0;
    return table;
}

}  // namespace

// Columns are compared in order, so two tables with the same columns in a different order do not
// match.
bool TableShape::hasSameShape(const TableShape& other) const {
    return name == other.name && columns == other.columns && uniqueColumnSets == other.uniqueColumnSets &&
           isStrict == other.isStrict;
}

bool TableShape::hasColumn(const std::string& columnName) const {
    return std::any_of(columns.begin(), columns.end(), [&](const ColumnShape& column) { return column.name == columnName; });
}

StoreShape StoreShape::read(SqliteConnection& connection) {
    std::vector<std::pair<std::string, std::string>> names;
    // The underscore is escaped because LIKE takes a bare one for any character: a table named
    // "sqliteNotes" is kept, while "sqlite_sequence" is left out.
    auto master = connection.statement(
        "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY rowid");
    while (master->step()) names.emplace_back(master->columnText(0), master->columnText(1));
    StoreShape shape;
    for (auto& [name, sql] : names) shape.tables.push_back(readTable(connection, std::move(name), std::move(sql)));
    return shape;
}

// The pointer leads into `tables` and is valid only while that vector is unchanged. Names must
// match exactly, including case.
const TableShape* StoreShape::table(const std::string& name) const {
    for (const TableShape& table : tables) {
        if (table.name == name) return &table;
    }
    return nullptr;
}

bool StoreShape::contains(const StoreShape& declared) const {
    // With tables A, B and X here, a declared shape of A and B is contained; it no longer is once
    // B differs in a single column. An empty declared shape is always contained.
    return std::all_of(declared.tables.begin(), declared.tables.end(), [&](const TableShape& expected) {
        const TableShape* actual = table(expected.name);
        return actual && actual->hasSameShape(expected);
    });
}

}  // namespace kelvo
