#include "KelvoCore/Support/Json.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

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

// The library's own number writer does not always find the shortest digits, so numbers are
// written from the shortest digits of std::to_chars in the library's layout: fixed notation, with
// ".0" on whole numbers, for values from 0.0001 up to 15 integer digits, else "d.ddde+XX".
void appendDouble(std::string& out, double value) {
    if (!std::isfinite(value)) throw EncodingError("a number that is not finite has no JSON form");
    if (std::signbit(value)) out.push_back('-');
    if (value == 0) {
        out += "0.0";
        return;
    }
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t exponentMark = scientific.find('e');
    std::string digits(1, scientific.front());
    if (exponentMark > 1) digits += scientific.substr(2, exponentMark - 2);
    const bool negativeExponent = scientific[exponentMark + 1] == '-';
    int exponent = 0;
    std::from_chars(scientific.data() + exponentMark + 2, scientific.data() + scientific.size(), exponent);
    if (negativeExponent) exponent = -exponent;

    constexpr int smallestFixedPoint = -3;
    constexpr int largestFixedPoint = 15;
    const int count = static_cast<int>(digits.size());
    const int point = exponent + 1;  // position of the decimal point after the first digit
    if (count <= point && point <= largestFixedPoint) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else if (0 < point && point <= largestFixedPoint) {
        out += digits.substr(0, static_cast<std::size_t>(point));
        out.push_back('.');
        out += digits.substr(static_cast<std::size_t>(point));
    } else if (smallestFixedPoint <= point && point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.push_back(digits.front());
        if (count > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('e');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out.push_back('0');
        out += std::to_string(magnitude);
    }
}

void appendString(std::string& out, const std::string& text, bool escapeSlashes) {
    std::string quoted;
    try {
        quoted = Value(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        throw EncodingError("text that is not UTF-8 has no JSON form");
    }
    if (!escapeSlashes) {
        out += quoted;
        return;
    }
    // Escape sequences never contain "/", so every one in the quoted text is a character of it.
    for (char c : quoted) {
        if (c == '/') out.push_back('\\');
        out.push_back(c);
    }
}

// `indent` below zero writes compact text; otherwise members and elements go on lines of their own,
// indented by two spaces per level, with ": " after each key.
void appendValue(std::string& out, const Value& value, bool escapeSlashes, int indent) {
    const bool pretty = indent >= 0;
    auto newline = [&](int level) {
        if (!pretty) return;
        out.push_back('\n');
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (value.type()) {
        case Value::value_t::object: {
            out.push_back('{');
            if (value.empty()) {
                out.push_back('}');
                return;
            }
            bool first = true;
            for (auto member = value.begin(); member != value.end(); ++member) {
                if (!first) out.push_back(',');
                first = false;
                newline(indent + 1);
                appendString(out, member.key(), escapeSlashes);
                out += pretty ? ": " : ":";
                appendValue(out, member.value(), escapeSlashes, pretty ? indent + 1 : indent);
            }
            newline(indent);
            out.push_back('}');
            return;
        }
        case Value::value_t::array: {
            out.push_back('[');
            if (value.empty()) {
                out.push_back(']');
                return;
            }
            bool first = true;
            for (const Value& element : value) {
                if (!first) out.push_back(',');
                first = false;
                newline(indent + 1);
                appendValue(out, element, escapeSlashes, pretty ? indent + 1 : indent);
            }
            newline(indent);
            out.push_back(']');
            return;
        }
        case Value::value_t::string:
            appendString(out, value.get_ref<const std::string&>(), escapeSlashes);
            return;
        case Value::value_t::number_float:
            appendDouble(out, value.get<double>());
            return;
        case Value::value_t::binary:
        case Value::value_t::discarded:
            throw EncodingError("binary and discarded values have no JSON form");
        default:  // null, Booleans and integers
            out += value.dump();
            return;
    }
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::string path, const std::string& description)
    : std::runtime_error((path.empty() ? std::string("<root>") : path) + ": " + description),
      kind_(kind),
      path_(std::move(path)),
      description_(description) {}

std::string writeCompact(const Value& value, bool escapeSlashes) {
    std::string text;
    appendValue(text, value, escapeSlashes, -1);
    return text;
}

std::string writePretty(const Value& value, bool escapeSlashes) {
    std::string text;
    appendValue(text, value, escapeSlashes, 0);
    return text;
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
