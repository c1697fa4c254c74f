#include "KelvoPlatform/ModelStore/SchemaMigrator.hpp"

#include <algorithm>
#include <span>

#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteTransaction.hpp"

namespace kelvo {

namespace {

using TableRun = std::span<const TableShape* const>;

std::vector<MigrationStage> stagesBetween(const SchemaMigrationPlan& plan, int fromVersion, int toVersion) {
    std::vector<MigrationStage> path;
    int version = fromVersion;
    for (const MigrationStage& stage : plan.stages) {
        if (version == toVersion) break;
        if (stage.fromVersion->version() == version) {
            path.push_back(stage);
            version = stage.toVersion->version();
        }
    }
    if (version != toVersion) {
        throw ModelStoreError(ModelStoreError::Kind::unsupportedVersion,
                              "数据文件无法从版本 " + std::to_string(fromVersion) + " 升级到版本 " +
                                  std::to_string(toVersion) + "。");
    }
    return path;
}

const ColumnShape* columnNamed(const TableShape& table, const std::string& name) {
    const auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                    [&](const ColumnShape& column) { return column.name == name; });
    return found == table.columns.end() ? nullptr : &*found;
}

bool holdsTheSameValues(const ColumnShape& one, const ColumnShape& other) {
    return one.declaredType == other.declaredType && one.primaryKeyPosition == other.primaryKeyPosition;
}

// Whether rows passing through `middle` from `before` on to `after` end as a straight copy from
// `before` leaves them: `middle` refuses none of them and converts no value that `after` would not.
bool passesRowsThrough(const TableShape& before, const TableShape& middle, const TableShape& after) {
    if (middle.isStrict && !before.isStrict) return false;
    for (const auto& unique : middle.uniqueColumnSets) {
        if (std::find(before.uniqueColumnSets.begin(), before.uniqueColumnSets.end(), unique) ==
            before.uniqueColumnSets.end()) {
            return false;
        }
    }
    for (const ColumnShape& column : middle.columns) {
        if (const ColumnShape* former = columnNamed(before, column.name)) {
            if (!holdsTheSameValues(*former, column) || (column.notNull && !former->notNull)) return false;
        } else if (column.notNull && !column.defaultValue) {
            return false;
        }
        const ColumnShape* next = columnNamed(after, column.name);
        if (next && !holdsTheSameValues(column, *next)) return false;
    }
    return true;
}

// What the last shape's column holds after the run: the first shape's value when every shape had
// the column, else the default of the shape that last added it (nothing when that is the last one,
// whose own default then applies).
std::optional<std::string> columnSource(TableRun run, const std::string& name) {
    for (std::size_t index = run.size() - 1; index > 0; --index) {
        if (run[index - 1]->hasColumn(name)) continue;
        if (index == run.size() - 1) return std::nullopt;
        const ColumnShape* added = columnNamed(*run[index], name);
        return added->defaultValue ? "(" + *added->defaultValue + ")" : "NULL";
    }
    return quotedIdentifier(name);
}

void rebuildTable(SqliteConnection& connection, TableRun run) {
    const TableShape& next = *run.back();
    const std::string table = quotedIdentifier(next.name);
    const std::string formerName = next.name + "_formerShape";
    const std::string formerTable = quotedIdentifier(formerName);
    std::string columns;
    std::string sources;
    for (const ColumnShape& column : next.columns) {
        const auto source = columnSource(run, column.name);
        if (!source) continue;
        if (!columns.empty()) {
            columns += ", ";
            sources += ", ";
        }
        columns += quotedIdentifier(column.name);
        sources += *source;
    }
    connection.execute("ALTER TABLE " + table + " RENAME TO " + formerTable);
    connection.execute(next.createSQL);
    connection.execute("INSERT INTO " + table + " (" + columns + ") SELECT " + sources + " FROM " + formerTable +
                       " ORDER BY pk");
    // Keys of deleted rows are never handed out again, across the rebuild too.
    connection.statement("DELETE FROM sqlite_sequence WHERE name = ?1")->bind(1, next.name).run();
    connection.statement("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, seq FROM sqlite_sequence WHERE name = ?2")
        ->bind(1, next.name)
        .bind(2, formerName)
        .run();
    connection.execute("DROP TABLE " + formerTable);
}

bool changesShape(TableRun run) {
    for (std::size_t index = 1; index < run.size(); ++index) {
        if (!run[index - 1]->hasSameShape(*run[index])) return true;
    }
    return false;
}

// A table present in every shape of the run: copied once from the first shape to the last, or once
// more for each shape on the way whose own rebuild could have refused or changed a row.
void carryTable(SqliteConnection& connection, TableRun run) {
    std::size_t start = 0;
    for (std::size_t index = 1; index < run.size(); ++index) {
        const bool last = index + 1 == run.size();
        if (!last && passesRowsThrough(*run[index - 1], *run[index], *run[index + 1])) continue;
        const TableRun part = run.subspan(start, index - start + 1);
        if (changesShape(part)) rebuildTable(connection, part);
        start = index;
    }
}

// The table's shapes along the latest part of the path it is present in without a break.
std::vector<const TableShape*> presentRun(const std::vector<const StoreShape*>& path, const std::string& name) {
    std::vector<const TableShape*> run;
    for (auto shape = path.rbegin(); shape != path.rend(); ++shape) {
        const TableShape* table = (*shape)->table(name);
        if (!table) break;
        run.insert(run.begin(), table);
    }
    return run;
}

}  // namespace

void SchemaMigrator::migrate(SqliteConnection& connection, const SchemaMigrationPlan& plan, int fromVersion,
                             const VersionedSchema& target, const StageObserver& observer) {
    const auto stages = stagesBetween(plan, fromVersion, target.version());
    try {
        SqliteTransaction transaction(connection);
        if (observer) {
            // The observer may read the store, so it gets each stage's shape.
            for (const MigrationStage& stage : stages) {
                applyLightweightStage(connection, *stage.fromVersion, *stage.toVersion);
                observer(stage);
            }
        } else if (!stages.empty()) {
            std::vector<const StoreShape*> path{&stages.front().fromVersion->shape()};
            for (const MigrationStage& stage : stages) path.push_back(&stage.toVersion->shape());
            carryTables(connection, path);
        }
        if (!StoreShape::read(connection).contains(target.shape())) {
            throw ModelStoreError(ModelStoreError::Kind::damaged, "升级后的表结构与目标版本不符。");
        }
        connection.execute("PRAGMA user_version = " + std::to_string(target.version()));
        transaction.commit();
    } catch (const std::exception& error) {
        throw ModelStoreError(ModelStoreError::Kind::migrationFailed,
                              "数据文件从版本 " + std::to_string(fromVersion) + " 升级到版本 " +
                                  std::to_string(target.version()) + " 失败，文件保持原样：" + error.what());
    }
}

void SchemaMigrator::applyLightweightStage(SqliteConnection& connection, const VersionedSchema& from,
                                           const VersionedSchema& to) {
    carryTables(connection, {&from.shape(), &to.shape()});
}

void SchemaMigrator::carryTables(SqliteConnection& connection, const std::vector<const StoreShape*>& path) {
    if (path.size() < 2) return;
    for (const TableShape& former : path.front()->tables) {
        if (presentRun(path, former.name).size() < path.size()) {
            connection.execute("DROP TABLE " + quotedIdentifier(former.name));
        }
    }
    for (const TableShape& next : path.back()->tables) {
        const auto run = presentRun(path, next.name);
        if (run.size() < path.size()) {
            connection.execute(next.createSQL);
        } else {
            carryTable(connection, run);
        }
    }
}

}  // namespace kelvo
