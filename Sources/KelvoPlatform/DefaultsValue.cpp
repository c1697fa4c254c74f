/*
 * Turns defaults values into JSON and back without losing their kind. Kinds JSON has are written
 * directly; bytes, maps and non-finite doubles go into an object with a single tag, which
 * decodeTagged resolves on the way in. Both directions recurse through arrays and maps, and
 * decoding carries a path along so that an error says where in the tree it arose.
 */
#include "KelvoPlatform/DefaultsValue.hpp"

#include <cmath>
#include <limits>

#include "KelvoCore/Support/Base64.hpp"

namespace kelvo {
namespace {

constexpr std::string_view dataTag = "$data";
constexpr std::string_view mapTag = "$map";
constexpr std::string_view doubleTag = "$double";

// Marked noreturn because decoding branches end with this call instead of a return.
[[noreturn]] void corrupt(const std::string& path, const std::string& description) {
    throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, path, description);
}

// An empty path is the root: "theme" stays "theme", while "a.$map" and "b" give "a.$map.b".
std::string memberPath(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

json::Value specialDouble(double value) {
    // NaN is tested first: every comparison with it is false, so it would otherwise come out as
    // "-inf".
    const char* name = std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    return json::Value::object({{std::string(doubleTag), name}});
}

DefaultsValue decodeTagged(const json::Value& object, const std::string& path) {
    if (object.size() != 1) corrupt(path, "an object must hold exactly one tag");
    const auto member = object.begin();
    const std::string& tag = member.key();
    const json::Value& content = member.value();
    const std::string contentPath = memberPath(path, tag);
    if (tag == dataTag) {
        const std::string text = json::readString(content, contentPath);
        // Empty text means zero bytes and does not go through the decoder.
        if (text.empty()) return DefaultsValue::Bytes{};
        const auto decoded = base64Decode(text);
        if (!decoded) corrupt(contentPath, "not Base64");
        return DefaultsValue::Bytes{std::vector<std::uint8_t>(decoded->begin(), decoded->end())};
    }
    if (tag == mapTag) {
        if (!content.is_object()) corrupt(contentPath, "a map must be an object");
        DefaultsValue::Map map;
        for (const auto& [key, member] : content.items()) {
            // Members are full values themselves, so a map inside a map must carry its own tag.
            map.emplace(key, DefaultsValue::fromJson(member, memberPath(contentPath, key)));
        }
        return map;
    }
    if (tag == doubleTag) {
        const std::string name = json::readString(content, contentPath);
        if (name == "nan") return std::numeric_limits<double>::quiet_NaN();
        if (name == "inf") return std::numeric_limits<double>::infinity();
        if (name == "-inf") return -std::numeric_limits<double>::infinity();
        corrupt(contentPath, "unknown special double");
    }
    // A bare {"a": 1} ends here; as a map it has to be {"$map": {"a": 1}}.
    corrupt(path, "unknown tag " + tag);
}

}  // namespace

json::Value DefaultsValue::toJson() const {
    return std::visit(
        [](const auto& value) -> json::Value {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, double>) {
                // JSON has no number for NaN or the infinities.
                if (!std::isfinite(value)) return specialDouble(value);
                return json::Value(value);
            } else if constexpr (std::is_same_v<T, Bytes>) {
                const std::string_view bytes(reinterpret_cast<const char*>(value.bytes.data()), value.bytes.size());
                return json::Value::object({{std::string(dataTag), base64Encode(bytes)}});
            } else if constexpr (std::is_same_v<T, Array>) {
                json::Value array = json::Value::array();
                for (const auto& element : value) array.push_back(element.toJson());
                return array;
            } else if constexpr (std::is_same_v<T, Map>) {
                json::Value members = json::Value::object();
                for (const auto& [key, member] : value) members[key] = member.toJson();
                // The wrapper is written even for an empty map. It also keeps a user's key apart
                // from a tag: a map with the key "$data" becomes {"$map": {"$data": ...}}, and its
                // keys are not read as tags.
                return json::Value::object({{std::string(mapTag), std::move(members)}});
            } else {
                return json::Value(value);
            }
        },
        storage_);
}

DefaultsValue DefaultsValue::fromJson(const json::Value& value, const std::string& path) {
    switch (value.type()) {
        case json::Value::value_t::boolean: return value.get<bool>();
        case json::Value::value_t::number_integer: return value.get<std::int64_t>();
        case json::Value::value_t::number_unsigned: {
            const auto number = value.get<std::uint64_t>();
            // Storage is signed: 9223372036854775807 passes, while 9223372036854775808 is refused
            // instead of turning negative.
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                corrupt(path, "integer out of range");
            }
            return static_cast<std::int64_t>(number);
        }
        case json::Value::value_t::number_float: return value.get<double>();
        case json::Value::value_t::string: return value.get<std::string>();
        case json::Value::value_t::array: {
            Array array;
            array.reserve(value.size());
            for (std::size_t index = 0; index < value.size(); ++index) {
                // The third element of "list" gets the path "list[2]", and a map in it continues
                // as "list[2].$map".
                array.push_back(fromJson(value[index], path + "[" + std::to_string(index) + "]"));
            }
            return array;
        }
        case json::Value::value_t::object: return decodeTagged(value, path);
        // Null ends here, since no kind of defaults value stands for it.
        default: corrupt(path, std::string("unexpected ") + value.type_name());
    }
}

}  // namespace kelvo
