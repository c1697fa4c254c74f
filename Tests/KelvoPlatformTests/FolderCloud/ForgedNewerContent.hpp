#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo::testing {

// Content for a sync service's conflict copies and temporary files that would do harm if a computer
// took it for a computer's file: every log line a later deletion of its record with a seq far ahead,
// every other number (times, read positions) far ahead, every key-value "forged". Bytes that are no
// JSON (images) stay as they are.
inline json::Value forgedNewer(json::Value value, const std::string& key = "") {
    constexpr std::int64_t ahead = 1'000'000;
    if (value.is_number_integer()) return value.get<std::int64_t>() + ahead;
    if (value.is_number()) return value.get<double>() + ahead;
    if (value.is_string() && key == "value") return "forged";
    if (value.is_array()) {
        for (auto& item : value) item = forgedNewer(item);
    } else if (value.is_object()) {
        for (auto item = value.begin(); item != value.end(); ++item) item.value() = forgedNewer(item.value(), item.key());
        if (value.contains("op")) {
            value["op"] = "delete";
            value.erase("fields");
        }
    }
    return value;
}

inline std::string forgeNewer(const std::filesystem::path& relative, const std::string& bytes) {
    try {
        if (relative.extension() != ".log") return json::writeCompact(forgedNewer(json::parse(bytes)));
        std::istringstream lines(bytes);
        std::string forged;
        for (std::string line; std::getline(lines, line);) {
            try {
                forged += json::writeCompact(forgedNewer(json::parse(line))) + "\n";
            } catch (const std::exception&) {
                forged += line + "\n";
            }
        }
        return forged;
    } catch (const std::exception&) {
        return bytes;
    }
}

}  // namespace kelvo::testing
