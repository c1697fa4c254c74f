/*
 * Converts between an entry and its one-line JSON text. Reading has two levels: parse() accepts
 * only an entry that is valid as a whole, while seqOf() needs just a JSON object with an integer
 * seq. A log reader can so tell a line to refuse for good from one that is not readable yet.
 */
#include "KelvoPlatform/FolderCloud/ChangeLogEntry.hpp"

#include <cmath>

#include "KelvoPlatform/FolderCloud/CloudNames.hpp"

namespace kelvo {
namespace {

// Malformed JSON and valid JSON that is no object, such as [1], both give none.
std::optional<json::Value> parseObject(std::string_view line) {
    try {
        json::Value value = json::parse(line);
        if (value.is_object()) return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

std::string ChangeLogEntry::line() const {
    json::Value value = {{"seq", seq},
                         {"time", time},
                         {"type", type},
                         {"record", record},
                         {"op", op == Operation::save ? "save" : "delete"}};
    // A delete line has no "fields" key at all.
    if (op == Operation::save) value["fields"] = fields;
    return json::writeCompact(value);
}

std::optional<ChangeLogEntry> ChangeLogEntry::parse(std::string_view line) {
    const auto value = parseObject(line);
    if (!value) return std::nullopt;
    // at() and get() throw on a missing key or a wrong type, and the catch below turns that into
    // none, so the explicit checks cover only what would not throw.
    try {
        ChangeLogEntry entry;
        const json::Value& seq = value->at("seq");
        const json::Value& time = value->at("time");
        // Checked before the conversion, so a seq of 1.5 is refused rather than cut to a whole
        // number.
        if (!seq.is_number_integer() || !time.is_number()) return std::nullopt;
        entry.seq = seq.get<std::int64_t>();
        entry.time = time.get<double>();
        entry.type = value->at("type").get<std::string>();
        entry.record = value->at("record").get<std::string>();
        const std::string op = value->at("op").get<std::string>();
        if (!std::isfinite(entry.time) || !CloudNames::isRecordType(entry.type) || !CloudNames::isUUIDName(entry.record)) {
            return std::nullopt;
        }
        if (op == "save") {
            entry.op = Operation::save;
            entry.fields = value->at("fields");
            // A save must carry an object, though an empty one passes; for a delete, fields in the
            // line are ignored.
            if (!entry.fields.is_object()) return std::nullopt;
        } else if (op == "delete") {
            entry.op = Operation::remove;
        } else {
            return std::nullopt;
        }
        return entry;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// For {"seq":7,"op":"rename"} this gives 7 where parse() gives none.
std::optional<std::int64_t> ChangeLogEntry::seqOf(std::string_view line) {
    const auto value = parseObject(line);
    if (!value) return std::nullopt;
    const auto seq = value->find("seq");
    if (seq == value->end() || !seq->is_number_integer()) return std::nullopt;
    return seq->get<std::int64_t>();
}

}  // namespace kelvo
