#pragma once

#include <functional>

#include "KelvoPlatform/ModelStore/SchemaMigrationPlan.hpp"

namespace kelvo {

class SqliteConnection;

// Carries a store through the stages of a plan, all in one transaction: either the store reaches
// the target version, or it is left exactly as it was.
class SchemaMigrator {
public:
    // Called after each stage, inside the transaction; an exception fails the whole migration.
    using StageObserver = std::function<void(const MigrationStage&)>;

    static void migrate(SqliteConnection& connection, const SchemaMigrationPlan& plan, int fromVersion,
                        const VersionedSchema& target, const StageObserver& observer = {});

    // One lightweight stage, inside the caller's transaction: rebuilds each table whose shape changes,
    // copying rows with their keys in key order and the columns both shapes have; creates added
    // tables and drops removed ones.
    static void applyLightweightStage(SqliteConnection& connection, const VersionedSchema& from,
                                      const VersionedSchema& to);
};

}  // namespace kelvo
