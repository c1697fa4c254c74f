#pragma once

#include <cstdint>
#include <string_view>

namespace kelvo::json {

// Receives a document's parts in order, as nlohmann's event parser hands them over. Any answer of
// false stops the reading.
class EventHandler {
public:
    virtual ~EventHandler() = default;

    virtual bool null() = 0;
    virtual bool boolean(bool value) = 0;
    // A whole number with a minus sign, "-0" included.
    virtual bool signedInteger(std::int64_t value) = 0;
    // A whole number without one.
    virtual bool unsignedInteger(std::uint64_t value) = 0;
    // A number with a fraction or an exponent.
    virtual bool floating(double value) = 0;
    // A text or key with its escapes read; the view holds only until the next part.
    virtual bool string(std::string_view text) = 0;
    virtual bool key(std::string_view key) = 0;
    virtual bool beginObject() = 0;
    virtual bool endObject() = 0;
    virtual bool beginArray() = 0;
    virtual bool endArray() = 0;
};

// A strict reader of JSON text for the common case, several times faster than the general parser.
// It accepts only documents that `parse` accepts, and hands over the same values; some of those it
// declines all the same, for the general parser to read: a leading byte-order mark, whole numbers
// beyond 64 bits, numbers with nonzero digits that are too small for any double but zero, and
// nesting deeper than `maximumNestingDepth`.
class EventReader {
public:
    EventReader() = delete;

    // Whether the whole text was read and the handler took every part.
    static bool read(std::string_view text, EventHandler& handler);
};

}  // namespace kelvo::json
