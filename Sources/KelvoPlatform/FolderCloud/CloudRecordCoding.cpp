/*
 * Turns a row into JSON fields keyed by attribute name, and back. encode goes by the kind of value
 * the row holds, while decode goes by what the entity declares, looking at isExternal before the
 * type. Only encode writes to the asset store; decode and awaitedAssets read it. Decoding is all
 * or nothing, so one refused field refuses the row, and awaitedAssets can then tell whether an
 * asset that may still arrive is among the reasons.
 */
#include "KelvoPlatform/FolderCloud/CloudRecordCoding.hpp"

#include <algorithm>

#include "KelvoCore/Support/Base64.hpp"

namespace kelvo {
namespace {

json::Value encodeBytes(const std::string& bytes) {
    // Empty bytes bypass Base64 here and in decodeBytes, so the round trip does not depend on how
    // the coder treats empty input.
    return {{"$data", bytes.empty() ? std::string() : base64Encode(bytes)}};
}

std::optional<std::string> decodeBytes(const json::Value& value) {
    if (!value.is_object() || value.size() != 1 || !value.contains("$data") || !value["$data"].is_string()) {
        return std::nullopt;
    }
    const std::string text = value["$data"].get<std::string>();
    if (text.empty()) return std::string();
    return base64Decode(text);
}

std::optional<StoreValue> decodeValue(const AttributeDescription& attribute, const json::Value& value,
                                      const CloudAssetStore& assets) {
    // A null is a decoded value, unlike the empty optional that means refusal. Whether the
    // attribute may be null is left to entity.accepts in decode.
    if (value.is_null()) return StoreValue();
    if (attribute.isExternal) {
        if (!value.is_object() || value.size() != 1 || !value.contains("$asset") || !value["$asset"].is_string()) {
            return std::nullopt;
        }
        // get checks the form of the hash and the bytes themselves, so a malformed name and an
        // asset not yet whole are refused alike.
        auto bytes = assets.get(value["$asset"].get<std::string>());
        if (!bytes) return std::nullopt;
        return StoreValue(Blob{std::move(*bytes)});
    }
    switch (attribute.type) {
    case AttributeType::uuid:
    case AttributeType::text:
        if (value.is_string()) return StoreValue(value.get<std::string>());
        break;
    case AttributeType::date:
    case AttributeType::floatingPoint:
        if (value.is_number()) return StoreValue(value.get<double>());
        break;
    case AttributeType::integer:
        // Stricter than the case above: a JSON 3 is taken for a floating-point attribute as 3.0,
        // but a JSON 3.0 is refused for an integer one.
        if (value.is_number_integer()) return StoreValue(value.get<std::int64_t>());
        break;
    case AttributeType::boolean:
        // Rows hold Booleans as the integers 1 and 0; encode uses the attribute's type to turn
        // them back into JSON Booleans.
        if (value.is_boolean()) return StoreValue(std::int64_t(value.get<bool>() ? 1 : 0));
        break;
    case AttributeType::bytes:
        if (auto bytes = decodeBytes(value)) return StoreValue(Blob{std::move(*bytes)});
        break;
    }
    return std::nullopt;
}

}  // namespace

json::Value CloudRecordCoding::encode(const ModelObject& object, const CloudAssetStore& assets,
                                      std::error_code& error) {
    json::Value fields = json::Value::object();
    const auto& attributes = object.entity().attributes();
    for (std::size_t index = 0; index < attributes.size(); ++index) {
        const AttributeDescription& attribute = attributes[index];
        const StoreValue& value = object.storedValue(index);
        json::Value& field = fields[attribute.name];
        if (std::holds_alternative<std::monostate>(value)) {
            field = nullptr;
        } else if (const auto* blob = std::get_if<Blob>(&value)) {
            if (attribute.isExternal) {
                // Only put touches error, so for a row without external bytes it keeps whatever
                // the caller passed in.
                field = {{"$asset", assets.put(blob->bytes, error)}};
                if (error) return field;
            } else {
                field = encodeBytes(blob->bytes);
            }
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            // Any integer but 0 becomes true, so a stored 2 would come back from decode as 1.
            field = attribute.type == AttributeType::boolean ? json::Value(*integer != 0) : json::Value(*integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            field = *real;
        } else {
            field = std::get<std::string>(value);
        }
    }
    return fields;
}

std::optional<std::vector<StoreValue>> CloudRecordCoding::decode(const EntityDescription& entity,
                                                                 const json::Value& fields,
                                                                 const CloudAssetStore& assets) {
    std::vector<StoreValue> values;
    for (std::size_t index = 0; index < entity.attributes().size(); ++index) {
        const AttributeDescription& attribute = entity.attributes()[index];
        const auto field = fields.find(attribute.name);
        // encode writes an explicit null for an empty value, so a missing field refuses the row
        // even where null would be accepted. Fields the entity does not know are ignored.
        if (field == fields.end()) return std::nullopt;
        auto value = decodeValue(attribute, *field, assets);
        if (!value || !entity.accepts(index, *value)) return std::nullopt;
        // Values are added in attribute order, so a value's position is its attribute's index.
        values.push_back(std::move(*value));
    }
    return values;
}

std::vector<std::string> CloudRecordCoding::awaitedAssets(const EntityDescription& entity, const json::Value& fields,
                                                          const CloudAssetStore& assets) {
    std::vector<std::string> awaited;
    if (!fields.is_object()) return awaited;
    for (const AttributeDescription& attribute : entity.attributes()) {
        if (!attribute.isExternal) continue;
        const auto field = fields.find(attribute.name);
        if (field == fields.end() || !field->is_object() || !field->contains("$asset") || !(*field)["$asset"].is_string()) {
            continue;
        }
        const std::string hash = (*field)["$asset"].get<std::string>();
        // Assets that are already whole here, or whose hash is malformed, are left out, so an
        // empty result means that there is no asset to wait for.
        if (assets.isAwaited(hash) && std::find(awaited.begin(), awaited.end(), hash) == awaited.end()) awaited.push_back(hash);
    }
    return awaited;
}

}  // namespace kelvo
