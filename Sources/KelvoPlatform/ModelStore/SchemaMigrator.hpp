#pragma once

#include <functional>
#include <vector>

#include "KelvoPlatform/ModelStore/SchemaMigrationPlan.hpp"

namespace kelvo {

class SqliteConnection;

// Carries a store through the stages of a plan, all in one transaction: either the store reaches
// the target version, or it is left exactly as it was.
class SchemaMigrator {
public:
    // Called after each stage, inside the transaction, with the store in that stage's shape; an
    // exception fails the whole migration.
    using StageObserver = std::function<void(const MigrationStage&)>;

    static void migrate(SqliteConnection& connection, const SchemaMigrationPlan& plan, int fromVersion,
                        const VersionedSchema& target, const StageObserver& observer = {});

    // One lightweight stage, inside the caller's transaction: rebuilds each table whose shape changes,
    // copying rows with their keys in key order and the columns both shapes have; creates added
    // tables and drops removed ones.
    static void applyLightweightStage(SqliteConnection& connection, const VersionedSchema& from,
                                      const VersionedSchema& to);

    // Lightweight stages through each shape of `path` in turn, inside the caller's transaction, with
    // the rows ending exactly as applying them one by one would leave them; a table is copied once for
    // the whole path unless a shape on the way could refuse or convert its rows.
    static void carryTables(SqliteConnection& connection, const std::vector<const StoreShape*>& path);
};

}  // namespace kelvo
