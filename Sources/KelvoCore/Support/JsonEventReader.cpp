/*
 * Walks a JSON text once, checking its syntax and UTF-8, and reports each part to an EventHandler
 * as it is met instead of building a value tree. A Reader is made for one text, and its loop keeps
 * a stack of open containers in place of recursion. The helpers that consume text share one cursor
 * and move it past what they accept. A false from a helper or from the handler ends the reading at
 * once, so a handler may already have received events from a text that later proves malformed.
 */
#include "KelvoCore/Support/JsonEventReader.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <system_error>
#include <vector>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/JsonPlainRun.hpp"

namespace kelvo::json {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The four bytes of whitespace between a document's parts.
constexpr auto isSpace = [] {
    // One entry for every byte value, so any char cast to unsigned char is a valid index.
    std::array<bool, 256> space{};
    for (const char c : {' ', '\n', '\r', '\t'}) space[static_cast<unsigned char>(c)] = true;
    return space;
}();

// The value of a hex digit in either case, or -1, which hexUnit tests for.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects a scalar up to 0x10FFFF that is no surrogate and does not check this itself; escape()
// guarantees it. For example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void appendUTF8(std::string& out, std::uint32_t scalar) {
    if (scalar < 0x80) {
        out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<char>(0xC0 | scalar >> 6));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | scalar >> 12));
        out.push_back(static_cast<char>(0x80 | (scalar >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | scalar >> 18));
        out.push_back(static_cast<char>(0x80 | (scalar >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
    }
}

// Borrows the text and the handler, which must both outlive it. The cursor is never reset, so an
// instance reads one document.
class Reader {
public:
    Reader(std::string_view text, EventHandler& handler)
        : at_(text.data()), end_(text.data() + text.size()), handler_(handler) {}

    // A state machine in which `next` holds what the grammar allows at the cursor. For {"a":[1]}
    // the handler gets beginObject, key a, beginArray, unsignedInteger 1, endArray, endObject.
    bool document() {
        enum class Next { value, key, afterValue };
        Next next = Next::value;
        skipSpace();
        for (;;) {
            switch (next) {
                case Next::value: {
                    // Reached for an empty text, and for one that stops after a colon, a comma or
                    // an opening bracket.
                    if (at_ == end_) return false;
                    const char c = *at_;
                    if (c == '{' || c == '[') {
                        const bool isObject = c == '{';
                        // `open_` counts the containers around this one, so 512 levels pass and a
                        // 513th is refused before its begin event, even if it is empty.
                        if (open_.size() == static_cast<std::size_t>(maximumNestingDepth)) return false;
                        ++at_;
                        if (!(isObject ? handler_.beginObject() : handler_.beginArray())) return false;
                        skipSpace();
                        // Only here may a container close without a value before the bracket.
                        // After a comma the loop goes straight to a key or value, so [1,] and
                        // {"a":1,} both fail.
                        if (at_ != end_ && *at_ == (isObject ? '}' : ']')) {
                            ++at_;
                            if (!(isObject ? handler_.endObject() : handler_.endArray())) return false;
                            // An empty container was never pushed, so the next step looks at its
                            // parent.
                            next = Next::afterValue;
                        } else {
                            open_.push_back(isObject);
                            next = isObject ? Next::key : Next::value;
                        }
                        continue;
                    }
                    if (!scalar()) return false;
                    next = Next::afterValue;
                    continue;
                }
                case Next::key: {
                    std::string_view key;
                    // The key reaches the handler before its colon has been checked.
                    if (at_ == end_ || *at_ != '"' || !string(key) || !handler_.key(key)) return false;
                    skipSpace();
                    if (at_ == end_ || *at_ != ':') return false;
                    ++at_;
                    skipSpace();
                    next = Next::value;
                    continue;
                }
                case Next::afterValue: {
                    skipSpace();
                    // Once nothing is open the top-level value is complete, and only whitespace
                    // may have followed it.
                    if (open_.empty()) return at_ == end_;
                    if (at_ == end_) return false;
                    const bool inObject = open_.back();
                    const char c = *at_++;
                    if (c == ',') {
                        skipSpace();
                        next = inObject ? Next::key : Next::value;
                    } else if (c == (inObject ? '}' : ']')) {
                        // `next` stays afterValue, so a run of closing brackets such as ]]} is
                        // handled one bracket per turn.
                        open_.pop_back();
                        if (!(inObject ? handler_.endObject() : handler_.endArray())) return false;
                    } else {
                        return false;
                    }
                    continue;
                }
            }
        }
    }

private:
    void skipSpace() {
        while (at_ != end_ && isSpace[static_cast<unsigned char>(*at_)]) ++at_;
    }

    // Needs at least one byte left, which document() has checked.
    bool scalar() {
        switch (*at_) {
            case '"': {
                std::string_view text;
                return string(text) && handler_.string(text);
            }
            case 't': return literal("true") && handler_.boolean(true);
            case 'f': return literal("false") && handler_.boolean(false);
            case 'n': return literal("null") && handler_.null();
            // Takes anything else too: number() refuses a byte that is neither a minus nor a
            // digit.
            default: return number();
        }
    }

    bool literal(std::string_view word) {
        // The length is compared first so that memcmp stays inside the text.
        if (static_cast<std::size_t>(end_ - at_) < word.size() || std::memcmp(at_, word.data(), word.size()) != 0) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    void skipDigits() {
        while (at_ != end_ && isDigit(*at_)) ++at_;
    }

    // At least one digit, then any more.
    bool digits() {
        if (at_ == end_ || !isDigit(*at_)) return false;
        skipDigits();
        return true;
    }

    // The general parser reads whole numbers as 64-bit integers where they fit and everything else
    // as the nearest double; the nearest double is what from_chars finds too.
    bool number() {
        const char* start = at_;
        const bool negative = *at_ == '-';
        if (negative) ++at_;
        if (at_ == end_) return false;
        // A leading zero stands alone: 01 is read as 0, and the 1 left behind then fails in
        // document().
        if (*at_ == '0') {
            ++at_;
        } else if (!digits()) {
            return false;
        }
        bool isWhole = true;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digits()) return false;
            // A fraction or exponent makes the number floating whatever its value, so 1.0 and 1e3
            // are not reported as integers.
            isWhole = false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return false;
            isWhole = false;
        }
        if (isWhole && negative) {
            std::int64_t value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            // A whole number outside the 64-bit range makes from_chars report an error, which ends
            // the reading; it is not tried again as a double.
            return error == std::errc() && end == at_ && handler_.signedInteger(value);
        }
        if (isWhole) {
            std::uint64_t value = 0;
            const auto [end, error] = std::from_chars(start, at_, value);
            return error == std::errc() && end == at_ && handler_.unsignedInteger(value);
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, at_, value);
        return error == std::errc() && end == at_ && handler_.floating(value);
    }

    // A quoted text, its escapes read and its UTF-8 checked as the general parser checks it: no
    // overlong forms, no surrogates, nothing above U+10FFFF, no control characters. A text
    // without escapes is a view of the document itself; one with escapes is built in `text_`.
    bool string(std::string_view& result) {
        ++at_;
        const char* start = at_;
        // Start of the stretch not yet copied to `text_`. With a\nb, the a is copied at the
        // backslash, escape() adds the newline, and b is copied at the closing quote.
        const char* run = at_;
        bool escaped = false;
        for (;;) {
            // Only a shortcut: the checks below deal with whatever byte it stops at.
            at_ += plainRunLength(at_, static_cast<std::size_t>(end_ - at_), false);
            if (at_ == end_) return false;
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"') {
                if (escaped) {
                    text_.append(run, static_cast<std::size_t>(at_ - run));
                    // This view lasts only until the next text with an escape clears `text_`, so a
                    // handler must copy what it wants to keep.
                    result = text_;
                } else {
                    result = std::string_view(start, static_cast<std::size_t>(at_ - start));
                }
                ++at_;
                return true;
            }
            if (c == '\\') {
                if (!escaped) text_.clear();
                escaped = true;
                // The stretch before the backslash must go in first, because escape() appends
                // straight to `text_`.
                text_.append(run, static_cast<std::size_t>(at_ - run));
                ++at_;
                if (!escape()) return false;
                run = at_;
            } else if (c < 0x20) {
                return false;
            } else if (c < 0x80) {
                ++at_;
            } else {
                const std::size_t length = sequenceLength();
                if (length == 0) return false;
                at_ += length;
            }
        }
    }

    // False when the text ends before that byte, so a cut-off sequence is refused without reading
    // past the end.
    bool continues(std::size_t index, unsigned char low = 0x80, unsigned char high = 0xBF) const {
        if (static_cast<std::size_t>(end_ - at_) <= index) return false;
        const auto c = static_cast<unsigned char>(at_[index]);
        return c >= low && c <= high;
    }

    // The length of the well-formed sequence of two to four bytes at `at_`; zero for anything else.
    std::size_t sequenceLength() const {
        const auto c = static_cast<unsigned char>(*at_);
        // C0 and C1 are left out because they could only start overlong forms.
        if (c >= 0xC2 && c <= 0xDF) return continues(1) ? 2 : 0;
        // A second byte below A0 would encode a scalar under U+0800, which is overlong.
        if (c == 0xE0) return continues(1, 0xA0) && continues(2) ? 3 : 0;
        // A second byte above 9F would encode a surrogate. This test must come before the next
        // one, whose range includes ED.
        if (c == 0xED) return continues(1, 0x80, 0x9F) && continues(2) ? 3 : 0;
        if (c >= 0xE1 && c <= 0xEF) return continues(1) && continues(2) ? 3 : 0;
        // A second byte below 90 would be overlong, encoding a scalar under U+10000.
        if (c == 0xF0) return continues(1, 0x90) && continues(2) && continues(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return continues(1) && continues(2) && continues(3) ? 4 : 0;
        // A second byte above 8F would pass U+10FFFF.
        if (c == 0xF4) return continues(1, 0x80, 0x8F) && continues(2) && continues(3) ? 4 : 0;
        return 0;
    }

    // Starts just after the backslash and appends the decoded character to `text_`.
    bool escape() {
        if (at_ == end_) return false;
        const char c = *at_++;
        switch (c) {
            case '"':
            case '\\':
            case '/': text_.push_back(c); return true;
            case 'b': text_.push_back('\b'); return true;
            case 'f': text_.push_back('\f'); return true;
            case 'n': text_.push_back('\n'); return true;
            case 'r': text_.push_back('\r'); return true;
            case 't': text_.push_back('\t'); return true;
            case 'u': break;
            default: return false;
        }
        std::uint32_t unit = 0;
        if (!hexUnit(unit)) return false;
        // A low surrogate is valid only as the second half of a pair, which is consumed below.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate stands only before an escaped low one.
            std::uint32_t low = 0;
            if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') return false;
            at_ += 2;
            if (!hexUnit(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUTF8(text_, unit);
        return true;
    }

    // Reads exactly four hex digits, most significant first, so 00e9 gives 0xE9.
    bool hexUnit(std::uint32_t& unit) {
        if (end_ - at_ < 4) return false;
        unit = 0;
        for (int index = 0; index < 4; ++index) {
            const int digit = hexDigit(*at_++);
            if (digit < 0) return false;
            unit = unit << 4 | static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    const char* at_;
    const char* end_;
    EventHandler& handler_;
    // Shared by keys and string values, and reused so its capacity carries over between them.
    std::string text_;
    // For each open container, whether it is an object.
    std::vector<bool> open_;
};

}  // namespace

// True only when the whole text is one valid document and the handler accepted every event.
bool EventReader::read(std::string_view text, EventHandler& handler) {
    return Reader(text, handler).document();
}

}  // namespace kelvo::json
