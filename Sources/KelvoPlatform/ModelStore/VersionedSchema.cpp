#include "KelvoPlatform/ModelStore/VersionedSchema.hpp"

#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {

namespace {

StoreShape shapeOfScript(std::string_view script) {
    SqliteConnection scratch({}, SqliteConnection::Mode::memory);
    scratch.execute(script);
    return StoreShape::read(scratch);
}

}  // namespace

VersionedSchema::VersionedSchema(int version, std::vector<const EntityDescription*> models)
    : version_(version), models_(std::move(models)), shape_(shapeOfScript(frozenSchemaScript(version))) {}

std::string VersionedSchema::versionIdentifier() const { return std::to_string(version_) + ".0.0"; }

bool VersionedSchema::hasEntity(std::string_view name) const { return entity(name) != nullptr; }

const EntityDescription* VersionedSchema::entity(std::string_view name) const {
    for (const EntityDescription* model : models_) {
        if (model->name() == name) return model;
    }
    return nullptr;
}

std::string_view VersionedSchema::script() const { return frozenSchemaScript(version_); }

}  // namespace kelvo
