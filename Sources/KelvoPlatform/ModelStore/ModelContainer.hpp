#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "KelvoPlatform/ModelStore/ModelConfiguration.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"
#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "KelvoPlatform/ModelStore/SchemaMigrationPlan.hpp"

namespace kelvo {

class SqliteConnection;

// One open store at one schema version, with its main context.
//
// Opening a file: a missing file is created at the target version (unless it must exist); a file at
// the target opens as it is; a file at an earlier version that the plan lists is carried to the
// target in one transaction; anything else (newer or unlisted versions, another application's
// database, a file that is no SQLite database, tables that do not match the recorded version, an
// older file with damaged pages) is refused with a ModelStoreError and the file is left untouched.
// The file is only read until a migration is due. The tables are the frozen script's alone; the
// schema's lookup indexes are added when the owner asks (createMissingIndexes).
class ModelContainer {
public:
    // SQLite's application_id of every Kelvo store ("KLVO").
    static constexpr std::int32_t applicationID = 0x4B4C564F;

    ModelContainer(const VersionedSchema& schema, std::optional<SchemaMigrationPlan> plan,
                   ModelConfiguration configuration);
    ~ModelContainer();
    ModelContainer(const ModelContainer&) = delete;
    ModelContainer& operator=(const ModelContainer&) = delete;

    const VersionedSchema& schema() const { return schema_; }
    const ModelConfiguration& configuration() const { return configuration_; }
    ModelContext& mainContext() { return *mainContext_; }
    // The failure of the first read that met damaged pages; the file is written no more from then on.
    const std::optional<ModelStoreError>& damage() const;
    // Adds the lookup indexes the schema declares that the file lacks: new and migrated files, and
    // files of builds that declared none. A write, so the owner asks once it has found the store sound.
    void createMissingIndexes();
    // Hands the pages SQLite keeps cached for this store back to the heap; later reads fetch them
    // from the file again.
    void releaseCachedPages();

private:
    const VersionedSchema& schema_;
    ModelConfiguration configuration_;
    std::unique_ptr<SqliteConnection> connection_;
    std::unique_ptr<ModelContext> mainContext_;
};

}  // namespace kelvo
