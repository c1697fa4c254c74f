#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Sync/BackupEvent.hpp"

namespace kelvo {

// A backup document: a person's days and, optionally, the application's settings as opaque text
// pairs. Version 2 is written; 1 and 2 are read alike.
struct BackupFile {
    static constexpr std::int64_t currentVersion = 2;

    std::int64_t version = currentVersion;
    Date exportedAt;
    // In the order written.
    std::vector<BackupEvent> events;
    std::optional<std::map<std::string, std::string>> settings;

    // Throws json::EncodingError for a date that has no ISO 8601 text.
    json::Value toJson() const;
    // The text json::writePretty gives for `toJson`, written without building the value, and the
    // same error when it fails.
    std::string prettyText() const;
    static BackupFile fromJson(const json::Value& value, const std::string& path = "");
    // The members `fromJson` reads.
    static const json::Shape& jsonShape();
};

}  // namespace kelvo
