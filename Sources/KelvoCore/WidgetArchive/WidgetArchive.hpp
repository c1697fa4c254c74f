#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KelvoCore/Model/SortMode.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoCore/WidgetArchive/WidgetEvent.hpp"

namespace kelvo {

// Everything the application hands to the widgets: the days, the zones, the list order and the
// two themes. Stored as one compact JSON object in "days-v1.json".
struct WidgetArchive {
    static constexpr std::int64_t currentVersion = 1;
    static constexpr std::size_t sizeLimit = 12'000'000;
    static constexpr std::size_t eventLimit = 20'000;

    std::int64_t version = currentVersion;
    Date generatedAt;
    // The application's own zone setting; absent while it follows the system zone.
    std::optional<std::string> configuredTimeZoneID;
    // Carried and compared only; no reader takes its zone from it.
    std::string systemTimeZoneID;
    SortMode sortMode;
    ThemeTokens lightTheme;
    ThemeTokens darkTheme;
    std::vector<WidgetEvent> events;

    WidgetArchive(std::vector<WidgetEvent> events, Date generatedAt, std::optional<std::string> configuredTimeZoneID,
                  std::string systemTimeZoneID, SortMode sortMode, ThemeTokens lightTheme, ThemeTokens darkTheme);

    // The configured zone when it names one, else the reading process's own, `systemTimeZone`.
    TimeZone timeZone(const TimeZone& systemTimeZone) const;

    // Equality that ignores `generatedAt`: the publisher skips an archive with the same content.
    bool hasSameContent(const WidgetArchive& other) const;

    // The archive as the widgets accept it, or throws: FileError tooLarge above `sizeLimit` bytes
    // (before parsing); json::DecodingError for anything the JSON form refuses; FileError corrupt
    // for a version other than 1, more than `eventLimit` days, a repeated day id, or a configured
    // zone that names no zone. Members it does not read are never built, and an archive whose
    // read members would take more than eight times `sizeLimit` of memory fails as corrupt JSON.
    static WidgetArchive decode(std::string_view bytes);

    // Throws json::EncodingError for a number that JSON cannot hold.
    json::Value toJson() const;
    static WidgetArchive fromJson(const json::Value& value, const std::string& path = "");
    // The members `fromJson` reads.
    static const json::Shape& jsonShape();

    friend bool operator==(const WidgetArchive& a, const WidgetArchive& b);
};

}  // namespace kelvo
