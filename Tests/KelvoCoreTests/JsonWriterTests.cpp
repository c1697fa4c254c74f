/*
 * Holds the JSON writers to a slower reference that quotes text with the library's own dump, over
 * thousands of random values. RandomValues draws a value, then written or writtenInPieces and
 * writtenByReference each turn it into optional text, where nullopt stands for an EncodingError.
 * Comparing the optionals therefore checks the bytes and the refusals at once. The reference takes
 * its floats from json::writeCompact, so a wrong digit there would show on both sides and go
 * unnoticed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {
namespace {

// The writer as first built: every text quoted by the JSON library's own dump, "/" escaped
// afterwards, numbers left to the writer's own digits.
void appendReference(std::string& out, const json::Value& value, bool escapeSlashes, int indent) {
    // The indent carries the mode as well as the level: -1 means compact and is handed down
    // unchanged, while pretty writing starts at 0 and gains one for each container entered.
    const bool pretty = indent >= 0;
    const auto newline = [&](int level) {
        if (!pretty) return;
        out.push_back('\n');
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    const auto appendText = [&](const std::string& text) {
        std::string quoted;
        try {
            quoted = json::Value(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        } catch (const nlohmann::json::exception&) {
            throw json::EncodingError("not UTF-8");
        }
        // Going byte by byte is enough, because no byte of a multi-byte UTF-8 character equals
        // "/". The dump leaves "/" bare, so each one gains exactly one backslash.
        for (char c : quoted) {
            if (c == '/' && escapeSlashes) out.push_back('\\');
            out.push_back(c);
        }
    };
    const int inner = pretty ? indent + 1 : indent;
    if (value.is_object() || value.is_array()) {
        out.push_back(value.is_object() ? '{' : '[');
        bool first = true;
        // Iterators are used instead of a range loop because the key is needed too; key() throws
        // for array elements, so it is asked for objects only.
        for (auto member = value.begin(); member != value.end(); ++member) {
            if (!first) out.push_back(',');
            first = false;
            newline(indent + 1);
            if (value.is_object()) {
                appendText(member.key());
                out += pretty ? ": " : ":";
            }
            appendReference(out, member.value(), escapeSlashes, inner);
        }
        // An empty container stays "{}" or "[]" even in pretty mode. Otherwise the closing bracket
        // goes back to the container's own level, one less than its members.
        if (!value.empty()) newline(indent);
        out.push_back(value.is_object() ? '}' : ']');
    } else if (value.is_string()) {
        appendText(value.get<std::string>());
    } else if (value.is_number_float()) {
        out += json::writeCompact(value);
    } else {
        out += value.dump();
    }
}

std::string reference(const json::Value& value, bool escapeSlashes, bool pretty) {
    std::string out;
    appendReference(out, value, escapeSlashes, pretty ? 0 : -1);
    return out;
}

class RandomValues {
public:
    // A fixed seed repeats the same values on every run with one standard library; the
    // distributions may draw differently in another.
    explicit RandomValues(unsigned seed) : random_(seed) {}

    // Gives 0 to below - 1, so below has to be at least 1.
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    // Runs of plain text, every escape, every control character, "/", DEL, two- to four-byte
    // characters up to the last scalar, and now and then a byte sequence that is not UTF-8.
    std::string text(bool allowInvalid) {
        static const char* const pieces[] = {
            "a", "Kelvo 日子", "/", "//", "\"", "\\", "\b", "\f", "\n", "\r", "\t", "\x7f", "é", "€",
            "\xF0\x9F\x98\x80",  // U+1F600
            "\xF4\x8F\xBF\xBF",  // U+10FFFF
            "\xEF\xBF\xBF",      // U+FFFF
            "\u2028", "<\\/script>", "0123456789abcdef",
        };
        static const char* const broken[] = {
            "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xFF", "\xF0\x9F\x98",
        };
        std::string result;
        const int count = number(8);
        for (int index = 0; index < count; ++index) {
            // About one piece in six is a single control character, NUL included, which has to be
            // pushed as a char since a C string would end at it.
            if (number(6) == 0) {
                result.push_back(static_cast<char>(number(0x20)));
            } else {
                result += pieces[number(std::size(pieces))];
            }
        }
        // The draw is made only when invalid text is allowed, so the flag also changes every value
        // drawn afterwards.
        if (allowInvalid && number(20) == 0) {
            // The place counts bytes, so it may split a character. The + 1 allows the very end and
            // keeps the bound at 1 for an empty text.
            const auto at = static_cast<std::size_t>(number(static_cast<int>(result.size()) + 1));
            result.insert(at, broken[number(std::size(broken))]);
        }
        return result;
    }

    json::Value value(int depth, bool allowInvalid) {
        // From depth 4 on only the six scalar cases can be drawn, which is what ends the
        // recursion.
        switch (number(depth > 3 ? 6 : 8)) {
            case 0: return nullptr;
            case 1: return number(2) == 0;
            case 2: {
                const std::int64_t values[] = {0, -1, 42, std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max()};
                // Near each of these, below the largest so that the sum stays an int64.
                const std::int64_t base = values[number(std::size(values))];
                const int offset = number(1000);
                return base == std::numeric_limits<std::int64_t>::max() ? base - offset : base + offset;
            }
            // These lie above the largest int64, so the library holds them as unsigned numbers, a
            // type of their own in writePieces.
            case 3: return std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(number(1000));
            case 4: return std::uniform_real_distribution<double>(-1e12, 1e12)(random_);
            case 5: return text(allowInvalid);
            case 6: {
                json::Value object = json::Value::object();
                const int count = number(5);
                for (int index = 0; index < count; ++index) {
                    // The right side is evaluated first, so the member's value is drawn before its
                    // key. A repeated key overwrites the earlier member, and the object may end up
                    // with fewer than count members.
                    object[text(allowInvalid)] = value(depth + 1, allowInvalid);
                }
                return object;
            }
            default: {
                json::Value array = json::Value::array();
                const int count = number(5);
                for (int index = 0; index < count; ++index) array.push_back(value(depth + 1, allowInvalid));
                return array;
            }
        }
    }

private:
    std::mt19937 random_;
};

// Only EncodingError becomes nullopt; another exception would escape and fail the test.
std::optional<std::string> written(const json::Value& value, bool escapeSlashes, bool pretty) {
    try {
        return pretty ? json::writePretty(value, escapeSlashes) : json::writeCompact(value, escapeSlashes);
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

std::optional<std::string> writtenByReference(const json::Value& value, bool escapeSlashes, bool pretty) {
    try {
        return reference(value, escapeSlashes, pretty);
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

TEST(JsonWriterTests, WritesEveryValueByteForByteAsTheLibrarysQuotingDid) {
    RandomValues random(1717243200);
    int refused = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const json::Value value = random.value(0, true);
        for (const bool escapeSlashes : {false, true}) {
            for (const bool pretty : {false, true}) {
                const auto expected = writtenByReference(value, escapeSlashes, pretty);
                // The failure message replaces invalid bytes, since a strict dump would throw on
                // the very values that are most likely to differ.
                ASSERT_EQ(written(value, escapeSlashes, pretty), expected)
                    << value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
                if (!expected) ++refused;
            }
        }
    }
    // Some values held text that is not UTF-8, and both writers refused them.
    EXPECT_GT(refused, 0);
}

// The value handed to the piece-by-piece writer through its typed calls wherever one fits.
void writePieces(json::PrettyWriter& writer, const json::Value& value) {
    // Null and unsigned integers have no case here and go through value(). No comma or line break
    // is passed along, so the writer has to place them itself.
    switch (value.type()) {
        case json::Value::value_t::object:
            writer.beginObject();
            for (auto member = value.begin(); member != value.end(); ++member) {
                writer.key(member.key());
                writePieces(writer, member.value());
            }
            writer.endObject();
            return;
        case json::Value::value_t::array:
            writer.beginArray();
            for (const json::Value& element : value) writePieces(writer, element);
            writer.endArray();
            return;
        case json::Value::value_t::string: writer.string(value.get_ref<const std::string&>()); return;
        case json::Value::value_t::number_integer: writer.integer(value.get<std::int64_t>()); return;
        case json::Value::value_t::boolean: writer.boolean(value.get<bool>()); return;
        case json::Value::value_t::number_float: writer.number(value.get<double>()); return;
        default: writer.value(value); return;
    }
}

std::optional<std::string> writtenInPieces(const json::Value& value, bool escapeSlashes, std::size_t reserved) {
    try {
        // The reserved size may affect only memory, never the text, which is why the test varies
        // it.
        json::PrettyWriter writer(escapeSlashes, reserved);
        writePieces(writer, value);
        return writer.take();
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

TEST(JsonWriterTests, PieceByPieceWritingIsTheWholeValueWrittenPretty) {
    RandomValues random(20261216);
    int refused = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        json::Value value = random.value(0, true);
        // Deeper than the indentation kept ready, and numbers that are not finite.
        if (trial % 50 == 0) {
            // Each pass wraps the value in one more array, putting it 20 levels deeper.
            for (int level = 0; level < 20; ++level) value = json::Value::array({value});
        }
        // RandomValues draws finite doubles only, so infinity has to be added by hand. Trial 0
        // meets both conditions and gets the deep nesting as well.
        if (trial % 97 == 0) value = json::Value::array({value, std::numeric_limits<double>::infinity()});
        for (const bool escapeSlashes : {false, true}) {
            const auto expected = writtenByReference(value, escapeSlashes, true);
            // The remainder of the trial number gives reserved sizes of 0, 64 and 128 in turn.
            ASSERT_EQ(writtenInPieces(value, escapeSlashes, static_cast<std::size_t>(trial % 3) * 64), expected)
                << value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
            if (!expected) ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

TEST(JsonWriterTests, EscapesEveryControlCharacterInLowerCaseHex) {
    for (int byte = 0; byte < 0x20; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(json::writeCompact(json::Value(text)), reference(json::Value(text), false, false)) << byte;
    }
    EXPECT_EQ(json::writeCompact(json::Value(std::string("\x1f\x7f", 2))), "\"\\u001f\x7f\"");
}

}  // namespace
}  // namespace kelvo
