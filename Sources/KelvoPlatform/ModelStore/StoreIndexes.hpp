#pragma once

#include <string>

namespace kelvo {

class SqliteConnection;
class VersionedSchema;
struct IndexedAttribute;

// The lookup indexes a schema declares, in a store file.
struct StoreIndexes {
    // "<Entity>_by_<attribute>": apart from every table name, external tables included.
    static std::string name(const IndexedAttribute& indexed);
    // Adds, in one transaction, the declared indexes the file lacks; writes nothing when none is missing.
    static void createMissing(SqliteConnection& connection, const VersionedSchema& schema);
};

}  // namespace kelvo
