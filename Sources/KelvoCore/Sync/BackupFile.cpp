/*
 * Converts a backup document to JSON and back. Text can be produced by two routes: toJson builds a
 * value tree, while prettyText streams into a writer and turns to toJson when something throws, so
 * that both report the same error. fromJson goes the other way and gives its readers the path of
 * what they read. The member names recur in toJson, prettyText, fromJson and jsonShape, and have
 * to change in all four together.
 */
#include "KelvoCore/Sync/BackupFile.hpp"

#include "KelvoCore/Support/InternetDateTime.hpp"

namespace kelvo {
namespace {

// Besides its texts, a record's keys, dates, numbers and indentation take about this much.
constexpr std::size_t recordLayoutBytes = 560;
// Backups are refused above 32 MiB once written, so nothing larger is worth reserving.
constexpr std::size_t largestReservation = 32 * 1024 * 1024;

std::size_t optionalSize(const std::optional<std::string>& text) {
    return text ? text->size() : 0;
}

// Room for the whole text at once, so that it is not copied as it grows.
std::size_t expectedTextBytes(const BackupFile& file) {
    // Two records with 100 bytes of text apiece give 256 + 2 * (560 + 100) = 1576. The figure is
    // an estimate and leaves the settings out.
    std::size_t bytes = 256;
    for (const BackupEvent& record : file.events) {
        bytes += recordLayoutBytes + record.name.size() + record.calendarKind.size() + record.recurrence.size() +
                 record.note.size() + record.displayUnit.size() + record.displayStyle.size() +
                 optionalSize(record.iconBase64) + optionalSize(record.presetIcon) +
                 optionalSize(record.dateTimeZoneID);
        if (bytes >= largestReservation) return largestReservation;
    }
    return bytes;
}

}  // namespace

json::Value BackupFile::toJson() const {
    json::Value object = json::Value::object();
    object["version"] = version;
    object["exportedAt"] = json::internetDateTimeValue(exportedAt);
    json::Value records = json::Value::array();
    for (const BackupEvent& record : events) records.push_back(record.toJson());
    object["events"] = std::move(records);
    // An empty settings map is still written, as an empty object, which keeps it apart from a
    // document without settings.
    if (settings) {
        json::Value pairs = json::Value::object();
        for (const auto& [key, value] : *settings) pairs[key] = value;
        object["settings"] = std::move(pairs);
    }
    return object;
}

std::string BackupFile::prettyText() const {
    json::PrettyWriter writer(false, expectedTextBytes(*this));
    try {
        writer.beginObject();
        // Keys go out in sorted order, "events" before "exportedAt" because v comes before x, to
        // match the text made from toJson. Reordering these blocks would make the two differ.
        writer.key("events");
        writer.beginArray();
        for (const BackupEvent& record : events) record.write(writer);
        writer.endArray();
        writer.key("exportedAt");
        const auto exportedText = json::internetDateTimeValueCharacters(exportedAt);
        writer.string({exportedText.data(), exportedText.size()});
        if (settings) {
            writer.key("settings");
            writer.beginObject();
            for (const auto& [key, value] : *settings) {
                writer.key(key);
                writer.string(value);
            }
            writer.endObject();
        }
        writer.key("version");
        writer.integer(version);
        writer.endObject();
    } catch (const std::exception&) {
        // The value is built first and written after, so a failure there comes first: let it.
        static_cast<void>(toJson());
        // Reached when toJson finds no fault. With both a bad exportedAt and a bad record, the
        // writer meets the record first, but toJson throws for exportedAt.
        throw;
    }
    return writer.take();
}

BackupFile BackupFile::fromJson(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    BackupFile file;
    file.version = reader.integer<std::int64_t>("version");
    file.exportedAt = json::readInternetDateTime(reader.value("exportedAt"), reader.pathOf("exportedAt"));
    const json::Value& records = reader.array("events");
    file.events.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        // Indexes in paths count from zero: the third record is located at the events path
        // followed by [2].
        file.events.push_back(
            BackupEvent::fromJson(records[index], reader.pathOf("events") + "[" + std::to_string(index) + "]"));
    }
    if (const json::Value* pairs = reader.optionalValue("settings")) {
        const json::ObjectReader settingsReader(*pairs, reader.pathOf("settings"));
        std::map<std::string, std::string> settings;
        for (auto member = pairs->begin(); member != pairs->end(); ++member) {
            settings[member.key()] = json::readString(member.value(), settingsReader.pathOf(member.key()));
        }
        file.settings = std::move(settings);
    }
    return file;
}

const json::Shape& BackupFile::jsonShape() {
    static const json::Shape shape = json::Shape::object({
        {"version", json::Shape::scalar()},
        {"exportedAt", json::Shape::scalar()},
        {"events", json::Shape::array(BackupEvent::jsonShape())},
        {"settings", json::Shape::map(json::Shape::scalar())},
    });
    return shape;
}

}  // namespace kelvo
