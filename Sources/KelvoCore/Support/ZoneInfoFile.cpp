/*
 * Turns the bytes of a TZif file into a ZoneInfoFile, or throws at the first thing out of place,
 * so a caller gets a whole file or none. The bytes are read front to back through one cursor that
 * cannot go back, so the reads must stay in the order of the format. A header gives the counts,
 * and the data block after it is read by those counts. From version 2 on, the first block is
 * stepped over and a second header, a block with 64-bit times and the footer are read instead.
 */
#include "KelvoCore/Support/ZoneInfoFile.hpp"

#include <stdexcept>

namespace kelvo {
namespace {

// Offsets beyond a day and a little are refused, as the format asks of its writers.
constexpr std::int32_t smallestOffset = -89999;
// 93599 is 25:59:59 east of UTC and -89999 is 24:59:59 west; both ends are themselves accepted.
constexpr std::int32_t largestOffset = 93599;

[[noreturn]] void refuse(const std::string& reason) {
    throw std::invalid_argument("zone file: " + reason);
}

// Does not own its bytes: the views it hands out point into the caller's buffer and must not
// outlive it.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    std::string_view take(std::size_t count) {
        // `at_` never passes the size, so this subtraction cannot wrap, whereas `at_ + count`
        // could.
        if (bytes_.size() - at_ < count) refuse("ends early");
        const std::string_view taken = bytes_.substr(at_, count);
        at_ += count;
        return taken;
    }

    // The first byte is the most significant: 00 00 01 02 gives 258. At most 8 bytes fit.
    std::uint64_t unsignedBigEndian(std::size_t width) {
        std::uint64_t value = 0;
        for (const char byte : take(width)) value = value << 8 | static_cast<unsigned char>(byte);
        return value;
    }

    // For widths 1 to 8; a width of 0 would shift by 64, which is undefined. With width 4, FF FF
    // FF FE moves up 32 bits and back down to give -2.
    std::int64_t signedBigEndian(std::size_t width) {
        // Two's complement: the top byte read carries the sign, spread by the arithmetic shift.
        const auto shift = static_cast<unsigned>(64 - 8 * width);
        return static_cast<std::int64_t>(unsignedBigEndian(width) << shift) >> shift;
    }

    std::size_t count() { return static_cast<std::size_t>(unsignedBigEndian(4)); }
    std::string_view rest() const { return bytes_.substr(at_); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

struct Header {
    char version = 0;
    std::size_t utcIndicators = 0;
    std::size_t standardIndicators = 0;
    std::size_t leapSeconds = 0;
    std::size_t transitions = 0;
    std::size_t types = 0;
    std::size_t characters = 0;

    // Two transitions, two types and 8 characters with 4-byte times take 2 * 5 + 2 * 6 + 8 = 30
    // bytes.
    std::size_t dataSize(std::size_t timeSize) const {
        return transitions * (timeSize + 1) + types * 6 + characters + leapSeconds * (timeSize + 4) +
               standardIndicators + utcIndicators;
    }
};

Header readHeader(ByteReader& reader) {
    if (reader.take(4) != "TZif") refuse("not a TZif file");
    Header header;
    header.version = reader.take(1)[0];
    if (header.version != 0 && header.version < '2') refuse("unknown version");
    reader.take(15);
    // The six counts stand in this order in the file, which is not the order of the data they
    // count.
    header.utcIndicators = reader.count();
    header.standardIndicators = reader.count();
    header.leapSeconds = reader.count();
    header.transitions = reader.count();
    header.types = reader.count();
    header.characters = reader.count();
    // Transitions name their type in a single byte, so more than 256 could not be reached.
    if (header.types == 0 || header.types > 256) refuse("needs between 1 and 256 local time types");
    if (header.characters == 0) refuse("has no abbreviations");
    if ((header.utcIndicators != 0 && header.utcIndicators != header.types) ||
        (header.standardIndicators != 0 && header.standardIndicators != header.types)) {
        refuse("has indicators for some local time types only");
    }
    return header;
}

ZoneInfoFile readData(ByteReader& reader, const Header& header, std::size_t timeSize) {
    if (header.leapSeconds != 0) refuse("counts leap seconds");
    // Must come before the resize, so that large counts in a short file are refused before memory
    // is set aside for them.
    if (reader.rest().size() < header.dataSize(timeSize)) refuse("ends early");
    ZoneInfoFile file;
    file.transitions.resize(header.transitions);
    for (std::size_t index = 0; index < header.transitions; ++index) {
        file.transitions[index].at = reader.signedBigEndian(timeSize);
        // Equal times are refused too, so the order is strict.
        if (index > 0 && file.transitions[index].at <= file.transitions[index - 1].at) {
            refuse("has transitions out of order");
        }
    }
    // The types follow as an array of their own after the last time, hence the second loop.
    for (ZoneInfoFile::Transition& transition : file.transitions) {
        transition.type = static_cast<unsigned char>(reader.take(1)[0]);
        if (transition.type >= header.types) refuse("names a local time type it does not have");
    }
    // Kept aside because the characters come only after the last type.
    std::vector<std::size_t> abbreviationStarts;
    for (std::size_t index = 0; index < header.types; ++index) {
        ZoneInfoFile::LocalTimeType type;
        const std::int64_t offset = reader.signedBigEndian(4);
        if (offset < smallestOffset || offset > largestOffset) refuse("has an offset beyond a day");
        type.utcOffset = static_cast<std::int32_t>(offset);
        const auto daylight = static_cast<unsigned char>(reader.take(1)[0]);
        if (daylight > 1) refuse("has a daylight-saving flag that is neither 0 nor 1");
        type.isDaylightSaving = daylight == 1;
        abbreviationStarts.push_back(static_cast<unsigned char>(reader.take(1)[0]));
        file.types.push_back(std::move(type));
    }
    const std::string_view characters = reader.take(header.characters);
    for (std::size_t index = 0; index < header.types; ++index) {
        const std::size_t start = abbreviationStarts[index];
        // An abbreviation runs to the next zero byte and may begin inside another: start 1 in
        // "LMT\0" gives "MT".
        const std::size_t end = start < characters.size() ? characters.find('\0', start) : std::string_view::npos;
        if (end == std::string_view::npos) refuse("has an abbreviation outside its characters");
        file.types[index].abbreviation = std::string(characters.substr(start, end - start));
    }
    // The indicators are not kept, but must be passed to reach the footer.
    reader.take(header.standardIndicators + header.utcIndicators);
    return file;
}

}  // namespace

ZoneInfoFile ZoneInfoFile::parse(std::string_view bytes) {
    ByteReader reader(bytes);
    const Header first = readHeader(reader);
    // A version 1 file ends here with 32-bit times and an empty footer.
    if (first.version == 0) return readData(reader, first, 4);
    // From version 2 on, the same data follows again with 64-bit times, then the footer.
    if (reader.rest().size() < first.dataSize(4)) refuse("ends early");
    // The size comes from the first header's own counts, which may differ from the second's.
    reader.take(first.dataSize(4));
    const Header second = readHeader(reader);
    ZoneInfoFile file = readData(reader, second, 8);
    // The footer stands between two newlines; with nothing between them it is empty. Bytes after
    // the second are not looked at.
    if (reader.take(1) != "\n") refuse("has no footer");
    const std::string_view rest = reader.rest();
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) refuse("has an unterminated footer");
    file.footer = std::string(rest.substr(0, end));
    return file;
}

}  // namespace kelvo
