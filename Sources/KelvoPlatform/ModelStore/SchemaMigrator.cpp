#include "KelvoPlatform/ModelStore/SchemaMigrator.hpp"

#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteTransaction.hpp"

namespace kelvo {

namespace {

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

void rebuildTable(SqliteConnection& connection, const TableShape& former, const TableShape& next) {
    const std::string table = quotedIdentifier(next.name);
    const std::string formerName = next.name + "_formerShape";
    const std::string formerTable = quotedIdentifier(formerName);
    std::string columns;
    for (const ColumnShape& column : next.columns) {
        if (!former.hasColumn(column.name)) continue;
        if (!columns.empty()) columns += ", ";
        columns += quotedIdentifier(column.name);
    }
    connection.execute("ALTER TABLE " + table + " RENAME TO " + formerTable);
    connection.execute(next.createSQL);
    connection.execute("INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM " + formerTable +
                       " ORDER BY pk");
    // Keys of deleted rows are never handed out again, across the rebuild too.
    connection.statement("DELETE FROM sqlite_sequence WHERE name = ?1")->bind(1, next.name).run();
    connection.statement("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, seq FROM sqlite_sequence WHERE name = ?2")
        ->bind(1, next.name)
        .bind(2, formerName)
        .run();
    connection.execute("DROP TABLE " + formerTable);
}

}  // namespace

void SchemaMigrator::migrate(SqliteConnection& connection, const SchemaMigrationPlan& plan, int fromVersion,
                             const VersionedSchema& target, const StageObserver& observer) {
    const auto stages = stagesBetween(plan, fromVersion, target.version());
    try {
        SqliteTransaction transaction(connection);
        for (const MigrationStage& stage : stages) {
            applyLightweightStage(connection, *stage.fromVersion, *stage.toVersion);
            if (observer) observer(stage);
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
    for (const TableShape& former : from.shape().tables) {
        if (!to.shape().table(former.name)) connection.execute("DROP TABLE " + quotedIdentifier(former.name));
    }
    for (const TableShape& next : to.shape().tables) {
        const TableShape* former = from.shape().table(next.name);
        if (!former) {
            connection.execute(next.createSQL);
        } else if (!former->hasSameShape(next)) {
            rebuildTable(connection, *former, next);
        }
    }
}

}  // namespace kelvo
