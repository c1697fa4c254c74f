#pragma once

#include <vector>

#include "KelvoPlatform/ModelStore/VersionedSchema.hpp"

namespace kelvo {

// A lightweight stage: the store is carried from one version to the next by the difference of
// their table definitions alone (rows kept with their keys, shared columns keep their values, added
// columns start empty, removed ones are dropped, added tables start empty).
struct MigrationStage {
    const VersionedSchema* fromVersion;
    const VersionedSchema* toVersion;
};

struct SchemaMigrationPlan {
    std::vector<const VersionedSchema*> schemas;
    std::vector<MigrationStage> stages;
};

// From any of the eight versions to version 8.
SchemaMigrationPlan KelvoMigrationPlan();
// From versions 1–3 to version 4, for reading the legacy pin marks.
SchemaMigrationPlan KelvoLegacyToV4MigrationPlan();

}  // namespace kelvo
