#include "KelvoCore/Sync/BackupCodec.hpp"

#include <optional>
#include <utility>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Sync/BackupFileReader.hpp"

namespace kelvo {

std::string BackupCodec::encode(const BackupFile& file) {
    std::string bytes = file.prettyText();
    if (bytes.size() > maxBytes) throw EventValidationError("备份文件超过 32 MB，请分批导出");
    return bytes;
}

BackupFile BackupCodec::decode(std::string_view bytes, const TimeZone& systemTimeZone) {
    if (bytes.size() > maxBytes) throw EventValidationError("备份文件超过 32 MB");
    // A real backup builds to well under its own size; four times it is only reached by padding.
    constexpr std::size_t maximumBuiltBytes = 4 * maxBytes;
    // Read straight from the parser; a document it does not read is built first, so that its
    // fault is reported as the reader of values finds it.
    std::optional<BackupFile> read = BackupFileReader::read(bytes, maximumBuiltBytes, maxEvents);
    BackupFile file = read ? std::move(*read)
                           : BackupFile::fromJson(json::parse(bytes, BackupFile::jsonShape(), maximumBuiltBytes));
    if (file.version != 1 && file.version != 2) {
        throw EventValidationError("暂不支持备份版本 " + std::to_string(file.version));
    }
    if (file.events.size() > maxEvents) throw EventValidationError("单份备份最多包含 10,000 个日子");
    for (const BackupEvent& record : file.events) record.validate(systemTimeZone);
    return file;
}

std::vector<BackupEvent> BackupCodec::newEvents(const BackupFile& file, const std::unordered_set<UUID>& existingIDs) {
    std::unordered_set<UUID> seen = existingIDs;
    std::vector<BackupEvent> records;
    for (const BackupEvent& record : file.events) {
        if (seen.insert(record.id).second) records.push_back(record);
    }
    return records;
}

}  // namespace kelvo
