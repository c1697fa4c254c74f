#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KelvoPlatform/ModelStore/EntityDescription.hpp"
#include "KelvoPlatform/ModelStore/StoreShape.hpp"

namespace kelvo {

// An attribute that fetches look rows up by. The store keeps a plain (non-unique) index on it, which
// is no part of the table's shape: builds that do not declare it open the file all the same.
struct IndexedAttribute {
    const EntityDescription* entity;
    std::string attribute;
};

// One version of the store: its entities, its frozen SQL script (Schemas/KelvoSchemaV<n>.sql) and
// the lookup indexes a store at this version keeps.
class VersionedSchema {
public:
    // Throws std::logic_error for an index on an entity the version lacks or on external bytes.
    VersionedSchema(int version, std::vector<const EntityDescription*> models,
                    std::vector<IndexedAttribute> indexedAttributes = {});

    // The major number, which the store file records as its user_version.
    int version() const { return version_; }
    // "<major>.0.0".
    std::string versionIdentifier() const;
    const std::vector<const EntityDescription*>& models() const { return models_; }
    bool hasEntity(std::string_view name) const;
    const EntityDescription* entity(std::string_view name) const;
    std::string_view script() const;
    // The tables the script declares, read back from a scratch database built with it.
    const StoreShape& shape() const { return shape_; }
    const std::vector<IndexedAttribute>& indexedAttributes() const { return indexedAttributes_; }

private:
    int version_;
    std::vector<const EntityDescription*> models_;
    std::vector<IndexedAttribute> indexedAttributes_;
    StoreShape shape_;
};

}  // namespace kelvo
