/*
 * Describes an entity as a name and an ordered list of attributes, and checks values against it. A
 * description is either put together from the building blocks at the end or translated from the
 * attributes a core type declares. Defaults are kept as functions that produce a value in stored
 * form, the same form that accepts tests for.
 */
#include "KelvoPlatform/ModelStore/EntityDescription.hpp"

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

EntityDescription::EntityDescription(std::string name, std::vector<AttributeDescription> attributes)
    : name_(std::move(name)), attributes_(std::move(attributes)) {}

EntityDescription EntityDescription::fromSchemaMetadata(std::string name, std::span<const SchemaAttribute> metadata) {
    std::vector<AttributeDescription> attributes;
    for (const SchemaAttribute& declared : metadata) {
        // The text type only fills the place until the switch below sets the declared one.
        AttributeDescription attribute{std::string(declared.name), AttributeType::text, declared.isOptional,
                                       declared.externalStorage, {}};
        switch (declared.type) {
        case SchemaAttribute::Type::uuid: attribute.type = AttributeType::uuid; break;
        case SchemaAttribute::Type::string: attribute.type = AttributeType::text; break;
        case SchemaAttribute::Type::integer: attribute.type = AttributeType::integer; break;
        case SchemaAttribute::Type::boolean: attribute.type = AttributeType::boolean; break;
        case SchemaAttribute::Type::date: attribute.type = AttributeType::date; break;
        case SchemaAttribute::Type::data: attribute.type = AttributeType::bytes; break;
        }
        // At most one branch applies; a declaration with none of these kinds of default leaves
        // makeDefault empty.
        const auto& value = declared.defaultValue;
        if (const auto* generated = std::get_if<SchemaAttribute::GeneratedDefault>(&value)) {
            attribute.makeDefault = *generated == SchemaAttribute::GeneratedDefault::randomUUID ? randomUUIDDefault()
                                                                                               : currentTimeDefault();
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // A default for bytes is declared as a string, so it is wrapped in a Blob; a plain
            // string would not pass accepts for that type.
            attribute.makeDefault = attribute.type == AttributeType::bytes ? constantDefault(Blob{*text})
                                                                           : constantDefault(*text);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            attribute.makeDefault = constantDefault(*integer);
        } else if (const auto* boolean = std::get_if<bool>(&value)) {
            // Booleans are stored as integers, so true becomes 1 and false 0.
            attribute.makeDefault = constantDefault(std::int64_t{*boolean ? 1 : 0});
        } else if (const auto* date = std::get_if<Date>(&value)) {
            attribute.makeDefault = constantDefault(date->timeIntervalSinceReferenceDate());
        }
        attributes.push_back(std::move(attribute));
    }
    return EntityDescription(std::move(name), std::move(attributes));
}

// Compares names exactly and returns the first match, or none when the entity has no such
// attribute.
std::optional<std::size_t> EntityDescription::indexOf(std::string_view attributeName) const {
    for (std::size_t index = 0; index < attributes_.size(); ++index) {
        if (attributes_[index].name == attributeName) return index;
    }
    return std::nullopt;
}

std::string EntityDescription::externalTableName(std::size_t attributeIndex) const {
    // For the Event entity, index 15 gives "Event_iconImageData". An index past the end throws
    // std::out_of_range; whether the attribute is external is not checked.
    return name_ + "_" + attributes_.at(attributeIndex).name;
}

// Nothing is converted: the integer 9 is refused for a floatingPoint attribute, which takes only a
// double.
bool EntityDescription::accepts(std::size_t attributeIndex, const StoreValue& value) const {
    const AttributeDescription& attribute = attributes_.at(attributeIndex);
    // Handled before the types, so an optional attribute of any type takes an empty value and a
    // required one refuses it.
    if (std::holds_alternative<std::monostate>(value)) return attribute.isOptional;
    switch (attribute.type) {
    case AttributeType::uuid:
        // Being a string is not enough here; the text must also parse as a UUID.
        return std::holds_alternative<std::string>(value) && UUID::parse(std::get<std::string>(value)).has_value();
    case AttributeType::text:
        return std::holds_alternative<std::string>(value);
    case AttributeType::date:
    case AttributeType::floatingPoint:
        return std::holds_alternative<double>(value);
    case AttributeType::integer:
        return std::holds_alternative<std::int64_t>(value);
    case AttributeType::boolean: {
        const auto* integer = std::get_if<std::int64_t>(&value);
        // An integer such as 2 is refused, though its storage class fits.
        return integer && (*integer == 0 || *integer == 1);
    }
    case AttributeType::bytes:
        return std::holds_alternative<Blob>(value);
    }
    // Reached only if the type holds a value outside the enumeration.
    return false;
}

AttributeDescription requiredAttribute(std::string name, AttributeType type, std::function<StoreValue()> makeDefault) {
    return AttributeDescription{std::move(name), type, false, false, std::move(makeDefault)};
}

AttributeDescription optionalAttribute(std::string name, AttributeType type) {
    // Takes no default; a new object has nothing declared for it and the attribute may stay empty.
    return AttributeDescription{std::move(name), type, true, false, {}};
}

AttributeDescription externalAttribute(std::string name, bool isOptional, std::function<StoreValue()> makeDefault) {
    return AttributeDescription{std::move(name), AttributeType::bytes, isOptional, true, std::move(makeDefault)};
}

std::function<StoreValue()> constantDefault(StoreValue value) {
    // The function owns its value and returns a copy on each call, so objects never share it.
    return [value = std::move(value)] { return value; };
}

std::function<StoreValue()> randomUUIDDefault() {
    // Generated inside the function, not when the entity is declared; otherwise every new row
    // would get the same id.
    return [] { return StoreValue(UUID::random().uuidString()); };
}

std::function<StoreValue()> currentTimeDefault() {
    // The clock is read on each call, so the time is that of the new object and not of the
    // declaration.
    return [] { return StoreValue(Clock::now().timeIntervalSinceReferenceDate()); };
}

}  // namespace kelvo
