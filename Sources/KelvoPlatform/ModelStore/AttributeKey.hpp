/*
 * Ties each attribute to a C++ type at compile time and converts values of that type to and from
 * the StoreValue variant. The primary AttributeCoding template is only declared, so using a type
 * without a specialization fails to compile. Decoding checks which alternative the variant holds
 * and throws through throwUnreadableValue when it does not fit, while the optional specialization
 * handles null itself and leaves the rest to the coding of its inner type.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/ModelStoreError.hpp"
#include "KelvoPlatform/ModelStore/StoreValue.hpp"

namespace kelvo {

// A typed handle on one attribute of one entity: its position in the declaration order and its name.
// Value is UUID, std::string (text), Date, std::int64_t, bool, double or Blob, or an optional of one.
template <typename Value>
struct AttributeKey {
    std::size_t index;
    std::string_view name;
};

// Converts typed values to and from their stored form.
template <typename Value>
struct AttributeCoding;

// Being noreturn lets a decoder end with this call and no return statement after it.
[[noreturn]] void throwUnreadableValue(std::string_view expected);

template <>
struct AttributeCoding<UUID> {
    static StoreValue encode(const UUID& value) { return value.uuidString(); }
    static UUID decode(const StoreValue& stored) {
        const auto* text = std::get_if<std::string>(&stored);
        // Text that does not parse leaves uuid empty just as a value of another type does, so both
        // are refused below.
        const auto uuid = text ? UUID::parse(*text) : std::nullopt;
        if (!uuid) throwUnreadableValue("UUID");
        return *uuid;
    }
};

template <>
struct AttributeCoding<std::string> {
    static StoreValue encode(const std::string& value) { return value; }
    static std::string decode(const StoreValue& stored) {
        const auto* text = std::get_if<std::string>(&stored);
        if (!text) throwUnreadableValue("text");
        return *text;
    }
};

template <>
struct AttributeCoding<Date> {
    static StoreValue encode(const Date& value) { return value.timeIntervalSinceReferenceDate(); }
    static Date decode(const StoreValue& stored) {
        if (const auto* real = std::get_if<double>(&stored)) return Date(*real);
        // A whole number is accepted too: a stored integer 5 gives the same date as 5.0.
        if (const auto* integer = std::get_if<std::int64_t>(&stored)) return Date(static_cast<double>(*integer));
        throwUnreadableValue("date");
    }
};

template <>
struct AttributeCoding<std::int64_t> {
    static StoreValue encode(const std::int64_t& value) { return value; }
    static std::int64_t decode(const StoreValue& stored) {
        const auto* integer = std::get_if<std::int64_t>(&stored);
        if (!integer) throwUnreadableValue("integer");
        return *integer;
    }
};

template <>
struct AttributeCoding<bool> {
    static StoreValue encode(const bool& value) { return std::int64_t{value ? 1 : 0}; }
    static bool decode(const StoreValue& stored) {
        const auto* integer = std::get_if<std::int64_t>(&stored);
        if (!integer) throwUnreadableValue("Boolean");
        // Any non-zero integer reads as true, so a stored 2 decodes to true and would be encoded
        // again as 1.
        return *integer != 0;
    }
};

template <>
struct AttributeCoding<double> {
    static StoreValue encode(const double& value) { return value; }
    static double decode(const StoreValue& stored) {
        if (const auto* real = std::get_if<double>(&stored)) return *real;
        // Integers of a magnitude beyond 2^53 may be rounded here, as a double holds 53
        // significant bits.
        if (const auto* integer = std::get_if<std::int64_t>(&stored)) return static_cast<double>(*integer);
        throwUnreadableValue("double");
    }
};

template <>
struct AttributeCoding<Blob> {
    static StoreValue encode(const Blob& value) { return value; }
    static Blob decode(const StoreValue& stored) {
        const auto* blob = std::get_if<Blob>(&stored);
        if (!blob) throwUnreadableValue("bytes");
        return *blob;
    }
};

template <typename Value>
struct AttributeCoding<std::optional<Value>> {
    static StoreValue encode(const std::optional<Value>& value) {
        return value ? AttributeCoding<Value>::encode(*value) : StoreValue();
    }
    static std::optional<Value> decode(const StoreValue& stored) {
        // Null has to be caught before the inner decode, which would throw on it. A value of the
        // wrong type still throws instead of turning into nullopt.
        if (std::holds_alternative<std::monostate>(stored)) return std::nullopt;
        return AttributeCoding<Value>::decode(stored);
    }
};

}  // namespace kelvo
