#include "Kelvo/Services/Backup/BackupReadError.hpp"

#include <optional>
#include <regex>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {
namespace {

constexpr std::string_view whitespace = " \t\r\n";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutLeadingSpace(std::string_view bytes) {
    if (bytes.starts_with(byteOrderMark)) bytes.remove_prefix(byteOrderMark.size());
    const std::size_t start = bytes.find_first_not_of(whitespace);
    return start == std::string_view::npos ? std::string_view() : bytes.substr(start);
}

std::string damagedAt(const std::string& place) { return "备份文件已损坏（" + place + "），无法导入。"; }

// Where the reader stopped, in words: a line and column of the text, or the day it was reading.
std::optional<std::string> placeOf(const json::DecodingError& error) {
    std::smatch found;
    static const std::regex textPosition("parse error at line ([0-9]+), column ([0-9]+)");
    if (std::regex_search(error.description(), found, textPosition)) {
        return "第 " + found[1].str() + " 行第 " + found[2].str() + " 列";
    }
    static const std::regex day("^events\\[([0-9]+)\\]");
    if (std::regex_search(error.path(), found, day)) return "第 " + std::to_string(std::stoull(found[1].str()) + 1) + " 个日子";
    return std::nullopt;
}

// A backup is a JSON object holding a version and a list of days: a file that is no object, or
// lacks either member, was never one.
bool isNoBackup(const json::DecodingError& error, std::string_view text) {
    if (!text.starts_with('{')) return true;
    using Kind = json::DecodingError::Kind;
    if (error.path().empty()) return error.kind() == Kind::typeMismatch;
    const bool rootMember = error.path() == "version" || error.path() == "events";
    return rootMember && (error.kind() == Kind::keyNotFound || error.kind() == Kind::typeMismatch ||
                          error.kind() == Kind::valueNotFound);
}

}  // namespace

BackupReadError BackupReadError::reading(const json::DecodingError& error, std::string_view bytes) {
    const std::string_view text = withoutLeadingSpace(bytes);
    if (text.empty()) return BackupReadError("备份文件是空的，里面没有可导入的日子。", error.what());
    if (isNoBackup(error, text)) return BackupReadError("这个文件不是 Kelvo 的备份，无法导入。", error.what());
    if (const auto place = placeOf(error)) return BackupReadError(damagedAt(*place), error.what());
    return BackupReadError("备份文件已损坏，无法导入。", error.what());
}

}  // namespace kelvo
