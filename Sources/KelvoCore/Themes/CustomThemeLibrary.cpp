/*
 * Keeps custom themes by id so that libraries changed on different computers can be brought
 * together. update replaces a record and moves its time forward, merging keeps for each id the
 * record that precedes ranks last, and encoded and decode carry the whole library as JSON. A
 * deletion stays in the library as a record without a theme; were it simply removed, merging with
 * an older library would bring the theme back. decode applies the theme rules to what it reads,
 * while encoded checks only times and total size.
 */
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

constexpr std::size_t maximumIDLength = 50;
constexpr std::size_t maximumNameCharacters = 120;

// Plain ranges do not depend on the locale and refuse every byte of a non-ASCII character, so the
// length of an accepted id in bytes is also its length in characters.
bool isIDCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The id pattern alone, without the reserved-id rule.
bool matchesIDPattern(std::string_view id) {
    return !id.empty() && id.size() <= maximumIDLength && std::all_of(id.begin(), id.end(), isIDCharacter);
}

bool isReservedID(std::string_view id) {
    return std::find(CustomThemeLibrary::builtInIDs.begin(), CustomThemeLibrary::builtInIDs.end(), id) !=
           CustomThemeLibrary::builtInIDs.end();
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Seven characters are # with six digits, nine are # with eight; a short form such as #FFF is
// refused. The size test also keeps front() from being called on an empty token.
bool isColourToken(std::string_view token) {
    if (token == "auto") return true;
    if (token.size() != 7 && token.size() != 9) return false;
    return token.front() == '#' && std::all_of(token.begin() + 1, token.end(), isHexDigit);
}

bool isMaterial(std::string_view material) {
    return material == "none" || material == "thin" || material == "regular" || material == "thick";
}

// An update moves the record past its time, so that time needs a finite successor.
bool validModifiedAt(double seconds) {
    // Not a number fails the first comparison. The largest finite double fails the second, because
    // the next value after it is infinity.
    return seconds >= 0 && std::isfinite(std::nextafter(seconds, std::numeric_limits<double>::infinity()));
}

// A deletion has no "theme" member at all, and decode tells it from a theme by that absence.
json::Value recordJSON(const CustomThemeRevision& record) {
    json::Value object{{"modifiedAt", record.modifiedAt}, {"revisionID", record.revisionID.uuidString()}};
    if (record.theme) object["theme"] = record.theme->toJson();
    return object;
}

// The bytes of one record as `encoded()` writes it; empty when it cannot be written.
std::string recordBytes(const CustomThemeRevision& record) {
    // Used only to rank records, so a failure becomes empty bytes and does not stop a merge.
    try {
        if (!std::isfinite(record.modifiedAt)) return {};
        return json::writeCompact(recordJSON(record), true);
    } catch (const std::exception&) {
        return {};
    }
}

// Whether char is signed depends on the platform. Without the casts the byte 0xC3 could sort
// before or after "a", and two computers might keep different records.
bool bytesPrecede(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

}  // namespace

bool CustomThemeLibrary::validID(std::string_view id) {
    return !isReservedID(id) && matchesIDPattern(id);
}

void CustomThemeLibrary::validate(const ThemeTokens& theme) {
    if (!validID(theme.id)) {
        throw EventValidationError("请使用独立的主题 ID（1–50 位字母、数字、短横线或下划线）");
    }
    // Trimming serves only the blank test. The length counts the name as given, so 119 letters
    // with two trailing spaces make 121 characters and are refused.
    const bool nameIsBlank = unicode::trimming(theme.name, unicode::WhitespaceSet::whitespacesAndNewlines).empty();
    if (nameIsBlank || unicode::characterCount(theme.name) > maximumNameCharacters) {
        throw EventValidationError("主题名称不能为空，且最多 120 个字");
    }
    for (const std::string* token :
         {&theme.background, &theme.backgroundSecondary, &theme.textPrimary, &theme.textSecondary,
          &theme.textTertiary, &theme.onAccent, &theme.accent, &theme.accentFuture, &theme.accentPast,
          &theme.divider, &theme.cardBackground, &theme.accentSoft}) {
        if (!isColourToken(*token)) throw EventValidationError("主题颜色请填写 #RRGGBB、#RRGGBBAA 或 auto");
    }
    if (!theme.numbersInRange() || !isMaterial(theme.material)) {
        throw EventValidationError("请按字段说明填写字号、圆角和材质");
    }
}

void CustomThemeLibrary::update(const std::string& id, const std::optional<ThemeTokens>& theme, Date now,
                                const UUID& revisionID) {
    // The theme's own id has to match the key it is stored under, since decode refuses a library
    // where they differ. A deletion needs only a valid id. All checks come before the first
    // change, so a throw leaves the library as it was.
    if (!validID(id) || (theme && !unicode::canonicallyEqual(theme->id, id))) {
        throw EventValidationError("主题 ID 无效或不一致");
    }
    if (theme) validate(*theme);

    const auto held = records.find(id);
    const double previous = held == records.end() ? 0 : held->second.modifiedAt;
    // The smallest step forward from the held time, so a change made here outranks the record it
    // replaces even if the clock was set back. With 1000 held and a clock at 900, the new time is
    // the next double above 1000; with a clock at 1500 it is 1500.
    const double successor = std::nextafter(previous, std::numeric_limits<double>::infinity());
    const double requested = now.timeIntervalSince1970();
    const double time = requested > successor ? requested : successor;

    CustomThemeRevision record(theme, time, revisionID);
    if (held == records.end()) records.emplace(id, std::move(record));
    else held->second = std::move(record);
}

// Has to give the same winner whichever library is the held one, so each tie goes on to a further
// test: later time, then deletion over theme, then the greater id text, and last the encoded
// bytes, for records that share time and id but not content.
bool CustomThemeLibrary::precedes(const CustomThemeRevision& held, const CustomThemeRevision& incoming) {
    if (held.modifiedAt != incoming.modifiedAt) return held.modifiedAt < incoming.modifiedAt;
    const bool heldIsTombstone = !held.theme;
    const bool incomingIsTombstone = !incoming.theme;
    if (heldIsTombstone != incomingIsTombstone) return incomingIsTombstone;
    if (held.revisionID != incoming.revisionID) {
        return held.revisionID.uuidString() < incoming.revisionID.uuidString();
    }
    return bytesPrecede(recordBytes(held), recordBytes(incoming));
}

CustomThemeLibrary CustomThemeLibrary::merging(const CustomThemeLibrary& other) const {
    CustomThemeLibrary result = *this;
    for (const auto& [id, incoming] : other.records) {
        // On a full tie precedes is false and the held record stays. Ids known to one side only
        // are kept, and the version is that of the library the call is made on.
        const auto held = result.records.find(id);
        if (held == result.records.end()) result.records.emplace(id, incoming);
        else if (precedes(held->second, incoming)) held->second = incoming;
    }
    return result;
}

std::string CustomThemeLibrary::encoded() const {
    json::Value recordsJSON = json::Value::object();
    for (const auto& [id, record] : records) {
        // Tested before writing so that the error can name the record.
        if (!std::isfinite(record.modifiedAt)) {
            throw json::EncodingError("theme record \"" + id + "\" has a time that JSON cannot hold");
        }
        recordsJSON[id] = recordJSON(record);
    }
    std::string bytes = json::writeCompact(json::Value{{"records", recordsJSON}, {"version", version}}, true);
    // The same bound as in decode, so a library is never written that decode would refuse for its
    // size.
    if (bytes.size() > maxBytes) {
        throw EventValidationError("自定义主题库超过同步容量，请先导出备份并删除不用的主题");
    }
    return bytes;
}

CustomThemeLibrary CustomThemeLibrary::decode(std::string_view bytes) {
    // Checked before parsing: the bytes come from the key-value store, archives and files.
    if (bytes.size() > maxBytes) throw EventValidationError("自定义主题库超过同步容量");

    const json::Value document = json::parse(bytes);
    const json::ObjectReader reader(document);
    CustomThemeLibrary library;
    library.version = reader.integer<std::int64_t>("version");
    const json::ObjectReader recordsReader = reader.object("records");
    for (const auto& [id, value] : reader.value("records").items()) {
        const json::ObjectReader record(value, recordsReader.pathOf(id));
        const double modifiedAt = record.number("modifiedAt");
        const UUID revisionID = record.uuid("revisionID");
        std::optional<ThemeTokens> theme;
        if (record.has("theme")) theme = ThemeTokens::fromJson(record.value("theme"), record.pathOf("theme"));
        library.records.emplace(id, CustomThemeRevision(std::move(theme), modifiedAt, revisionID));
    }

    if (library.version != 1) throw EventValidationError("主题库来自更新版本，请先更新Kelvo");

    // Records from outside have to meet the rules update keeps for its own. One bad record refuses
    // the whole library, so callers never get a partial one; a negative time is enough for that.
    // Deletions are checked for id and time only.
    for (const auto& [id, record] : library.records) {
        const bool valid = !isReservedID(id) && matchesIDPattern(id) && validModifiedAt(record.modifiedAt) &&
                           (!record.theme || unicode::canonicallyEqual(record.theme->id, id));
        if (!valid) throw EventValidationError("主题库包含无效记录");
        if (record.theme) validate(*record.theme);
    }
    return library;
}

}  // namespace kelvo
