#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// One value of the user defaults. The kinds stay apart: the Boolean false is not the integer 0
// nor the text "false", and bytes are not text.
class DefaultsValue {
public:
    struct Bytes {
        std::vector<std::uint8_t> bytes;
        bool operator==(const Bytes&) const = default;
    };
    using Array = std::vector<DefaultsValue>;
    using Map = std::map<std::string, DefaultsValue, std::less<>>;

    DefaultsValue(bool value) : storage_(value) {}
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    DefaultsValue(T value) : storage_(static_cast<std::int64_t>(value)) {}
    DefaultsValue(double value) : storage_(value) {}
    DefaultsValue(std::string value) : storage_(std::move(value)) {}
    DefaultsValue(std::string_view value) : storage_(std::string(value)) {}
    DefaultsValue(const char* value) : storage_(std::string(value)) {}
    DefaultsValue(Bytes value) : storage_(std::move(value)) {}
    DefaultsValue(Array value) : storage_(std::move(value)) {}
    DefaultsValue(Map value) : storage_(std::move(value)) {}

    // The value when it is of kind T (bool, std::int64_t, double, std::string, Bytes, Array or
    // Map), else null. Nothing is converted.
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&storage_);
    }

    bool operator==(const DefaultsValue&) const = default;

    // The file form: Booleans, integers, finite doubles (always written with a fraction or an
    // exponent), texts and arrays as JSON has them; everything JSON cannot say as a one-member
    // object: {"$data": Base64}, {"$map": {...}}, {"$double": "nan" | "inf" | "-inf"}.
    json::Value toJson() const;
    // Throws json::DecodingError for anything the file form does not produce (null, other objects).
    static DefaultsValue fromJson(const json::Value& value, const std::string& path = "");

private:
    std::variant<bool, std::int64_t, double, std::string, Bytes, Array, Map> storage_;
};

}  // namespace kelvo
