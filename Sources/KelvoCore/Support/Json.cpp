/*
 * Reads and writes JSON around nlohmann's value type. Reading first scans the text for its depth,
 * then builds either the whole document or just the parts a shape names, within a budget of bytes;
 * the typed readers then take values out and report failures with a path. Writing goes through one
 * set of append functions, shared by the functions that print a finished value and by the writer
 * that streams a document piece by piece, so both lay out numbers, strings and lines alike.
 * Library exceptions from parsing leave as DecodingError.
 */
#include "KelvoCore/Support/Json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <unicode/utf8.h>

#include "KelvoCore/Support/JsonPlainRun.hpp"

namespace kelvo::json {
namespace {

// The parser itself does not recurse, but everything that walks the result does; refuse deep
// documents before building them.
bool nestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        // Brackets inside a string are text and must not count, so strings are followed to their
        // closing quote.
        if (inString) {
            // The character after a backslash is passed over unseen. In "a\"b" the middle quote
            // therefore does not end the string, and in "a\\" the second backslash does not escape
            // the quote after it.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // Stops at the first bracket beyond the limit; a document exactly at the limit passes.
            if (++depth > maximumNestingDepth) return false;
        } else if (c == ']' || c == '}') {
            // Stray closing brackets can take this below zero. That needs no check here, since the
            // parser that runs next rejects such text.
            --depth;
        }
    }
    return true;
}

std::string describe(const Value& value) {
    return std::string(value.type_name());
}

[[noreturn]] void mismatch(const Path& path, const char* expected, const Value& value) {
    throw DecodingError(DecodingError::Kind::typeMismatch, path.text(),
                        std::string("expected ") + expected + ", found " + describe(value));
}

// Runs before the type checks, so that a null is reported as a missing value and not as a wrong
// type.
void requireNotNull(const Value& value, const Path& path) {
    if (value.is_null()) throw DecodingError(DecodingError::Kind::valueNotFound, path.text(), "value is null");
}

// The library's own number writer does not always find the shortest digits, so numbers are
// written from the shortest digits of std::to_chars in the library's layout: fixed notation, with
// ".0" on whole numbers, for values from 0.0001 up to 15 integer digits, else "d.ddde+XX".
void appendDouble(TextOutput& out, double value) {
    if (!std::isfinite(value)) throw EncodingError("a number that is not finite has no JSON form");
    // Asks for the sign bit instead of comparing with zero, so that negative zero keeps its sign
    // and is written "-0.0".
    if (std::signbit(value)) out.put('-');
    if (value == 0) {
        out.put("0.0");
        return;
    }
    char buffer[32];
    // Without a precision, to_chars gives the fewest digits that read back as the same double. The
    // longest result has well under 32 characters.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t exponentMark = scientific.find('e');
    // Collects the digits without their point: "1.25e+02" gives the digits "125" and the exponent
    // 2. A single digit has no point, and then the exponent mark is at index 1.
    std::string digits(1, scientific.front());
    if (exponentMark > 1) digits += scientific.substr(2, exponentMark - 2);
    const bool negativeExponent = scientific[exponentMark + 1] == '-';
    int exponent = 0;
    // Starts behind the sign, because from_chars does not accept a plus; the minus is applied
    // afterwards.
    std::from_chars(scientific.data() + exponentMark + 2, scientific.data() + scientific.size(), exponent);
    if (negativeExponent) exponent = -exponent;

    constexpr int smallestFixedPoint = -3;
    constexpr int largestFixedPoint = 15;
    const int count = static_cast<int>(digits.size());
    const int point = exponent + 1;  // position of the decimal point after the first digit
    // A whole number, with zeros added up to the point: 1200 has the digits "12" and the point at
    // 4, so two zeros follow, then ".0".
    if (count <= point && point <= largestFixedPoint) {
        out.put(digits);
        out.fill(static_cast<std::size_t>(point - count), '0');
        out.put(".0");
    } else if (0 < point && point <= largestFixedPoint) {
        // The point falls among the digits: "125" with the point at 1 becomes "1.25".
        out.put(digits.substr(0, static_cast<std::size_t>(point)));
        out.put('.');
        out.put(digits.substr(static_cast<std::size_t>(point)));
    } else if (smallestFixedPoint <= point && point <= 0) {
        // A point at or before the first digit: 0.000125 has the digits "125" and the point at -3,
        // so three zeros go between "0." and the digits.
        out.put("0.");
        out.fill(static_cast<std::size_t>(-point), '0');
        out.put(digits);
    } else {
        // Too large or too small for fixed notation. The exponent gets at least two digits, so
        // 0.00001 is "1e-05" and ten to the fifteenth is "1e+15".
        out.put(digits.front());
        if (count > 1) {
            out.put('.');
            out.put(digits.substr(1));
        }
        out.put('e');
        out.put(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out.put('0');
        out.put(std::to_string(magnitude));
    }
}

// Written straight into the output: escapes only what JSON requires (quote, backslash, control
// characters, "/" on request), with lower-case hex, and copies all other text as it stands.
void appendString(TextOutput& out, std::string_view text, bool escapeSlashes) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    out.put('"');
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t copied = 0;  // start of the run not yet copied
    std::size_t index = 0;
    while (index < size) {
        index += plainRunLength(text.data() + index, size - index, escapeSlashes);
        if (index == size) break;
        const std::uint8_t byte = bytes[index];
        if (byte >= 0x80) {
            // One whole scalar; a window of at most four bytes keeps ICU's int32 offsets small.
            const auto window = static_cast<std::int32_t>(std::min<std::size_t>(4, size - index));
            std::int32_t length = 0;
            UChar32 scalar = 0;
            U8_NEXT(bytes + index, length, window, scalar);
            // ICU marks a malformed or cut-off sequence with a negative scalar. The exception
            // leaves the output half written.
            if (scalar < 0) throw EncodingError("text that is not UTF-8 has no JSON form");
            // Only steps over the scalar; its bytes stay in the pending run and are copied with it
            // later.
            index += static_cast<std::size_t>(length);
            continue;
        }
        const bool slash = byte == '/' && escapeSlashes;
        // A run can end at a byte that needs no escape. It joins the pending text and the scan
        // goes on behind it.
        if (byte >= 0x20 && byte != '"' && byte != '\\' && !slash) {
            ++index;
            continue;
        }
        // The text in front of the escape has to go out first. For a"b this writes a, then the
        // backslash and the quote; the next run begins at b.
        out.put(text.substr(copied, index - copied));
        out.put('\\');
        switch (byte) {
            case '\b': out.put('b'); break;
            case '\t': out.put('t'); break;
            case '\n': out.put('n'); break;
            case '\f': out.put('f'); break;
            case '\r': out.put('r'); break;
            case '"':
            case '\\':
            case '/': out.put(static_cast<char>(byte)); break;
            default:
                out.put("u00");
                out.put(hexDigits[byte >> 4]);
                out.put(hexDigits[byte & 0xF]);
                break;
        }
        copied = ++index;
    }
    // The tail after the last escape, or the whole text when nothing was escaped.
    out.put(text.substr(copied));
    out.put('"');
}

void appendInteger(TextOutput& out, auto value) {
    // Enough for any 64-bit value, whose longest form, the smallest signed one, has 20 characters.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.put({buffer, static_cast<std::size_t>(written.ptr - buffer)});
}

// A line break and the indentation of as many levels as documents commonly reach, so that the
// start of a line is one copy; the comma before it is for every line after a first.
constexpr std::size_t runLevels = 16;
constexpr auto lineStartRun = [] {
    std::array<char, 2 + 2 * runLevels> run{};
    run.fill(' ');
    run[0] = ',';
    run[1] = '\n';
    return run;
}();

void appendLineStart(TextOutput& out, std::size_t level, bool afterComma) {
    const std::size_t lead = afterComma ? 2 : 1;
    // The run begins with the comma and then the line break, so leaving the comma out means
    // starting one character later. At level 2 after a comma it copies six characters: comma, line
    // break and four spaces.
    out.put({lineStartRun.data() + 2 - lead, lead + 2 * std::min(level, runLevels)});
    if (level > runLevels) out.fill(2 * (level - runLevels), ' ');
}

// Whether `key` sorts after `previous` as strings compare; written out because neighbouring keys
// mostly differ in their first letter, where a loop ends at once.
bool sortsAfter(std::string_view key, std::string_view previous) {
    const std::size_t common = std::min(key.size(), previous.size());
    for (std::size_t index = 0; index < common; ++index) {
        // Compared as unsigned bytes, as std::string does, so that bytes of non-ASCII text sort
        // after ASCII whether or not char is signed.
        const auto mine = static_cast<unsigned char>(key[index]);
        const auto theirs = static_cast<unsigned char>(previous[index]);
        if (mine != theirs) return mine > theirs;
    }
    // One key begins with the other, or they are equal. The longer one sorts after; equal keys
    // give false, which is how `PrettyWriter::key` notices a duplicate.
    return key.size() > previous.size();
}

// `indent` below zero writes compact text; otherwise members and elements go on lines of their own,
// indented by two spaces per level, with ": " after each key.
void appendValue(TextOutput& out, const Value& value, bool escapeSlashes, int indent) {
    const bool pretty = indent >= 0;
    // In pretty text each entry starts a line, the first without a comma. Compact text needs only
    // the comma between entries.
    auto startLine = [&](bool first) {
        if (pretty) appendLineStart(out, static_cast<std::size_t>(indent) + 1, !first);
        else if (!first) out.put(',');
    };
    auto endLine = [&] {
        if (pretty) appendLineStart(out, static_cast<std::size_t>(indent), false);
    };
    switch (value.type()) {
        case Value::value_t::object: {
            out.put('{');
            // An empty object stays on one line as "{}", without the line break that `endLine`
            // would add. Empty arrays do the same.
            if (value.empty()) {
                out.put('}');
                return;
            }
            bool first = true;
            for (auto member = value.begin(); member != value.end(); ++member) {
                startLine(first);
                first = false;
                appendString(out, member.key(), escapeSlashes);
                out.put(pretty ? ": " : ":");
                // Compact text passes the negative indent on unchanged, which keeps the whole
                // subtree compact.
                appendValue(out, member.value(), escapeSlashes, pretty ? indent + 1 : indent);
            }
            endLine();
            out.put('}');
            return;
        }
        case Value::value_t::array: {
            out.put('[');
            if (value.empty()) {
                out.put(']');
                return;
            }
            bool first = true;
            for (const Value& element : value) {
                startLine(first);
                first = false;
                appendValue(out, element, escapeSlashes, pretty ? indent + 1 : indent);
            }
            endLine();
            out.put(']');
            return;
        }
        case Value::value_t::string:
            appendString(out, value.get_ref<const std::string&>(), escapeSlashes);
            return;
        case Value::value_t::number_float:
            appendDouble(out, value.get<double>());
            return;
        case Value::value_t::binary:
        case Value::value_t::discarded:
            throw EncodingError("binary and discarded values have no JSON form");
        case Value::value_t::number_integer:
            appendInteger(out, value.get<Value::number_integer_t>());
            return;
        case Value::value_t::number_unsigned:
            appendInteger(out, value.get<Value::number_unsigned_t>());
            return;
        case Value::value_t::boolean:
            out.put(value.get<bool>() ? "true" : "false");
            return;
        case Value::value_t::null:
            out.put("null");
            return;
    }
}

[[noreturn]] void corrupt(const std::string& description) {
    throw DecodingError(DecodingError::Kind::dataCorrupted, "", description);
}

void requireNestingWithinLimit(std::string_view text) {
    if (!nestingWithinLimit(text)) corrupt("nesting deeper than 512 levels");
}

// Builds the parts of a document that a shape reads, as nlohmann's own DOM builder would, while
// counting roughly what the built values take: a container's table, an array slot (with room
// to grow), an object member's tree node with its key, a text's heap block.
class ShapedBuilder {
public:
    ShapedBuilder(const Shape& root, std::size_t maximumBuiltBytes) : root_(root), budget_(maximumBuiltBytes) {}

    Value result;

    bool null() { return scalar(nullptr, 0); }
    bool boolean(bool value) { return scalar(value, 0); }
    bool number_integer(Value::number_integer_t value) { return scalar(value, 0); }
    bool number_unsigned(Value::number_unsigned_t value) { return scalar(value, 0); }
    bool number_float(Value::number_float_t value, const std::string&) { return scalar(value, 0); }
    // The text is moved out of the parser's buffer, so its size is read before: the order in which
    // arguments are evaluated is not fixed.
    bool string(std::string& text) {
        const std::size_t size = text.size();
        return scalar(std::move(text), textBytes + size);
    }
    bool binary(Value::binary_t&) { return scalar(nullptr, 0); }  // JSON text has none
    bool start_object(std::size_t) { return open(Value::value_t::object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::value_t::array); }
    bool end_array() { return close(); }

    bool key(std::string& key) {
        // A key inside a value that is being skipped has no slot, and its frame is not on the
        // stack.
        if (skipping_ > 0) return true;
        const Frame& top = frames_.back();
        pendingShape_ = top.shape->member(key);
        // A member the shape does not name leaves no pending shape, so `place` gives its value no
        // slot and the value is passed over.
        if (!pendingShape_) return true;
        charge(memberBytes + key.size());
        // Creates the member as null, to be filled by the event that follows. A repeated key finds
        // the same slot again, so its last value wins, though each occurrence is charged.
        pendingSlot_ = &(*top.container)[key];
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
        // Throws instead of returning false, so the result of `sax_parse` can be ignored without
        // missing a syntax error.
        corrupt(error.what());
    }

private:
    static constexpr std::size_t containerBytes = 64;
    static constexpr std::size_t elementBytes = 32;
    static constexpr std::size_t memberBytes = 96;
    static constexpr std::size_t textBytes = 48;

    // A container being filled and the shape for its contents. The pointers stay good while arrays
    // grow: an array gets elements only while it is the top frame, when no other frame points into
    // it.
    struct Frame {
        Value* container;
        const Shape* shape;
    };
    struct Place {
        Value* slot;  // null when the value is not built
        const Shape* shape;
    };

    // Finds where the next value goes: the result itself at the start, a new last element in an
    // array, or the slot that `key` prepared in an object. It appends or uses up that slot, so it
    // must be called once per value.
    Place place() {
        if (frames_.empty()) return {&result, &root_};
        const Frame& top = frames_.back();
        if (top.container->is_array()) {
            charge(elementBytes);
            top.container->push_back(nullptr);
            return {&top.container->back(), top.shape->element()};
        }
        // A key the shape does not name gives a null slot. The pending pair is then cleared, as it
        // serves one value only.
        Place member{pendingShape_ ? pendingSlot_ : nullptr, pendingShape_};
        pendingSlot_ = nullptr;
        pendingShape_ = nullptr;
        return member;
    }

    bool scalar(Value value, std::size_t bytes) {
        if (skipping_ > 0) return true;
        const Place target = place();
        if (!target.slot) return true;
        // Numbers, Booleans and null charge nothing here, because they live in the slot that was
        // charged when it was made.
        charge(bytes);
        *target.slot = std::move(value);
        return true;
    }

    bool open(Value::value_t kind) {
        if (skipping_ > 0) {
            // Counts depth so that the matching bracket ends the skip. For an unnamed member
            // holding [[1], 2] the count goes 1, 2, 1, 0, and building resumes.
            ++skipping_;
            return true;
        }
        const Place target = place();
        if (!target.slot) {
            skipping_ = 1;
            return true;
        }
        charge(containerBytes);
        *target.slot = Value(kind);
        // A container where the shape expects something else is kept but left empty. A typed
        // reader then reports the wrong type it found, rather than a missing key.
        const bool read = kind == Value::value_t::object ? target.shape->readsObjects() : target.shape->readsArrays();
        if (read) frames_.push_back({target.slot, target.shape});
        else skipping_ = 1;
        return true;
    }

    bool close() {
        // Undoes just what the matching `open` did, which either raised the skip count or pushed a
        // frame.
        if (skipping_ > 0) --skipping_;
        else frames_.pop_back();
        return true;
    }

    void charge(std::size_t bytes) {
        // A running total that is never lowered, not even when a repeated key replaces a value.
        // Skipped parts add nothing, so a large document can pass if little of it is read.
        built_ += bytes;
        if (built_ > budget_) corrupt("document takes more than " + std::to_string(budget_) + " bytes to read");
    }

    // Held by reference, and the frames point into its children, so the shape must outlive the
    // builder.
    const Shape& root_;
    std::size_t budget_;
    std::size_t built_ = 0;
    std::vector<Frame> frames_;
    // Depth inside a value that is not built; zero while building.
    std::size_t skipping_ = 0;
    Value* pendingSlot_ = nullptr;
    const Shape* pendingShape_ = nullptr;
};

}  // namespace

Shape Shape::scalar() {
    return Shape(Kind::scalar);
}

Shape Shape::object(std::vector<std::pair<std::string, Shape>> members) {
    Shape shape(Kind::object);
    for (auto& [key, member] : members) {
        // Children sit behind shared pointers to constant shapes, so a copied shape shares its
        // subtree instead of duplicating it.
        shape.members_.emplace_back(std::move(key), std::make_shared<const Shape>(std::move(member)));
    }
    return shape;
}

Shape Shape::scalars(std::initializer_list<std::string_view> keys) {
    std::vector<std::pair<std::string, Shape>> members;
    for (std::string_view key : keys) members.emplace_back(std::string(key), scalar());
    return object(std::move(members));
}

Shape Shape::array(Shape element) {
    Shape shape(Kind::array);
    shape.child_ = std::make_shared<const Shape>(std::move(element));
    return shape;
}

Shape Shape::map(Shape value) {
    Shape shape(Kind::map);
    shape.child_ = std::make_shared<const Shape>(std::move(value));
    return shape;
}

const Shape& Shape::any() {
    static const Shape shape(Kind::any);
    return shape;
}

const Shape* Shape::member(std::string_view key) const {
    // This kind is its own child for every key, so a single shape covers a subtree of any depth.
    if (kind_ == Kind::any) return this;
    if (kind_ == Kind::map) return child_.get();
    // Searched in order, so the first of two equal names counts. Scalar and array shapes have no
    // members and end in null.
    for (const auto& [name, shape] : members_) {
        if (name == key) return shape.get();
    }
    return nullptr;
}

// The base class is initialized first and reads `path` for the message; only after that is it
// moved into the field. An empty path is shown as "<root>".
DecodingError::DecodingError(Kind kind, std::string path, const std::string& description)
    : std::runtime_error((path.empty() ? std::string("<root>") : path) + ": " + description),
      kind_(kind),
      path_(std::move(path)),
      description_(description) {}

std::string writeCompact(const Value& value, bool escapeSlashes) {
    TextOutput text;
    // Any negative indent means compact; `writePretty` starts at level 0 instead.
    appendValue(text, value, escapeSlashes, -1);
    return text.take();
}

std::string writePretty(const Value& value, bool escapeSlashes) {
    TextOutput text;
    appendValue(text, value, escapeSlashes, 0);
    return text.take();
}

PrettyWriter::PrettyWriter(bool escapeSlashes, std::size_t expectedBytes)
    : text_(expectedBytes), escapeSlashes_(escapeSlashes) {}

// Puts the next entry of a container on its own line, with a comma unless it is the first.
// Clearing `isEmpty` also tells `close` that the closing bracket needs a line of its own.
void PrettyWriter::startLine(Level& level) {
    appendLineStart(text_, levels_.size(), !level.isEmpty);
    level.isEmpty = false;
}

void PrettyWriter::beforeValue() {
    if (levels_.empty() || levels_.back().isObject) return;  // a key has placed an object's member
    startLine(levels_.back());
}

void PrettyWriter::open(char bracket, bool isObject) {
    // Done before the new level is pushed, so the bracket is placed as an entry of the container
    // around it.
    beforeValue();
    text_.put(bracket);
    levels_.push_back({.isObject = isObject});
}

void PrettyWriter::close(char bracket) {
    // Read before the level is popped. The closing bracket then lines up with the outer level, and
    // an empty container stays "{}" or "[]" as in `appendValue`.
    const bool wasEmpty = levels_.back().isEmpty;
    levels_.pop_back();
    if (!wasEmpty) appendLineStart(text_, levels_.size(), false);
    text_.put(bracket);
}

void PrettyWriter::beginObject() {
    open('{', true);
}

void PrettyWriter::endObject() {
    close('}');
}

void PrettyWriter::beginArray() {
    open('[', false);
}

void PrettyWriter::endArray() {
    close(']');
}

// Needs an open object and must be followed by exactly one value. Keys have to rise strictly, so a
// repeated one throws just like one out of order.
void PrettyWriter::key(std::string_view key) {
    Level& level = levels_.back();
    if (!level.isEmpty && !sortsAfter(key, level.lastKey)) throw std::logic_error("keys out of order");
    startLine(level);
    level.lastKey = key;
    appendString(text_, key, escapeSlashes_);
    text_.put(": ");
}

// Like the other value writers it places itself first: on a new line in an array, right behind the
// key in an object.
void PrettyWriter::string(std::string_view text) {
    beforeValue();
    appendString(text_, text, escapeSlashes_);
}

void PrettyWriter::integer(std::int64_t value) {
    beforeValue();
    appendInteger(text_, value);
}

void PrettyWriter::boolean(bool value) {
    beforeValue();
    if (value) text_.put("true");
    else text_.put("false");
}

void PrettyWriter::number(double value) {
    beforeValue();
    appendDouble(text_, value);
}

void PrettyWriter::value(const Value& value) {
    beforeValue();
    // The number of open containers is the level the value stands at. Inside one object that is 1,
    // so the value's own members are indented by four spaces and its closing bracket by two.
    appendValue(text_, value, escapeSlashes_, static_cast<int>(levels_.size()));
}

// The depth is checked before anything is built. Syntax errors of the library leave as
// DecodingError with an empty path, so callers need to catch one type.
Value parse(std::string_view text) {
    requireNestingWithinLimit(text);
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        corrupt(error.what());
    }
}

// Reads like the plain `parse`, but the builder receives the parser's events and keeps only what
// the shape names. Unnamed parts must still be valid JSON, and a document over the budget throws
// as soon as the total passes it.
Value parse(std::string_view text, const Shape& shape, std::size_t maximumBuiltBytes) {
    requireNestingWithinLimit(text);
    ShapedBuilder builder(shape, maximumBuiltBytes);
    try {
        static_cast<void>(Value::sax_parse(text.begin(), text.end(), &builder));
    } catch (const nlohmann::json::exception& error) {
        corrupt(error.what());
    }
    return std::move(builder.result);
}

std::string readString(const Value& value, const Path& path) {
    requireNotNull(value, path);
    if (!value.is_string()) mismatch(path, "a string", value);
    return value.get<std::string>();
}

bool readBool(const Value& value, const Path& path) {
    requireNotNull(value, path);
    if (!value.is_boolean()) mismatch(path, "a Boolean", value);
    return value.get<bool>();
}

// Accepts integers as well as fractions. Integers beyond 2^53 may be rounded, as a double cannot
// hold each of them.
double readNumber(const Value& value, const Path& path) {
    requireNotNull(value, path);
    if (!value.is_number()) mismatch(path, "a number", value);
    return value.get<double>();
}

// Takes all three number forms the parser produces, so a whole number written as 3.0 or 1e3 is
// read as an integer too.
std::int64_t readInt64(const Value& value, const Path& path, std::int64_t minimum, std::int64_t maximum) {
    requireNotNull(value, path);
    auto outOfRange = [&] {
        throw DecodingError(DecodingError::Kind::dataCorrupted, path.text(), "number " + value.dump() + " does not fit");
    };
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(maximum)) outOfRange();
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < minimum || number > maximum) outOfRange();
        return number;
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Refuses fractions such as 2.5 instead of dropping their decimals.
        if (std::trunc(number) != number) outOfRange();
        // The largest int64 rounds up to 2^63 when made a double, so comparing with `maximum`
        // alone would let 2^63 through, and the conversion below would overflow.
        if (number < static_cast<double>(minimum) || number >= 9223372036854775808.0 ||
            number > static_cast<double>(maximum)) {
            outOfRange();
        }
        return static_cast<std::int64_t>(number);
    }
    mismatch(path, "an integer", value);
}

UUID readUUID(const Value& value, const Path& path) {
    const std::string text = readString(value, path);
    if (auto uuid = UUID::parse(text)) return *uuid;
    throw DecodingError(DecodingError::Kind::dataCorrupted, path.text(), "invalid UUID text \"" + text + "\"");
}

// Refuses anything but an object at once, so that the lookups can search for keys without checking
// the type again.
ObjectReader::ObjectReader(const Value& object, std::string path) : object_(object), path_(std::move(path)) {
    requireNotNull(object_, path_);
    if (!object_.is_object()) mismatch(path_, "an object", object_);
}

// Joins the parts only when asked, which the readers here do when they raise an error. A path that
// is no member is its parent text alone, and a member of the root is its key alone; otherwise "a"
// and "b" give "a.b".
std::string Path::text() const {
    if (!isMember_ || parent_.empty()) return std::string(isMember_ ? key_ : parent_);
    std::string whole;
    whole.reserve(parent_.size() + 1 + key_.size());
    return whole.append(parent_).append(".").append(key_);
}

std::string ObjectReader::pathOf(std::string_view key) const {
    return member(key).text();
}

// A member that is present but null counts as absent.
bool ObjectReader::has(std::string_view key) const {
    const Value* member = optionalValue(key);
    return member != nullptr;
}

const Value* ObjectReader::optionalValue(std::string_view key) const {
    const auto found = object_.find(key);
    // Missing and null are treated alike here, unlike in `value`, which throws a different kind of
    // error for each.
    if (found == object_.end() || found->is_null()) return nullptr;
    return &*found;
}

// For required members: a missing key throws keyNotFound and a null one valueNotFound, so the
// reference returned never holds null.
const Value& ObjectReader::value(std::string_view key) const {
    const auto found = object_.find(key);
    if (found == object_.end()) {
        throw DecodingError(DecodingError::Kind::keyNotFound, pathOf(key), "required key is missing");
    }
    requireNotNull(*found, member(key));
    return *found;
}

const Value& ObjectReader::array(std::string_view key) const {
    const Value& member = value(key);
    if (!member.is_array()) mismatch(pathOf(key), "an array", member);
    return member;
}

// Only a missing or null member gives an empty result; one of the wrong type still throws. The
// other optional readers follow the same rule.
std::optional<std::string> ObjectReader::optionalString(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    // Written with `this->` because the local variable hides the method of the same name.
    return readString(*member, this->member(key));
}

std::optional<bool> ObjectReader::optionalBoolean(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    return readBool(*member, this->member(key));
}

std::optional<double> ObjectReader::optionalNumber(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    return readNumber(*member, this->member(key));
}

std::optional<UUID> ObjectReader::optionalUUID(std::string_view key) const {
    const Value* member = optionalValue(key);
    if (!member) return std::nullopt;
    return readUUID(*member, this->member(key));
}

}  // namespace kelvo::json
