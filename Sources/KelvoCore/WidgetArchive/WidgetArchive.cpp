/*
 * Packs the days, the zones, the list order and two themes into one JSON object and reads them
 * back. Stored bytes enter through decode, which bounds the size, parses by jsonShape, lets
 * fromJson build the typed value and then checks the rules of the archive as a whole. fromJson
 * alone checks types and each nested part, not those rules. Days and themes read and write their
 * own objects, and each is given its path so that an error can say where it arose.
 */
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"

#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "KelvoCore/Support/FileError.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {

WidgetArchive::WidgetArchive(std::vector<WidgetEvent> events, Date generatedAt,
                             std::optional<std::string> configuredTimeZoneID, std::string systemTimeZoneID,
                             SortMode sortMode, ThemeTokens lightTheme, ThemeTokens darkTheme)
    : generatedAt(generatedAt),
      configuredTimeZoneID(std::move(configuredTimeZoneID)),
      systemTimeZoneID(std::move(systemTimeZoneID)),
      sortMode(sortMode),
      lightTheme(std::move(lightTheme)),
      darkTheme(std::move(darkTheme)),
      events(std::move(events)) {}

TimeZone WidgetArchive::timeZone(const TimeZone& systemTimeZone) const {
    // A configured id that names no zone falls through to the system zone just as an absent one
    // does. decode refuses such an id, but an archive made by the constructor or by fromJson can
    // still hold one.
    if (configuredTimeZoneID) {
        if (auto zone = TimeZone::named(*configuredTimeZoneID)) return *zone;
    }
    return systemTimeZone;
}

bool WidgetArchive::hasSameContent(const WidgetArchive& other) const {
    const WidgetArchive& a = *this;
    const WidgetArchive& b = other;
    // Two present ids compare as text; otherwise the answer is true only when both are absent.
    const bool sameZone = a.configuredTimeZoneID && b.configuredTimeZoneID
                              ? unicode::canonicallyEqual(*a.configuredTimeZoneID, *b.configuredTimeZoneID)
                              : a.configuredTimeZoneID.has_value() == b.configuredTimeZoneID.has_value();
    return a.version == b.version && sameZone && unicode::canonicallyEqual(a.systemTimeZoneID, b.systemTimeZoneID) &&
           a.sortMode == b.sortMode && a.lightTheme == b.lightTheme && a.darkTheme == b.darkTheme &&
           a.events == b.events;
}

WidgetArchive WidgetArchive::decode(std::string_view bytes) {
    // Checked first, so that oversized input costs no parsing.
    if (bytes.size() > sizeLimit) throw FileError(FileError::Kind::tooLarge);
    // 20,000 days of small members build to about four times their compact text; eight leaves room.
    WidgetArchive archive = fromJson(json::parse(bytes, jsonShape(), 8 * sizeLimit));

    const auto corrupt = [] { return FileError(FileError::Kind::corrupt); };
    // The version is tested only after the whole object has been read. An archive of another
    // version whose members do not fit this form therefore fails earlier, with a decoding error
    // instead of this one.
    if (archive.version != currentVersion || archive.events.size() > eventLimit) throw corrupt();
    std::unordered_set<UUID> ids;
    ids.reserve(archive.events.size());
    for (const WidgetEvent& event : archive.events) {
        // insert reports false in second when the id is already in the set, so the second day with
        // one id rejects the archive.
        if (!ids.insert(event.id).second) throw corrupt();
    }
    if (archive.configuredTimeZoneID && !TimeZone::named(*archive.configuredTimeZoneID)) throw corrupt();
    return archive;
}

json::Value WidgetArchive::toJson() const {
    json::Value records = json::Value::array();
    for (const WidgetEvent& event : events) records.push_back(event.toJson());
    json::Value object = json::Value::object();
    object["version"] = version;
    if (!generatedAt.isFinite()) throw json::EncodingError("the widget archive's time is not a number JSON can hold");
    object["generatedAt"] = generatedAt.timeIntervalSinceReferenceDate();
    // An absent zone leaves the member out instead of writing null.
    if (configuredTimeZoneID) object["configuredTimeZoneID"] = *configuredTimeZoneID;
    object["systemTimeZoneID"] = systemTimeZoneID;
    object["sortMode"] = sortMode.toJson();
    object["lightTheme"] = lightTheme.toJson();
    object["darkTheme"] = darkTheme.toJson();
    object["events"] = std::move(records);
    return object;
}

WidgetArchive WidgetArchive::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    const auto version = reader.integer<std::int64_t>("version");
    const Date generatedAt(reader.number("generatedAt"));
    auto configuredTimeZoneID = reader.optionalString("configuredTimeZoneID");
    auto systemTimeZoneID = reader.string("systemTimeZoneID");
    const SortMode sortMode = SortMode::fromJson(reader.value("sortMode"), reader.pathOf("sortMode"));
    ThemeTokens lightTheme = ThemeTokens::fromJson(reader.value("lightTheme"), reader.pathOf("lightTheme"));
    ThemeTokens darkTheme = ThemeTokens::fromJson(reader.value("darkTheme"), reader.pathOf("darkTheme"));

    const json::Value& records = reader.array("events");
    std::vector<WidgetEvent> events;
    events.reserve(records.size());
    const std::string eventsPath = reader.pathOf("events");
    for (std::size_t index = 0; index < records.size(); ++index) {
        // The index goes into the path, so an error in the fourth record points at a place ending
        // in "[3]".
        events.push_back(WidgetEvent::fromJson(records[index], eventsPath + "[" + std::to_string(index) + "]"));
    }

    WidgetArchive archive(std::move(events), generatedAt, std::move(configuredTimeZoneID), std::move(systemTimeZoneID),
                          sortMode, std::move(lightTheme), std::move(darkTheme));
    // The constructor leaves version at currentVersion. Without this line the version check in
    // decode would pass for any number in the input.
    archive.version = version;
    return archive;
}

const json::Shape& WidgetArchive::jsonShape() {
    static const json::Shape shape = json::Shape::object({
        {"version", json::Shape::scalar()},
        {"generatedAt", json::Shape::scalar()},
        {"configuredTimeZoneID", json::Shape::scalar()},
        {"systemTimeZoneID", json::Shape::scalar()},
        {"sortMode", json::Shape::scalar()},
        {"lightTheme", ThemeTokens::jsonShape()},
        {"darkTheme", ThemeTokens::jsonShape()},
        {"events", json::Shape::array(WidgetEvent::jsonShape())},
    });
    return shape;
}

bool operator==(const WidgetArchive& a, const WidgetArchive& b) {
    // Goes through hasSameContent, so a new member has to be compared only there.
    return a.generatedAt == b.generatedAt && a.hasSameContent(b);
}

}  // namespace kelvo
