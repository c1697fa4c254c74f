/*
 * Reads backup text in one pass, filling a BackupFile straight from parser callbacks instead of
 * building a JSON value first. The handler is a state machine: a key callback notes which member
 * is pending, the scalar or container callback after it consumes that note, and the current place
 * decides what is acceptable. Along the way it adds up what a built value would have cost and
 * refuses the document once the budget is passed. The result is empty on refusal and carries no
 * reason, whereas BackupFile::fromJson works with paths that locate a fault.
 */
#include "KelvoCore/Sync/BackupFileReader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "KelvoCore/Support/InternetDateTime.hpp"
#include "KelvoCore/Support/JsonEventReader.hpp"

namespace kelvo {
namespace {

// What the shaped parse counts for each value it builds; kept the same, so that a document it
// refuses as too large is never read here.
constexpr std::size_t containerBytes = 64;
// A record is charged 32 + 64 = 96 bytes when it opens. A member "note" holding "Hi" then adds 96
// + 4 for the key and 48 + 2 for the text.
constexpr std::size_t elementBytes = 32;
constexpr std::size_t memberBytes = 96;
constexpr std::size_t textBytes = 48;

// Written as tightly as can be, a record's required members take 316 bytes of text.
constexpr std::size_t shortestRecordBytes = 300;

// The record's members, in the order `BackupEvent::fromJson` reads them.
enum Member : int {
    // The values serve as indexes into memberNames and as bit positions in seen_, so memberCount
    // has to stay last and below 32. It also stands for "no member" in pendingMember_ and
    // lastMember_.
    id, name, calendarKind, targetDate, lunarMonth, lunarDay, isLeapMonth, recurrence, startDate,
    reminderEnabled, reminderHour, reminderMinute, reminderAdvanceDays, note, displayUnit, displayStyle,
    pinned, sortOrder, createdAt, iconBase64, presetIcon, dateTimeZoneID, memberCount
};

// Must follow the order of the enum: two names swapped here would send their values to each
// other's fields, and a name left out would leave an empty entry without a compile error.
constexpr std::array<std::string_view, memberCount> memberNames{
    "id", "name", "calendarKind", "targetDate", "lunarMonth", "lunarDay", "isLeapMonth", "recurrence",
    "startDate", "reminderEnabled", "reminderHour", "reminderMinute", "reminderAdvanceDays", "note",
    "displayUnit", "displayStyle", "pinned", "sortOrder", "createdAt", "iconBase64", "presetIcon",
    "dateTimeZoneID"};

// For each member, the one after it in key order, which is the order the writer uses; the last
// leads to the first, and so does the start (`memberCount`).
constexpr auto nextInKeyOrder = [] {
    std::array<int, memberCount + 1> next{};
    for (int member = 0; member <= memberCount; ++member) {
        const bool isStart = member == memberCount;
        // memberCount means that no later name has been found yet. It remains for "targetDate",
        // the greatest name, until the loop below turns it into the first one.
        int best = memberCount;
        for (int other = 0; other < memberCount; ++other) {
            const auto name = memberNames[static_cast<std::size_t>(other)];
            // Leaves out the member itself and the names before it, so the smallest of the rest
            // wins: "createdAt" leads to "dateTimeZoneID". The start leaves out nothing and
            // therefore finds "calendarKind".
            if (!isStart && name <= memberNames[static_cast<std::size_t>(member)]) continue;
            if (best == memberCount || name < memberNames[static_cast<std::size_t>(best)]) best = other;
        }
        next[static_cast<std::size_t>(member)] = best;
    }
    for (int& member : next) {
        if (member == memberCount) member = next[memberCount];
    }
    return next;
}();
// key() uses these entries as indexes into memberNames, where memberCount would be one past the
// end.
static_assert(std::ranges::all_of(nextInKeyOrder, [](int member) { return member >= 0 && member < memberCount; }),
              "every search starts at a member");

constexpr std::uint32_t optionalMembers = 1u << lunarMonth | 1u << lunarDay | 1u << isLeapMonth | 1u << startDate |
                                          1u << iconBase64 | 1u << presetIcon | 1u << dateTimeZoneID;
// With 22 members the shift gives 22 set bits; taking away the seven optional ones leaves fifteen.
// A member made optional has to be added to the mask above and read through putOptional as well.
constexpr std::uint32_t requiredMembers = ((1u << memberCount) - 1) & ~optionalMembers;

// One scalar as the parser hands it over.
struct Scalar {
    enum class Kind { null, boolean, integer, unsignedInteger, floating, text };
    Kind kind = Kind::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double floating = 0;
    // A view of the parser's characters; textOf copies them before they are stored.
    std::string_view text = {};
};

// The readers of `json::ObjectReader`, for the values they accept without fault; absent otherwise.
std::optional<std::string> textOf(const Scalar& value) {
    if (value.kind != Scalar::Kind::text) return std::nullopt;
    return std::string(value.text);
}

// Whole numbers may arrive signed or unsigned. 9223372036854775807 passes either way, one more is
// refused instead of wrapping to a negative value, and a floating value such as 2.0 is refused
// too.
std::optional<std::int64_t> integerOf(const Scalar& value) {
    if (value.kind == Scalar::Kind::integer) return value.integer;
    if (value.kind == Scalar::Kind::unsignedInteger &&
        value.unsignedInteger <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value.unsignedInteger);
    }
    return std::nullopt;
}

// Integers are accepted as well, so a sortOrder written as 0 reads as 0.0. Beyond 2^53 the
// conversion may round.
std::optional<double> numberOf(const Scalar& value) {
    switch (value.kind) {
        case Scalar::Kind::integer: return static_cast<double>(value.integer);
        case Scalar::Kind::unsignedInteger: return static_cast<double>(value.unsignedInteger);
        case Scalar::Kind::floating: return value.floating;
        default: return std::nullopt;
    }
}

std::optional<Date> dateOf(const Scalar& value) {
    if (value.kind != Scalar::Kind::text) return std::nullopt;
    return parseInternetDateTime(value.text);
}

// Where the reader is in a backup document.
class Handler : public json::EventHandler {
public:
    Handler(std::size_t budget, std::size_t maximumEvents, std::size_t documentBytes)
        : budget_(budget), maximumEvents_(maximumEvents), documentBytes_(documentBytes) {}

    // Filled in place while parsing, so after a refusal it may hold half a document; read() moves
    // it out on success alone.
    BackupFile file;

    // Whether the document had every member `BackupFile::fromJson` needs.
    bool isComplete() const { return hasVersion_ && hasExportedAt_ && hasEvents_; }

    // The six scalar callbacks all go through scalar(), which keeps the checks for skipping,
    // budget and place in one spot. An empty initialiser means null because that is the default
    // kind.
    bool null() override { return scalar({}); }
    bool boolean(bool value) override { return scalar({.kind = Scalar::Kind::boolean, .boolean = value}); }
    bool signedInteger(std::int64_t value) override {
        return scalar({.kind = Scalar::Kind::integer, .integer = value});
    }
    bool unsignedInteger(std::uint64_t value) override {
        return scalar({.kind = Scalar::Kind::unsignedInteger, .unsignedInteger = value});
    }
    bool floating(double value) override { return scalar({.kind = Scalar::Kind::floating, .floating = value}); }
    bool string(std::string_view value) override { return scalar({.kind = Scalar::Kind::text, .text = value}); }

    bool beginObject() override {
        // Containers inside an unread value are merely counted, so that the matching end can be
        // recognised. For an unknown member holding {"a": [1]} the depth goes 1, 2, 1, 0.
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        switch (place_) {
            case Place::document:
                place_ = Place::root;
                return charge(containerBytes);
            case Place::root:
                if (pendingRoot_ == RootMember::unknown) return skip();
                if (pendingRoot_ != RootMember::settings) return false;
                place_ = Place::settings;
                // Created before any pair arrives, so that an empty object yields an empty map and
                // not absent settings.
                file.settings.emplace();
                return charge(containerBytes);
            case Place::events:
                // Checked before the record is added: with a maximum of 500, the 501st record
                // refuses the document.
                if (file.events.size() == maximumEvents_) return false;
                file.events.emplace_back();
                // Both are per record. A stale seen_ would make the next record's keys look like
                // duplicates.
                seen_ = 0;
                lastMember_ = memberCount;
                place_ = Place::record;
                return charge(elementBytes + containerBytes);
            case Place::record:
                // An object is tolerated under an unknown key, where it is skipped; under a known
                // member it refuses the document, since those hold scalars.
                return pendingMember_ == memberCount && skip();
            case Place::settings:
            case Place::finished:
                return false;
        }
        return false;
    }

    bool beginArray() override {
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        if (place_ == Place::root && pendingRoot_ == RootMember::events) {
            place_ = Place::events;
            // Set on opening, which is enough because isComplete() is asked after a successful
            // parse. For the reservation below, 30,000 bytes of text give room for at most 100
            // records; dividing by less than the true minimum errs towards too much room.
            hasEvents_ = true;
            // Room for as many records as the text can hold, so that they are not moved as it grows.
            file.events.reserve(std::min(maximumEvents_, documentBytes_ / shortestRecordBytes));
            return charge(containerBytes);
        }
        // A container where a scalar is read fails the reader; elsewhere it is not read.
        if (place_ == Place::root && pendingRoot_ == RootMember::unknown) return skip();
        if (place_ == Place::record && pendingMember_ == memberCount) return skip();
        return false;
    }

    bool endObject() override {
        if (skipping_ > 0) return leaveSkipped();
        switch (place_) {
            case Place::record:
                place_ = Place::events;
                // Missing required members come to light here, once the record closes; missing
                // optional ones stay absent.
                return (seen_ & requiredMembers) == requiredMembers;
            case Place::settings:
                place_ = Place::root;
                pendingRoot_ = RootMember::unknown;
                return true;
            case Place::root:
                place_ = Place::finished;
                return true;
            default:
                return false;
        }
    }

    bool endArray() override {
        if (skipping_ > 0) return leaveSkipped();
        if (place_ != Place::events) return false;
        place_ = Place::root;
        pendingRoot_ = RootMember::unknown;
        return true;
    }

    bool key(std::string_view key) override {
        if (skipping_ > 0) return true;
        if (place_ == Place::record) {
            pendingMember_ = memberCount;
            int member = nextInKeyOrder[static_cast<std::size_t>(lastMember_)];
            // Goes round the enum once, from the guess, wrapping from the last member to the
            // first. Records with sorted keys match at the first step when no member is left out,
            // and other orders are still found within 22 comparisons.
            for (int step = 0; step < memberCount; ++step, member = member + 1 == memberCount ? 0 : member + 1) {
                if (memberNames[static_cast<std::size_t>(member)] != key) continue;
                lastMember_ = member;
                // A repeated member refuses the document, so a field is filled at most once per
                // record.
                if (seen_ & 1u << member) return false;
                seen_ |= 1u << member;
                pendingMember_ = member;
                return charge(memberBytes + key.size());
            }
            return true;
        }
        if (place_ == Place::settings) {
            // Copied because the value comes in a later callback. A repeated settings key is not
            // refused: its later value replaces the earlier one.
            settingsKey_ = key;
            return charge(memberBytes + settingsKey_.size());
        }
        pendingRoot_ = key == "version"      ? RootMember::version
                       : key == "exportedAt" ? RootMember::exportedAt
                       : key == "events"     ? RootMember::events
                       : key == "settings"   ? RootMember::settings
                                             : RootMember::unknown;
        if (pendingRoot_ == RootMember::unknown) return true;
        // The enum value is the index. The array has four entries, so unknown must stay last in
        // RootMember and has to be turned away before this line.
        bool& seen = rootSeen_[static_cast<std::size_t>(pendingRoot_)];
        if (seen) return false;
        seen = true;
        return charge(memberBytes + key.size());
    }

private:
    enum class Place { document, root, events, record, settings, finished };
    enum class RootMember { version, exportedAt, events, settings, unknown };

    bool skip() {
        skipping_ = 1;
        return true;
    }

    bool leaveSkipped() {
        --skipping_;
        return true;
    }

    // The sum runs over the whole document and is never lowered. Reaching the budget exactly is
    // still accepted.
    bool charge(std::size_t bytes) {
        built_ += bytes;
        return built_ <= budget_;
    }

    bool scalar(const Scalar& value) {
        if (skipping_ > 0) return true;
        // Values of unknown members are passed over before the charge, so they cost nothing.
        // Scalars outside the root and records count as read, which lets the switch below store or
        // refuse them.
        const bool isRead = place_ == Place::root     ? pendingRoot_ != RootMember::unknown
                            : place_ == Place::record ? pendingMember_ != memberCount
                                                      : true;
        if (!isRead) return true;
        if (value.kind == Scalar::Kind::text && !charge(textBytes + value.text.size())) return false;
        switch (place_) {
            case Place::root: return rootScalar(value);
            case Place::record: return recordScalar(value);
            case Place::settings: {
                auto text = textOf(value);
                if (!text) return false;
                (*file.settings)[settingsKey_] = std::move(*text);
                return true;
            }
            // Scalars as the document or as records are refused by the reader.
            default: return false;
        }
    }

    bool rootScalar(const Scalar& value) {
        switch (pendingRoot_) {
            case RootMember::version: {
                const auto version = integerOf(value);
                if (!version) return false;
                file.version = *version;
                hasVersion_ = true;
                return true;
            }
            case RootMember::exportedAt: {
                const auto date = dateOf(value);
                if (!date) return false;
                file.exportedAt = *date;
                hasExportedAt_ = true;
                return true;
            }
            // No settings reads as none, as a missing member does.
            case RootMember::settings: return value.kind == Scalar::Kind::null;
            // A scalar in place of the array, null included, refuses the document.
            case RootMember::events: return false;
            case RootMember::unknown: return true;
        }
        return false;
    }

    template <typename T>
    static bool put(T& field, std::optional<T> value) {
        if (!value) return false;
        field = std::move(*value);
        return true;
    }

    // Null leaves the field empty, like a missing member, while a value of the wrong kind refuses
    // the document.
    template <typename T, typename Read>
    static bool putOptional(std::optional<T>& field, const Scalar& value, Read read) {
        if (value.kind == Scalar::Kind::null) return true;
        auto read_ = read(value);
        if (!read_) return false;
        field = std::move(*read_);
        return true;
    }

    bool recordScalar(const Scalar& value) {
        // There is a last record here because the place becomes record right after one is added.
        BackupEvent& record = file.events.back();
        // Accepts true and false alone; 0, 1 or "true" give nothing and refuse the document.
        const auto flag = [&]() -> std::optional<bool> {
            if (value.kind != Scalar::Kind::boolean) return std::nullopt;
            return value.boolean;
        };
        switch (pendingMember_) {
            case id: {
                if (value.kind != Scalar::Kind::text) return false;
                return put(record.id, UUID::parse(value.text));
            }
            case name: return put(record.name, textOf(value));
            case calendarKind: return put(record.calendarKind, textOf(value));
            case targetDate: return put(record.targetDate, dateOf(value));
            case lunarMonth: return putOptional(record.lunarMonth, value, integerOf);
            case lunarDay: return putOptional(record.lunarDay, value, integerOf);
            case isLeapMonth: return putOptional(record.isLeapMonth, value, [&](const Scalar&) { return flag(); });
            case recurrence: return put(record.recurrence, textOf(value));
            case startDate: return putOptional(record.startDate, value, dateOf);
            case reminderEnabled: return put(record.reminderEnabled, flag());
            case reminderHour: return put(record.reminderHour, integerOf(value));
            case reminderMinute: return put(record.reminderMinute, integerOf(value));
            case reminderAdvanceDays: return put(record.reminderAdvanceDays, integerOf(value));
            case note: return put(record.note, textOf(value));
            case displayUnit: return put(record.displayUnit, textOf(value));
            case displayStyle: return put(record.displayStyle, textOf(value));
            case pinned: return put(record.pinned, flag());
            case sortOrder: return put(record.sortOrder, numberOf(value));
            case createdAt: return put(record.createdAt, dateOf(value));
            case iconBase64: return putOptional(record.iconBase64, value, textOf);
            case presetIcon: return putOptional(record.presetIcon, value, textOf);
            case dateTimeZoneID: return putOptional(record.dateTimeZoneID, value, textOf);
            default: return false;
        }
    }

    std::size_t budget_;
    std::size_t maximumEvents_;
    std::size_t documentBytes_;
    std::size_t built_ = 0;
    // Depth inside a value that is not read; zero while reading.
    int skipping_ = 0;
    Place place_ = Place::document;
    RootMember pendingRoot_ = RootMember::unknown;
    std::array<bool, 4> rootSeen_{};
    // These record that a usable value was read, whereas rootSeen_ records that the key appeared.
    bool hasVersion_ = false;
    bool hasExportedAt_ = false;
    bool hasEvents_ = false;
    int pendingMember_ = memberCount;
    // The record's last known member, so that the next in key order is tried first.
    int lastMember_ = memberCount;
    std::uint32_t seen_ = 0;
    std::string settingsKey_;
};

}  // namespace

std::optional<BackupFile> BackupFileReader::read(std::string_view text, std::size_t maximumBuiltBytes,
                                                 std::size_t maximumEvents) {
    Handler handler(maximumBuiltBytes, maximumEvents, text.size());
    // The end of the root object does not check for missing members, so completeness is asked
    // separately here.
    if (!json::EventReader::read(text, handler) || !handler.isComplete()) return std::nullopt;
    return std::move(handler.file);
}

}  // namespace kelvo
