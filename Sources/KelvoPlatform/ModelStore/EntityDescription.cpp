#include "KelvoPlatform/ModelStore/EntityDescription.hpp"

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

EntityDescription::EntityDescription(std::string name, std::vector<AttributeDescription> attributes)
    : name_(std::move(name)), attributes_(std::move(attributes)) {}

std::optional<std::size_t> EntityDescription::indexOf(std::string_view attributeName) const {
    for (std::size_t index = 0; index < attributes_.size(); ++index) {
        if (attributes_[index].name == attributeName) return index;
    }
    return std::nullopt;
}

std::string EntityDescription::externalTableName(std::size_t attributeIndex) const {
    return name_ + "_" + attributes_.at(attributeIndex).name;
}

bool EntityDescription::accepts(std::size_t attributeIndex, const StoreValue& value) const {
    const AttributeDescription& attribute = attributes_.at(attributeIndex);
    if (std::holds_alternative<std::monostate>(value)) return attribute.isOptional;
    switch (attribute.type) {
    case AttributeType::uuid:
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
        return integer && (*integer == 0 || *integer == 1);
    }
    case AttributeType::bytes:
        return std::holds_alternative<Blob>(value);
    }
    return false;
}

AttributeDescription requiredAttribute(std::string name, AttributeType type, std::function<StoreValue()> makeDefault) {
    return AttributeDescription{std::move(name), type, false, false, std::move(makeDefault)};
}

AttributeDescription optionalAttribute(std::string name, AttributeType type) {
    return AttributeDescription{std::move(name), type, true, false, {}};
}

AttributeDescription externalAttribute(std::string name, bool isOptional, std::function<StoreValue()> makeDefault) {
    return AttributeDescription{std::move(name), AttributeType::bytes, isOptional, true, std::move(makeDefault)};
}

std::function<StoreValue()> constantDefault(StoreValue value) {
    return [value = std::move(value)] { return value; };
}

std::function<StoreValue()> randomUUIDDefault() {
    return [] { return StoreValue(UUID::random().uuidString()); };
}

std::function<StoreValue()> currentTimeDefault() {
    return [] { return StoreValue(Clock::now().timeIntervalSinceReferenceDate()); };
}

}  // namespace kelvo
