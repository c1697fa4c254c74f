#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "KelvoCore/Support/TextOutput.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo::json {

// Objects keep their keys sorted, so every writer emits sorted keys.
using Value = nlohmann::json;

constexpr int maximumNestingDepth = 512;

class DecodingError : public std::runtime_error {
public:
    enum class Kind { dataCorrupted, keyNotFound, valueNotFound, typeMismatch };

    DecodingError(Kind kind, std::string path, const std::string& description);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The reason alone, without the path that `what()` puts before it: the text a reader may show.
    const std::string& description() const { return description_; }

private:
    Kind kind_;
    std::string path_;
    std::string description_;
};

// A value the writer cannot put into JSON text: a number that is not finite, or text that is not
// UTF-8.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compact text with sorted keys; `escapeSlashes` writes "/" as "\/" for formats that fix it.
// Floating-point numbers are written with the fewest digits that read back to the same double.
// Throws EncodingError.
std::string writeCompact(const Value& value, bool escapeSlashes = false);
// The same, indented: one member or element per line, two spaces per level, "key": value, empty
// objects and arrays as {} and [], no trailing newline.
std::string writePretty(const Value& value, bool escapeSlashes = false);

// The text of `writePretty`, written piece by piece for a document too large to build as one value
// first. Each object's keys must come in sorted order, as a value would hold them, and outlive the
// next key of their object; a key out of order throws std::logic_error. Throws EncodingError like
// the writer.
class PrettyWriter {
public:
    // `expectedBytes` is reserved for the text at once, for a writer that knows its rough size.
    explicit PrettyWriter(bool escapeSlashes = false, std::size_t expectedBytes = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The member whose value comes next.
    void key(std::string_view key);
    void string(std::string_view text);
    void integer(std::int64_t value);
    void boolean(bool value);
    // Throws EncodingError for a number that is not finite.
    void number(double value);
    // Any value, written whole.
    void value(const Value& value);

    std::string take() { return text_.take(); }

private:
    struct Level {
        bool isObject;
        bool isEmpty = true;
        std::string_view lastKey = {};
    };
    void beforeValue();
    // The line of the next member or element of the innermost level, after a comma unless it is
    // the first.
    void startLine(Level& level);
    void open(char bracket, bool isObject);
    void close(char bracket);

    TextOutput text_;
    bool escapeSlashes_;
    std::vector<Level> levels_;
};

// Parses a whole document; fails on bad syntax, invalid UTF-8, trailing content or nesting
// deeper than `maximumNestingDepth`.
Value parse(std::string_view text);

// The parts of a document that a decoder reads. A shaped parse builds only these: members an
// object shape does not name are checked for syntax and dropped unbuilt, and a container found
// where the shape expects another kind of value is built empty, so the reader still reports the
// same type mismatch without anything inside it having been built.
class Shape {
public:
    // A text, number, Boolean or null.
    static Shape scalar();
    // An object of which only the named members are read.
    static Shape object(std::vector<std::pair<std::string, Shape>> members);
    // An object whose named members are all scalars.
    static Shape scalars(std::initializer_list<std::string_view> keys);
    static Shape array(Shape element);
    // An object of any keys whose values share one shape.
    static Shape map(Shape value);
    // Any value, built whole.
    static const Shape& any();

    // The shape of the member `key` of an object; null when that member is not read.
    const Shape* member(std::string_view key) const;
    // The shape of an array's elements.
    const Shape* element() const { return kind_ == Kind::any ? this : child_.get(); }
    bool readsObjects() const { return kind_ == Kind::object || kind_ == Kind::map || kind_ == Kind::any; }
    bool readsArrays() const { return kind_ == Kind::array || kind_ == Kind::any; }

private:
    enum class Kind { scalar, object, array, map, any };
    explicit Shape(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::vector<std::pair<std::string, std::shared_ptr<const Shape>>> members_;
    // The element of an array, the value of a map.
    std::shared_ptr<const Shape> child_;
};

// Parses like `parse` but builds only what `shape` reads, and fails as corrupt once what it has
// built would take more than about `maximumBuiltBytes` of memory, so a document costs at most a
// fixed multiple of its decoder's size limit whatever it holds.
Value parse(std::string_view text, const Shape& shape, std::size_t maximumBuiltBytes);

// Where a value sits in its document, for error messages: a whole path, or a member of one. The
// text is only put together when an error needs it, so reading a valid document builds none.
class Path {
public:
    Path(const std::string& whole) : parent_(whole) {}
    Path(const char* whole) : parent_(whole) {}
    Path(std::string_view parent, std::string_view key) : parent_(parent), key_(key), isMember_(true) {}

    std::string text() const;

private:
    std::string_view parent_;
    std::string_view key_;
    bool isMember_ = false;
};

std::string readString(const Value& value, const Path& path);
bool readBool(const Value& value, const Path& path);
double readNumber(const Value& value, const Path& path);
std::int64_t readInt64(const Value& value, const Path& path, std::int64_t minimum, std::int64_t maximum);
UUID readUUID(const Value& value, const Path& path);

template <std::integral T>
T readInteger(const Value& value, const Path& path) {
    return static_cast<T>(readInt64(value, path, std::numeric_limits<T>::min(),
                                    static_cast<std::int64_t>(std::min<std::uint64_t>(
                                        std::numeric_limits<T>::max(), std::numeric_limits<std::int64_t>::max()))));
}

// Strict typed access to the members of one object. Unknown keys are ignored. A required
// member that is missing or null fails; an optional one that is missing or null is absent;
// a member of the wrong type always fails.
class ObjectReader {
public:
    explicit ObjectReader(const Value& object, std::string path = "");

    bool has(std::string_view key) const;
    const Value& value(std::string_view key) const;
    const Value* optionalValue(std::string_view key) const;

    std::string string(std::string_view key) const { return readString(value(key), member(key)); }
    bool boolean(std::string_view key) const { return readBool(value(key), member(key)); }
    double number(std::string_view key) const { return readNumber(value(key), member(key)); }
    UUID uuid(std::string_view key) const { return readUUID(value(key), member(key)); }
    template <std::integral T>
    T integer(std::string_view key) const { return readInteger<T>(value(key), member(key)); }
    ObjectReader object(std::string_view key) const { return ObjectReader(value(key), pathOf(key)); }
    const Value& array(std::string_view key) const;

    std::optional<std::string> optionalString(std::string_view key) const;
    std::optional<bool> optionalBoolean(std::string_view key) const;
    std::optional<double> optionalNumber(std::string_view key) const;
    std::optional<UUID> optionalUUID(std::string_view key) const;
    template <std::integral T>
    std::optional<T> optionalInteger(std::string_view key) const {
        const Value* member = optionalValue(key);
        if (!member) return std::nullopt;
        return readInteger<T>(*member, this->member(key));
    }

    std::string pathOf(std::string_view key) const;
    Path member(std::string_view key) const { return Path(path_, key); }
    const std::string& path() const { return path_; }

private:
    const Value& object_;
    std::string path_;
};

}  // namespace kelvo::json
