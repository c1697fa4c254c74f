#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "KelvoCore/Model/SchemaAttribute.hpp"
#include "KelvoPlatform/ModelStore/StoreValue.hpp"

namespace kelvo {

// Stored as: uuid — upper-case text; text; date — real seconds since 2001; integer; boolean — 0/1;
// floatingPoint — real; bytes — blob.
enum class AttributeType { uuid, text, date, integer, boolean, floatingPoint, bytes };

struct AttributeDescription {
    std::string name;
    AttributeType type;
    bool isOptional = false;
    // Kept outside the entity's table and read only when the attribute is first read.
    bool isExternal = false;
    // The declared default, made afresh for every new object; empty when none is declared.
    std::function<StoreValue()> makeDefault;
};

// An entity: its table (named after it), its attributes in declaration order. External attributes
// live in a table of their own named "<entity>_<attribute>".
class EntityDescription {
public:
    EntityDescription(std::string name, std::vector<AttributeDescription> attributes);
    // The entity of a record type of the core, from the attributes the type declares for itself.
    static EntityDescription fromSchemaMetadata(std::string name, std::span<const SchemaAttribute> metadata);

    const std::string& name() const { return name_; }
    const std::vector<AttributeDescription>& attributes() const { return attributes_; }
    std::optional<std::size_t> indexOf(std::string_view attributeName) const;
    std::string externalTableName(std::size_t attributeIndex) const;

    // Whether the value has the storage class of the attribute (and none only when optional).
    bool accepts(std::size_t attributeIndex, const StoreValue& value) const;

private:
    std::string name_;
    std::vector<AttributeDescription> attributes_;
};

// Building blocks for entity declarations.
AttributeDescription requiredAttribute(std::string name, AttributeType type,
                                       std::function<StoreValue()> makeDefault = {});
AttributeDescription optionalAttribute(std::string name, AttributeType type);
AttributeDescription externalAttribute(std::string name, bool isOptional, std::function<StoreValue()> makeDefault = {});
std::function<StoreValue()> constantDefault(StoreValue value);
std::function<StoreValue()> randomUUIDDefault();
std::function<StoreValue()> currentTimeDefault();

}  // namespace kelvo
