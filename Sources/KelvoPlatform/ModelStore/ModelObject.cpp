/*
 * Keeps a row's values in slots numbered like the entity's attributes, beside flags telling which
 * slots have been read. Reading an unread slot goes through the context and throws
 * std::logic_error when there is none. A write is first checked against the entity, then handed to
 * the context, or put straight into the slot when the object has none.
 */
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

#include <stdexcept>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

std::shared_ptr<ModelObject> ModelObject::make(const EntityDescription& entity) {
    std::vector<StoreValue> values;
    values.reserve(entity.attributes().size());
    for (const AttributeDescription& attribute : entity.attributes()) {
        values.push_back(attribute.makeDefault ? attribute.makeDefault() : StoreValue());
    }
    std::vector<bool> loaded(values.size(), true);
    return std::shared_ptr<ModelObject>(new ModelObject(entity, std::move(values), std::move(loaded)));
}

ModelObject::ModelObject(const EntityDescription& entity, std::vector<StoreValue> values, std::vector<bool> loaded)
    : entity_(&entity), values_(std::move(values)), loaded_(std::move(loaded)) {}

const StoreValue& ModelObject::storedValue(std::size_t index) const {
    if (!loaded_.at(index)) {
        // Loaded before the flag is set, so a failed read is tried again at the next access. The
        // cached reading stays, since fetching bytes changes no value.
        values_[index] = readExternalValue(index);
        loaded_[index] = true;
    }
    return values_[index];
}

std::optional<std::int64_t> ModelObject::byteCount(AttributeKey<std::optional<Blob>> key) const {
    const std::size_t index = checkedIndex(key.index, key.name);
    if (loaded_[index]) {
        const auto* bytes = std::get_if<Blob>(&values_[index]);
        // An empty blob gives 0, while a slot holding no blob gives nullopt.
        return bytes ? std::optional<std::int64_t>(static_cast<std::int64_t>(bytes->bytes.size())) : std::nullopt;
    }
    if (!context_) throw std::logic_error("the bytes of a row are read through the context the row came from");
    return context_->externalByteCount(*this, index);
}

StoreValue ModelObject::readExternalValue(std::size_t index) const {
    if (!context_) throw std::logic_error("the bytes of a row are read through the context the row came from");
    return context_->readExternalValue(*this, index);
}

void ModelObject::setStoredValue(std::size_t index, StoreValue value) {
    if (!entity_->accepts(index, value)) {
        throw std::invalid_argument("a value of the wrong kind for " + entity_->name() + "." +
                                    entity_->attributes().at(index).name);
    }
    // UUIDs are stored in their one upper-case form, which is the form fetches by id compare with.
    if (entity_->attributes()[index].type == AttributeType::uuid) {
        if (const auto* text = std::get_if<std::string>(&value)) value = UUID::parse(*text)->uuidString();
    }
    if (context_) {
        context_->writeValue(*this, index, std::move(value));
    } else {
        replaceValue(index, std::move(value));
        // A slot still unread must be flagged here, or get would ignore the new value and ask for
        // a context.
        loaded_[index] = true;
    }
}

}  // namespace kelvo
