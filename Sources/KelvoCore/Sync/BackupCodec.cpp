#include "KelvoCore/Sync/BackupCodec.hpp"

#include "KelvoCore/Model/EventValidationError.hpp"

namespace kelvo {

std::string BackupCodec::encode(const BackupFile& file) {
    std::string bytes = file.prettyText();
    if (bytes.size() > maxBytes) throw EventValidationError("备份文件超过 32 MB，请分批导出");
    return bytes;
}

BackupFile BackupCodec::decode(std::string_view bytes, const TimeZone& systemTimeZone) {
    if (bytes.size() > maxBytes) throw EventValidationError("备份文件超过 32 MB");
    // A real backup builds to well under its own size; four times it is only reached by padding.
    BackupFile file = BackupFile::fromJson(json::parse(bytes, BackupFile::jsonShape(), 4 * maxBytes));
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
