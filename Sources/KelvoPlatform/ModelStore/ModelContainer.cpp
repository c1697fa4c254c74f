/*
 * Opens or creates a SQLite store at a target schema version and gives it a context for its
 * objects. With a path, a missing file is first built under a temporary name; new and existing
 * files then pass the same checks of application id, version and table shape. An older version
 * goes on to the migrator once its pages have been checked too. A store in memory has no past to
 * check, so it just runs the schema's script. The context works through the container's
 * connection, so it is made after it and torn down before it.
 */
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"

#include <system_error>

#include <sqlite3.h>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/SchemaMigrator.hpp"
#include "KelvoPlatform/ModelStore/StoreIndexes.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteTransaction.hpp"

namespace kelvo {

namespace {

using Kind = ModelStoreError::Kind;

void createTables(SqliteConnection& connection, const VersionedSchema& schema) {
    SqliteTransaction transaction(connection);
    connection.execute(schema.script());
    transaction.commit();
}

// Builds the new store beside its final path and moves it there whole, so a crash never leaves a
// half-made store behind.
void createStoreFile(const std::filesystem::path& path, const VersionedSchema& schema) {
    // The same folder keeps the rename within one directory, and the random part keeps two
    // creations at once from sharing a name: store.db is built as .store.db.creating- followed by
    // a UUID.
    const std::filesystem::path partial =
        path.parent_path() / ("." + path.filename().string() + ".creating-" + UUID::random().uuidString());
    try {
        {
            // The inner scope ends the connection's life before the file is renamed.
            SqliteConnection connection(partial, SqliteConnection::Mode::newFile);
            createTables(connection, schema);
        }
        std::filesystem::rename(partial, path);
    } catch (const std::filesystem::filesystem_error& error) {
        // The error_code overload does not throw, so a failed removal cannot replace the failure
        // being reported.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw ModelStoreError(Kind::storage, "无法创建数据文件：" + std::string(error.what()) + "。");
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
}

std::int64_t readPragma(SqliteConnection& connection, const char* pragma) {
    auto statement = connection.statement(pragma);
    statement->step();
    return statement->columnInteger(0);
}

const VersionedSchema* schemaOfVersion(const SchemaMigrationPlan& plan, std::int64_t version) {
    for (const VersionedSchema* schema : plan.schemas) {
        if (schema->version() == version) return schema;
    }
    return nullptr;
}

// Asks for containment, not equality: a file may hold more than the schema's script made, such as
// the list table that ModelContext::setLocalList adds on demand.
void requireShape(SqliteConnection& connection, const VersionedSchema& schema) {
    if (!StoreShape::read(connection).contains(schema.shape())) {
        throw ModelStoreError(Kind::damaged, "数据文件的表结构与其记录的版本 " + std::to_string(schema.version()) +
                                                 " 不符，已拒绝打开。");
    }
}

// Runs before a migration writes anything, so a damaged file is refused as it was found, not carried
// forward up to the damage. A store already at its version is not read whole on every start; its
// reads report damage where they meet it.
void requireIntactPages(SqliteConnection& connection) {
    auto statement = connection.statement("PRAGMA quick_check");
    // quick_check answers with the single row "ok" or with rows describing the damage, so the
    // first row decides.
    if (!statement->step() || statement->columnText(0) != "ok") {
        throw ModelStoreError(Kind::damaged, "数据文件已损坏，已拒绝打开。");
    }
}

std::unique_ptr<SqliteConnection> openStoreFile(const std::filesystem::path& path, bool mustExist,
                                                const VersionedSchema& target, const SchemaMigrationPlan* plan) {
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError);
    if (!std::filesystem::exists(status)) {
        if (mustExist) throw ModelStoreError(Kind::missingFile, "找不到数据文件：" + path.string() + "。");
        createStoreFile(path, target);
    } else if (!std::filesystem::is_regular_file(status)) {
        throw ModelStoreError(Kind::notAStoreFile, "这个路径不是数据文件：" + path.string() + "。");
    }

    // A file created just above passes through these checks as well, so it must already carry the
    // application id and the target's version.
    auto connection = std::make_unique<SqliteConnection>(path, SqliteConnection::Mode::existingFile);
    if (readPragma(*connection, "PRAGMA application_id") != ModelContainer::applicationID) {
        throw ModelStoreError(Kind::foreignFile, "这个文件不是 Kelvo 的数据文件：" + path.string() + "。");
    }
    const std::int64_t version = readPragma(*connection, "PRAGMA user_version");
    if (version == target.version()) {
        requireShape(*connection, target);
        return connection;
    }
    if (version > target.version()) {
        throw ModelStoreError(Kind::unsupportedVersion, "这个数据文件来自更新版本的 Kelvo（数据版本 " +
                                                            std::to_string(version) + "），无法打开。");
    }
    // Without a plan, or with one that does not list the version, the file is refused: for target
    // 3 and a plan of 2 and 3, a file at 2 goes on and a file at 1 stops here.
    const VersionedSchema* current = plan ? schemaOfVersion(*plan, version) : nullptr;
    if (!current) {
        throw ModelStoreError(Kind::unsupportedVersion,
                              "无法识别数据文件的版本（" + std::to_string(version) + "），已拒绝打开。");
    }
    requireShape(*connection, *current);
    requireIntactPages(*connection);
    SchemaMigrator::migrate(*connection, *plan, current->version(), target);
    return connection;
}

}  // namespace

// The schema is kept by reference and must outlive the container. The plan serves only the opening
// and is not kept.
ModelContainer::ModelContainer(const VersionedSchema& schema, std::optional<SchemaMigrationPlan> plan,
                               ModelConfiguration configuration)
    : schema_(schema), configuration_(std::move(configuration)) {
    if (configuration_.url) {
        connection_ = openStoreFile(*configuration_.url, configuration_.mustExist, schema_, plan ? &*plan : nullptr);
    } else {
        connection_ = std::make_unique<SqliteConnection>(std::filesystem::path(), SqliteConnection::Mode::memory);
        createTables(*connection_, schema_);
    }
    mainContext_ = std::make_unique<ModelContext>(*connection_, schema_);
}

// The context's destructor rolls back through the connection, so it has to run while the
// connection still exists.
ModelContainer::~ModelContainer() { mainContext_.reset(); }

const std::optional<ModelStoreError>& ModelContainer::damage() const { return connection_->damage(); }

void ModelContainer::createMissingIndexes() { StoreIndexes::createMissing(*connection_, schema_); }

void ModelContainer::releaseCachedPages() { sqlite3_db_release_memory(connection_->handle()); }

}  // namespace kelvo
