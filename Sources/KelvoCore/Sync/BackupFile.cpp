#include "KelvoCore/Sync/BackupFile.hpp"

#include "KelvoCore/Support/InternetDateTime.hpp"

namespace kelvo {

json::Value BackupFile::toJson() const {
    json::Value object = json::Value::object();
    object["version"] = version;
    object["exportedAt"] = json::internetDateTimeValue(exportedAt);
    json::Value records = json::Value::array();
    for (const BackupEvent& record : events) records.push_back(record.toJson());
    object["events"] = std::move(records);
    if (settings) {
        json::Value pairs = json::Value::object();
        for (const auto& [key, value] : *settings) pairs[key] = value;
        object["settings"] = std::move(pairs);
    }
    return object;
}

std::string BackupFile::prettyText() const {
    json::PrettyWriter writer;
    try {
        writer.beginObject();
        writer.key("events");
        writer.beginArray();
        for (const BackupEvent& record : events) record.write(writer);
        writer.endArray();
        writer.key("exportedAt");
        writer.value(json::internetDateTimeValue(exportedAt));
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
        writer.value(version);
        writer.endObject();
    } catch (const std::exception&) {
        // The value is built first and written after, so a failure there comes first: let it.
        static_cast<void>(toJson());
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
