/*
 * Describes one store version by its entities, its indexed attributes and the table shape its
 * frozen script yields. The constructor runs that script in a scratch database and checks every
 * index, so a script that fails or an index that cannot exist stops the schema from being built.
 * Lookups by name go through entity().
 */
#include "KelvoPlatform/ModelStore/VersionedSchema.hpp"

#include <algorithm>
#include <stdexcept>

#include "KelvoPlatform/ModelStore/Schemas/FrozenSchemaScripts.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {

namespace {

// The declared shape passes through the same StoreShape::read() as a real file, so both sides of a
// comparison are in SQLite's own wording.
StoreShape shapeOfScript(std::string_view script) {
    SqliteConnection scratch({}, SqliteConnection::Mode::memory);
    scratch.execute(script);
    return StoreShape::read(scratch);
}

void requireIndexable(const std::vector<const EntityDescription*>& models, const IndexedAttribute& indexed) {
    const auto attribute = indexed.entity->indexOf(indexed.attribute);
    // Entities are compared by address, so a description outside this version's models is refused
    // even if its name is the same. The test for a missing attribute must stand before the one
    // that dereferences it.
    if (std::find(models.begin(), models.end(), indexed.entity) == models.end() || !attribute ||
        indexed.entity->attributes()[*attribute].isExternal) {
        throw std::logic_error("no stored attribute " + indexed.entity->name() + "." + indexed.attribute + " to index");
    }
}

}  // namespace

VersionedSchema::VersionedSchema(int version, std::vector<const EntityDescription*> models,
                                 std::vector<IndexedAttribute> indexedAttributes)
    : version_(version),
      models_(std::move(models)),
      indexedAttributes_(std::move(indexedAttributes)),
      shape_(shapeOfScript(frozenSchemaScript(version))) {
    for (const IndexedAttribute& indexed : indexedAttributes_) requireIndexable(models_, indexed);
}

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
