/*
 * Builds migration plans from schemas listed oldest first, making each neighbouring pair one
 * stage, so the migrator can find its path in a single forward pass.
 */
#include "KelvoPlatform/ModelStore/SchemaMigrationPlan.hpp"


#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"

namespace kelvo {

namespace {

SchemaMigrationPlan consecutivePlan(std::vector<const VersionedSchema*> schemas) {
    SchemaMigrationPlan plan{std::move(schemas), {}};
    // Starting at 1 gives every stage a predecessor: eight schemas make seven stages, a single one
    // makes none.
    for (std::size_t index = 1; index < plan.schemas.size(); ++index) {
        plan.stages.push_back({plan.schemas[index - 1], plan.schemas[index]});
    }
    return plan;
}

}  // namespace

SchemaMigrationPlan KelvoMigrationPlan() {
    return consecutivePlan({&KelvoSchemaV1(), &KelvoSchemaV2(), &KelvoSchemaV3(), &KelvoSchemaV4(), &KelvoSchemaV5(),
                            &KelvoSchemaV6(), &KelvoSchemaV7(), &KelvoSchemaV8()});
}

SchemaMigrationPlan KelvoLegacyToV4MigrationPlan() {
    return consecutivePlan({&KelvoSchemaV1(), &KelvoSchemaV2(), &KelvoSchemaV3(), &KelvoSchemaV4()});
}

}  // namespace kelvo
