/*
 * Reads an archive in one pass over the parser's events, without building the whole document.
 * ArchiveHandler follows the nesting depth and the current top-level member, and ValueCapture
 * assembles one row or one header value at a time. A complete row goes straight to the caller's
 * callback; other values are stored in the returned archive, whose lists stay empty. Required
 * members are checked only after the parse, so callbacks may already have received rows when an
 * error is thrown.
 */
#include "Kelvo/Services/Account/SyncArchiveReader.hpp"

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Kelvo/Services/Account/SyncArchiveCoding.hpp"

namespace kelvo {
namespace {

using Kind = json::DecodingError::Kind;

[[noreturn]] void fail(Kind kind, const std::string& path, const std::string& description) {
    throw json::DecodingError(kind, path, description);
}

// Builds one value from the parser's events, as the core's DOM builder would.
class ValueCapture {
public:
    bool active() const { return active_; }
    // Must come before the first scalar() or open() of a value; it drops whatever an earlier
    // capture left.
    void begin() {
        value_ = nullptr;
        stack_.clear();
        active_ = true;
    }
    // True once the value is whole.
    bool scalar(json::Value value) {
        *slot() = std::move(value);
        return finishedIfRoot();
    }
    void open(json::Value container) {
        json::Value* placed = slot();
        *placed = std::move(container);
        // The pointer stays good while the container is open: its parent gets no further element
        // until this one closes, so the parent cannot move it.
        stack_.push_back(placed);
    }
    // An empty stack after the pop means the outermost container has closed and the value is
    // whole.
    bool close() {
        stack_.pop_back();
        return finishedIfRoot();
    }
    // One pending key is enough even with nesting, because slot() uses it as soon as the member's
    // value starts, before any inner key arrives.
    void key(std::string& key) { pendingKey_ = std::move(key); }
    // Ends the capture and gives the value away; the next one needs begin().
    json::Value take() {
        active_ = false;
        return std::move(value_);
    }

private:
    // Finds where the next value goes: the root, a new last element of the open array, or the
    // pending key of the open object. A key repeated inside a captured object therefore overwrites
    // the earlier value.
    json::Value* slot() {
        if (stack_.empty()) return &value_;
        json::Value& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(nullptr);
            return &top.back();
        }
        return &top[pendingKey_];
    }
    bool finishedIfRoot() const { return stack_.empty(); }

    json::Value value_;
    std::vector<json::Value*> stack_;
    std::string pendingKey_;
    bool active_ = false;
};

// The order must match memberNames, since the enumerators serve as indexes into it and into seen_:
// pin is 4 in both. unknown is 7, one past the end, and must not be used as an index.
enum class Member { version, events, revisions, attachments, pin, preferences, customThemes, unknown };

constexpr std::array<std::string_view, 7> memberNames{"version", "events",      "revisions",   "attachments",
                                                      "pin",     "preferences", "customThemes"};

Member memberNamed(std::string_view key) {
    for (std::size_t index = 0; index < memberNames.size(); ++index) {
        if (memberNames[index] == key) return static_cast<Member>(index);
    }
    return Member::unknown;
}

bool isList(Member member) {
    return member == Member::events || member == Member::revisions || member == Member::attachments;
}

// Depth 1 is inside the root object, depth 2 inside a top-level member's container, and depth 3
// inside a row of a list. The parser callbacks return true throughout, because failures leave by
// exception.
class ArchiveHandler {
public:
    explicit ArchiveHandler(const SyncArchiveReader::Rows& rows) : rows_(rows) {}

    SyncArchive result() const {
        if (!rootSeen_) fail(Kind::dataCorrupted, "", "no document");
        // pin and customThemes are not in this list: a document without them is accepted and
        // leaves them empty.
        for (const Member required : {Member::version, Member::events, Member::revisions, Member::attachments,
                                      Member::preferences}) {
            if (!seen_[static_cast<std::size_t>(required)]) {
                fail(Kind::keyNotFound, std::string(memberNames[static_cast<std::size_t>(required)]),
                     "required key is missing");
            }
        }
        return archive_;
    }

    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(json::Value::number_integer_t value) { return scalar(value); }
    bool number_unsigned(json::Value::number_unsigned_t value) { return scalar(value); }
    bool number_float(json::Value::number_float_t value, const std::string&) { return scalar(value); }
    bool string(std::string& text) { return scalar(std::move(text)); }
    bool binary(json::Value::binary_t&) { return scalar(nullptr); }  // JSON text has none
    bool start_object(std::size_t) { return open(json::Value::object()); }
    bool start_array(std::size_t) { return open(json::Value::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Inside a capture the key belongs to the value being built; at depth 1 it selects the
    // top-level member; inside a skipped container it is ignored. A known member is marked as seen
    // before the next top-level key arrives, so a repeat is refused before its value is read.
    // Unknown members may repeat.
    bool key(std::string& key) {
        if (capture_.active()) {
            capture_.key(key);
        } else if (skipUntil_ == 0 && depth_ == 1) {
            member_ = memberNamed(key);
            if (member_ != Member::unknown && seen_[static_cast<std::size_t>(member_)]) {
                fail(Kind::dataCorrupted, key, "key appears twice");
            }
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        fail(Kind::dataCorrupted, "", error.what());
    }

private:
    bool scalar(json::Value value) {
        if (capture_.active()) {
            if (capture_.scalar(std::move(value))) deliver();
            return true;
        }
        if (skipUntil_ > 0) return true;
        // A document that is a bare value, such as 5, ends here.
        if (depth_ == 0) fail(Kind::typeMismatch, "", "expected an object");
        if (depth_ == 1 && member_ == Member::unknown) return true;
        // What is left is a plain top-level value, such as the version, or a scalar element of a
        // list, which is delivered as a row. With nothing open the capture is whole after this one
        // value, so its result needs no check.
        capture_.begin();
        capture_.scalar(std::move(value));
        deliver();
        return true;
    }

    bool open(json::Value container) {
        // Counted before the capture and skip checks, so the limit holds for ignored content too.
        if (++depth_ > static_cast<std::size_t>(json::maximumNestingDepth)) {
            fail(Kind::dataCorrupted, "", "nesting deeper than 512 levels");
        }
        if (capture_.active()) {
            capture_.open(std::move(container));
            return true;
        }
        if (skipUntil_ > 0) return true;
        if (depth_ == 1) {
            if (!container.is_object()) fail(Kind::typeMismatch, "", "expected an object");
            rootSeen_ = true;
            return true;
        }
        if (depth_ == 2) {
            if (member_ == Member::unknown) {
                // Everything up to the matching close is dropped. Deeper containers close at 3 or
                // more, so they do not end the skip set at 2.
                skipUntil_ = depth_;
                return true;
            }
            // The list's own array is not captured, only its elements are, so at most one row is
            // held at a time.
            if (isList(member_) && container.is_array()) {
                markSeen(member_);
                list_ = member_;
                index_ = 0;
                return true;
            }
        }
        // Reached by a row at depth 3 and by a header container at depth 2, such as preferences. A
        // list member holding an object also comes here, and deliver() refuses it.
        capture_.begin();
        capture_.open(std::move(container));
        return true;
    }

    bool close() {
        // depth_ drops before deliver() runs, because deliver() looks at the depth around the
        // value. A row closing at 3 leaves 2 and counts as a row; preferences closing at 2 leaves
        // 1 and counts as a header value.
        const std::size_t closing = depth_--;
        if (capture_.active()) {
            if (capture_.close()) deliver();
        } else if (skipUntil_ == closing) {
            skipUntil_ = 0;
        } else if (closing == 2) {
            // The list's array has ended, so the values that follow belong to the root again.
            list_ = Member::unknown;
        }
        return true;
    }

    void markSeen(Member member) { seen_[static_cast<std::size_t>(member)] = true; }

    void deliver() {
        const json::Value value = capture_.take();
        if (list_ != Member::unknown && depth_ == 2) return deliverRow(value);
        // member_ is a known one here, since scalar() and open() drop the values of unknown
        // members before capturing; the index is in range.
        const std::string key(memberNames[static_cast<std::size_t>(member_)]);
        markSeen(member_);
        switch (member_) {
        case Member::version:
            // The whole 64-bit range is accepted; which versions can be restored is not decided
            // here.
            archive_.version = json::readInt64(value, key, std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max());
            break;
        case Member::pin:
            if (!value.is_null()) archive_.pin = json::readUUID(value, key);
            break;
        case Member::customThemes:
            if (!value.is_null()) archive_.customThemes = SyncArchiveCoding::readBytes(value, key);
            break;
        case Member::preferences: {
            const json::ObjectReader reader(value, key);
            // Each value is read as a string, so a preference of another type is an error and is
            // not converted.
            for (const auto& [name, text] : value.items()) archive_.preferences.emplace(name, reader.string(name));
            break;
        }
        case Member::events:
        case Member::revisions:
        case Member::attachments:
            // A list member whose value is no array.
            fail(value.is_null() ? Kind::valueNotFound : Kind::typeMismatch, key, "expected an array");
        case Member::unknown: break;
        }
    }

    void deliverRow(const json::Value& value) {
        // Errors name the row by its place in the list, counted from 0: the third event is
        // "events[2]". open() resets the count at the start of each list.
        const std::string path = std::string(memberNames[static_cast<std::size_t>(list_)]) + "[" +
                                 std::to_string(index_++) + "]";
        switch (list_) {
        case Member::events: rows_.event(SyncArchiveCoding::readEventRow(value, path)); break;
        case Member::revisions: rows_.revision(SyncArchiveCoding::readRevisionRow(value, path)); break;
        case Member::attachments: rows_.attachment(SyncArchiveCoding::readAttachmentRow(value, path)); break;
        default: break;
        }
    }

    // Held by reference, so the callbacks must outlive the handler; it lives only within one
    // read() call.
    const SyncArchiveReader::Rows& rows_;
    SyncArchive archive_;
    ValueCapture capture_;
    std::array<bool, memberNames.size()> seen_{};
    bool rootSeen_ = false;
    std::size_t depth_ = 0;
    // The depth of an unknown member's container being skipped; 0 while none is.
    std::size_t skipUntil_ = 0;
    Member member_ = Member::unknown;
    Member list_ = Member::unknown;
    std::size_t index_ = 0;
};

}  // namespace

SyncArchive SyncArchiveReader::read(std::string_view bytes, const Rows& rows) {
    ArchiveHandler handler(rows);
    // The returned flag is not needed, since parse errors throw from parse_error().
    json::Value::sax_parse(bytes.begin(), bytes.end(), &handler);
    return handler.result();
}

SyncArchive SyncArchiveReader::read(std::istream& stream, const Rows& rows) {
    ArchiveHandler handler(rows);
    json::Value::sax_parse(stream, &handler);
    return handler.result();
}

}  // namespace kelvo
