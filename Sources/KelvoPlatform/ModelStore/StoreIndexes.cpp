/*
 * Compares the indexes a schema declares with those in the file's sqlite_schema and creates the
 * ones not found. The search is finished before the transaction begins, so a complete file never
 * enters a write transaction.
 */
#include "KelvoPlatform/ModelStore/StoreIndexes.hpp"

#include <vector>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteTransaction.hpp"
#include "KelvoPlatform/ModelStore/VersionedSchema.hpp"

namespace kelvo {

std::string StoreIndexes::name(const IndexedAttribute& indexed) {
    return indexed.entity->name() + "_by_" + indexed.attribute;
}

void StoreIndexes::createMissing(SqliteConnection& connection, const VersionedSchema& schema) {
    // These point into the schema's own list, which must stay unchanged until the function
    // returns.
    std::vector<const IndexedAttribute*> missing;
    for (const IndexedAttribute& indexed : schema.indexedAttributes()) {
        auto exists = connection.statement("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?1");
        exists->bind(1, name(indexed));
        // An index is matched by name alone; its columns are not compared.
        if (!exists->step()) missing.push_back(&indexed);
    }
    if (missing.empty()) return;
    SqliteTransaction transaction(connection);
    for (const IndexedAttribute* indexed : missing) {
        const std::string table = quotedIdentifier(indexed->entity->name());
        connection.execute("CREATE INDEX IF NOT EXISTS " + quotedIdentifier(name(*indexed)) + " ON " + table + " (" +
                           quotedIdentifier(indexed->attribute) + ")");
    }
    transaction.commit();
}

}  // namespace kelvo
