#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "KelvoPlatform/ModelStore/EntityDescription.hpp"
#include "KelvoPlatform/ModelStore/StoreShape.hpp"

namespace kelvo {

// One version of the store: its entities and its frozen SQL script (Schemas/KelvoSchemaV<n>.sql).
class VersionedSchema {
public:
    VersionedSchema(int version, std::vector<const EntityDescription*> models);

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

private:
    int version_;
    std::vector<const EntityDescription*> models_;
    StoreShape shape_;
};

}  // namespace kelvo
