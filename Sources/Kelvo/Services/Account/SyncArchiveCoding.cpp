/*
 * Converts the archive's rows to and from JSON, one pair of functions for each kind of row, built
 * on shared helpers for dates and bytes. Both sides must agree on key names and encodings, so a
 * change to a writing function needs the same change in its reading one. Reading functions take
 * the row's path, such as "events[3]", to place an error in the document.
 */
#include "Kelvo/Services/Account/SyncArchiveCoding.hpp"

#include <cmath>

#include "KelvoCore/Support/Base64.hpp"

namespace kelvo {
namespace {

// 2^53: below this magnitude a double holds every whole number exactly.
constexpr double largestExactInteger = 9007199254740992.0;

// An absent value gives nullopt, while an empty text gives present but empty bytes, so the two
// stay distinct.
std::optional<std::string> optionalBytes(const json::ObjectReader& reader, std::string_view key) {
    const json::Value* value = reader.optionalValue(key);
    if (!value) return std::nullopt;
    return SyncArchiveCoding::readBytes(*value, reader.member(key));
}

}  // namespace

// 12.0 is written as 12 and 12.5 stays 12.5. NaN, infinities and magnitudes from 2^53 up also stay
// doubles, which keeps the integer cast within range.
json::Value SyncArchiveCoding::date(Date date) {
    const double seconds = date.timeIntervalSinceReferenceDate();
    if (std::isfinite(seconds) && std::trunc(seconds) == seconds && std::fabs(seconds) < largestExactInteger) {
        return static_cast<std::int64_t>(seconds);
    }
    return seconds;
}

json::Value SyncArchiveCoding::bytes(const std::string& bytes) { return base64Encode(bytes); }

std::string SyncArchiveCoding::readBytes(const json::Value& value, const json::Path& path) {
    const std::string text = json::readString(value, path);
    if (text.empty()) return {};
    auto decoded = base64Decode(text);
    if (!decoded) throw json::DecodingError(json::DecodingError::Kind::dataCorrupted, path.text(), "invalid Base64");
    return std::move(*decoded);
}

json::Value SyncArchiveCoding::eventRow(const SyncArchive::EventRow& row) {
    json::Value payload = row.payload.toJson();
    // The payload's own JSON is patched in place so that these members get the same number form as
    // the other dates of the archive. Members the payload left out are passed over.
    for (const char* key : {"targetDate", "startDate", "createdAt", "deletedAt"}) {
        if (const auto member = payload.find(key); member != payload.end()) *member = date(Date(member->get<double>()));
    }
    json::Value object = {{"payload", std::move(payload)}};
    if (row.image) object["image"] = bytes(*row.image);
    return object;
}

// raw goes through Base64 because it may hold any bytes, while a JSON string must be valid UTF-8;
// resolved is written as plain text.
json::Value SyncArchiveCoding::revisionRow(const SyncArchive::RevisionRow& row) {
    json::Value object = {
        {"id", row.id.uuidString()}, {"eventID", row.eventID.uuidString()}, {"device", row.device},
        {"date", date(row.date)},    {"raw", bytes(row.raw)},                {"resolved", row.resolved},
    };
    if (row.parent) object["parent"] = row.parent->uuidString();
    return object;
}

json::Value SyncArchiveCoding::attachmentRow(const SyncArchive::AttachmentRow& row) {
    return {{"hash", row.hash}, {"content", bytes(row.content)}};
}

SyncArchive::EventRow SyncArchiveCoding::readEventRow(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    return {EventSyncPayload::fromJson(reader.value("payload"), reader.pathOf("payload")), optionalBytes(reader, "image")};
}

SyncArchive::RevisionRow SyncArchiveCoding::readRevisionRow(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    // The order follows the fields of RevisionRow. raw and resolved are both strings, so swapping
    // them would still compile. Braces evaluate from left to right, so the first bad member in
    // this order is the one reported.
    return {reader.uuid("id"),       reader.uuid("eventID"),
            reader.optionalUUID("parent"), reader.string("device"),
            Date(reader.number("date")), readBytes(reader.value("raw"), reader.member("raw")),
            reader.string("resolved")};
}

SyncArchive::AttachmentRow SyncArchiveCoding::readAttachmentRow(const json::Value& value, const std::string& path) {
    const json::ObjectReader reader(value, path);
    return {reader.string("hash"), readBytes(reader.value("content"), reader.member("content"))};
}

}  // namespace kelvo
