#include "KelvoCore/Support/Json.hpp"

#include <cmath>

namespace kelvo::json {
namespace {

// The parser itself does not recurse, but everything that walks the result does; refuse deep
// documents before building them.
bool nestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maximumNestingDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::string describe(const Value& value) {
    return std::string(value.type_name());
}

[[noreturn]] void mismatch(const std::string& path, const char* expected, const Value& value) {
    throw DecodingError(DecodingError::Kind::typeMismatch, path,
                        std::string("expected ") + expected + ", found " + describe(value));
}

void requireNotNull(const Value& value, const std::string& path) {
    if (value.is_null()) throw DecodingError(DecodingError::Kind::valueNotFound, path, "value is null");
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::string path, const std::string& description)
    : std::runtime_error((path.empty() ? std::string("<root>") : path) + ": " + description),
      kind_(kind),
      path_(std::move(path)),
      description_(description) {}

std::string writeCompact(const Value& value, bool escapeSlashes) {
    std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    if (!escapeSlashes) return text;
    // A "/" can only stand inside a string in JSON text, so every one of them is escaped.
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '/') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

Value parse(std::string_view text) {
    if (!nestingWithinLimit(text)) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "", "nesting deeper than 512 levels");
    }
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, "", error.what());
    }
}

std::string readString(const Value& value, const std::string& path) {
    requireNotNull(value, path);
    if (!value.is_string()) mismatch(path, "a string", value);
    return value.get<std::string>();
}

bool readBool(const Value& value, const std::string& path) {
    requireNotNull(value, path);
    if (!value.is_boolean()) mismatch(path, "a Boolean", value);
    return value.get<bool>();
}

double readNumber(const Value& value, const std::string& path) {
    requireNotNull(value, path);
    if (!value.is_number()) mismatch(path, "a number", value);
    return value.get<double>();
}

std::int64_t readInt64(const Value& value, const std::string& path, std::int64_t minimum, std::int64_t maximum) {
    requireNotNull(value, path);
    auto outOfRange = [&] {
        throw DecodingError(DecodingError::Kind::dataCorrupted, path, "number " + value.dump() + " does not fit");
    };
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(maximum)) outOfRange();
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < minimum || number > maximum) outOfRange();
        return number;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) != number) outOfRange();
        if (number < static_cast<double>(minimum) || number >= 9223372036854775808.0 ||
            number > static_cast<double>(maximum)) {
            outOfRange();
        }
        return static_cast<std::int64_t>(number);
    }
    mismatch(path, "an integer", value);
}

UUID readUUID(const Value& value, const std::string& path) {
    const std::string text = readString(value, path);
    if (auto uuid = UUID::parse(text)) return *uuid;
    throw DecodingError(DecodingError::Kind::dataCorrupted, path, "invalid UUID text \"" + text + "\"");
}

ObjectReader::ObjectReader(const Value& object, std::string path) : object_(object), path_(std::move(path)) {
    requireNotNull(object_, path_);
    if (!object_.is_object()) mismatch(path_, "an object", object_);
}

std::string ObjectReader::pathOf(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

bool ObjectReader::has(std::string_view key) const {
    const Value* member = optionalValue(key);
    return member != nullptr;
}

const Value* ObjectReader::optionalValue(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end() || found->is_null()) return nullptr;
    return &*found;
}

const Value& ObjectReader::value(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        throw DecodingError(DecodingError::Kind::keyNotFound, pathOf(key), "required key is missing");
    }
    requireNotNull(*found, pathOf(key));
    return *found;
}

const Value& ObjectReader::array(std::string_view key) const {
    const Value& member = value(key);
    if (!member.is_array()) mismatch(pathOf(key), "an array", member);
    return member;
}

std::optional<std::string> ObjectReader::optionalString(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    return readString(*member, pathOf(key));
}

std::optional<bool> ObjectReader::optionalBoolean(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    return readBool(*member, pathOf(key));
}

std::optional<double> ObjectReader::optionalNumber(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    return readNumber(*member, pathOf(key));
}

std::optional<UUID> ObjectReader::optionalUUID(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    return readUUID(*member, pathOf(key));
}

}  // namespace kelvo::json
