#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

// The one idiom for closed enumerations stored as raw strings. Each such type is a small class
// that derives from StringEnumeration<Self>, declares its cases as a nested `enum class Case`
// brought into the class with `using enum Case`, and lists the raw string of every case, in case
// order, in `rawValues`:
//
//     class DisplayUnit : public StringEnumeration<DisplayUnit> {
//     public:
//         enum class Case { day, week, month, year };
//         using enum Case;
//         static constexpr std::array<std::string_view, 4> rawValues{"day", "week", "month", "year"};
//         constexpr DisplayUnit(Case value) : StringEnumeration(value) {}
//         constexpr operator Case() const { return caseValue(); }
//     };
//
// Cases read `DisplayUnit::week`; a value converts to its case implicitly, so `switch` and `==`
// work on it directly, and members read `unit.displayName()`. Equality is by case; the hash is
// that of the raw string.
template <typename Self>
class StringEnumeration {
public:
    // Position in `allCases()`.
    constexpr int index() const { return index_; }
    constexpr std::string_view rawValue() const { return Self::rawValues[static_cast<std::size_t>(index_)]; }

    static constexpr auto allCases() {
        return []<std::size_t... indices>(std::index_sequence<indices...>) {
            return std::array<Self, sizeof...(indices)>{Self(static_cast<typename Self::Case>(indices))...};
        }(std::make_index_sequence<Self::rawValues.size()>());
    }

    // Exactly a case name: case-sensitive, nothing trimmed.
    static constexpr std::optional<Self> fromRawValue(std::string_view raw) {
        for (std::size_t index = 0; index < Self::rawValues.size(); ++index) {
            if (Self::rawValues[index] == raw) return Self(static_cast<typename Self::Case>(index));
        }
        return std::nullopt;
    }

    // A JSON string holding the raw value; a string that names no case is corrupted data. Every
    // JSON-coded type of the core spells its coding `toJson()` / `fromJson(value, path)`.
    json::Value toJson() const { return std::string(rawValue()); }
    static Self fromJson(const json::Value& value, const std::string& path = "") {
        const std::string raw = json::readString(value, path);
        if (auto parsed = fromRawValue(raw)) return *parsed;
        throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, path,
                                  "\"" + raw + "\" is not one of the stored values");
    }

protected:
    template <typename Case>
    constexpr explicit StringEnumeration(Case value) : index_(static_cast<int>(value)) {}

    constexpr auto caseValue() const { return static_cast<typename Self::Case>(index_); }

private:
    int index_;
};

template <typename T>
concept StringEnumerationType = std::derived_from<T, StringEnumeration<T>>;

}  // namespace kelvo

template <kelvo::StringEnumerationType T>
struct std::hash<T> {
    std::size_t operator()(const T& value) const noexcept { return std::hash<std::string_view>{}(value.rawValue()); }
};
