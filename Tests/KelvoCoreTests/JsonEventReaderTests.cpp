/*
 * Compares the event reader with nlohmann's event parser by turning the events of both into text
 * and comparing the two records. Our reader may decline some texts that the general parser reads,
 * but it must not read what that one refuses, and what it does read must give the same events.
 * Random documents, some of them damaged, search for differences, and a table of grammar edges
 * fixes the expected outcome of each case. A last test checks that a handler can stop the reading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/JsonEventReader.hpp"

namespace kelvo {
namespace {

// Events as one line of text each, numbers with their kind and doubles to the bit.
std::string floatingEvent(double value) {
    // Hexadecimal digits show a double exactly, so two values that differ in the last bit give
    // different lines, and -0.0 keeps its sign. The longest such text is far shorter than the
    // buffer.
    char text[64];
    std::snprintf(text, sizeof text, "float %a\n", value);
    return text;
}

// Both recorders must write the same line for the same event, since the records are compared as
// plain strings. A change to the wording here has to be made in the reference recorder as well.
class RecordedEvents : public json::EventHandler {
public:
    std::string events;

    bool null() override { return add("null\n"); }
    bool boolean(bool value) override { return add(value ? "true\n" : "false\n"); }
    bool signedInteger(std::int64_t value) override { return add("signed " + std::to_string(value) + "\n"); }
    bool unsignedInteger(std::uint64_t value) override { return add("unsigned " + std::to_string(value) + "\n"); }
    bool floating(double value) override { return add(floatingEvent(value)); }
    bool string(std::string_view text) override {
        // The byte count before the text keeps the record unambiguous: a string may itself hold a
        // line break followed by words that look like another event.
        return add("string " + std::to_string(text.size()) + " " + std::string(text) + "\n");
    }
    bool key(std::string_view key) override {
        return add("key " + std::to_string(key.size()) + " " + std::string(key) + "\n");
    }
    bool beginObject() override { return add("{\n"); }
    bool endObject() override { return add("}\n"); }
    bool beginArray() override { return add("[\n"); }
    bool endArray() override { return add("]\n"); }

private:
    bool add(const std::string& event) {
        events += event;
        // The result tells the reader whether to go on, so this recorder lets it run to the end of
        // the text.
        return true;
    }
};

// The same record from nlohmann's own event parser.
class ReferenceEvents {
public:
    std::string events;
    // Whether the text holds a number that our reader leaves to the general parser.
    bool mayBeDeclined = false;

    bool null() { return add("null\n"); }
    bool boolean(bool value) { return add(value ? "true\n" : "false\n"); }
    bool number_integer(std::int64_t value) { return add("signed " + std::to_string(value) + "\n"); }
    bool number_unsigned(std::uint64_t value) { return add("unsigned " + std::to_string(value) + "\n"); }
    bool number_float(double value, const std::string& token) {
        // The digits before the exponent, or the whole token where there is none, as `substr`
        // takes everything when the search finds nothing.
        const std::string_view digits = std::string_view(token).substr(0, token.find_first_of("eE"));
        const bool isWhole = token.find_first_of(".eE") == std::string::npos;
        // A whole number arrives here as a double only when it fits neither 64-bit integer type,
        // as 18446744073709551616 does. The second test finds numbers too small for a double:
        // 1e-400 gives zero although its digits hold a 1, while 0e999999 is a true zero and does
        // not set the flag.
        if (isWhole || (value == 0 && digits.find_first_of("123456789") != std::string_view::npos)) {
            mayBeDeclined = true;
        }
        return add(floatingEvent(value));
    }
    bool string(std::string& text) { return add("string " + std::to_string(text.size()) + " " + text + "\n"); }
    // The event interface demands this method, but JSON text has no binary values, so it is not
    // expected to be called.
    bool binary(json::Value::binary_t&) { return false; }
    bool key(std::string& key) { return add("key " + std::to_string(key.size()) + " " + key + "\n"); }
    bool start_object(std::size_t) { return add("{\n"); }
    bool end_object() { return add("}\n"); }
    bool start_array(std::size_t) { return add("[\n"); }
    bool end_array() { return add("]\n"); }
    // Returning false ends the parse, and `sax_parse` then reports failure. A number beyond the
    // largest double, such as 1.8e308, comes this way too.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool add(const std::string& event) {
        events += event;
        return true;
    }
};

// `events` is empty where the general parser refuses the text, and the flag then stays false. A
// set flag permits our reader to decline the text but does not oblige it to.
struct Reference {
    std::optional<std::string> events;
    bool mayBeDeclined = false;
};

// The events of a document, or nothing where the reader does not read it.
std::optional<std::string> readByUs(std::string_view text) {
    RecordedEvents recorded;
    // Events may have reached the handler before the reader gave up, so a partial record is thrown
    // away and only a complete one is compared.
    if (!json::EventReader::read(text, recorded)) return std::nullopt;
    return recorded.events;
}

Reference readByReference(std::string_view text) {
    ReferenceEvents recorded;
    // The whole-document parse refuses what is nested too deep before its events begin.
    try {
        // Only the check matters here, so the scalar shape keeps the parse from building the
        // contents of containers, and the allowance is far above what these texts need.
        static_cast<void>(json::parse(text, json::Shape::scalar(), 1u << 30));
    } catch (const json::DecodingError&) {
        return {};
    }
    if (!json::Value::sax_parse(text.begin(), text.end(), &recorded)) return {};
    // The general parser skips a leading UTF-8 byte-order mark and reads on, while our reader
    // declines such a text, so the mark sets the flag just as an awkward number does.
    return {recorded.events, recorded.mayBeDeclined || text.starts_with("\xEF\xBB\xBF")};
}

// JSON text in every form the grammar allows, then now and then broken a byte at a time.
class RandomText {
public:
    // The same seed gives the same texts with a given standard library, so a mismatch can be
    // reproduced. The distributions may draw differently under another library.
    explicit RandomText(unsigned seed) : random_(seed) {}

    // Gives 0 up to `below - 1`, so `below` must be at least 1. A test such as `number(4) == 0`
    // holds one time in four.
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    std::string document() {
        std::string text;
        space(text);
        value(text, 0);
        space(text);
        // One text in four is damaged, by one to three changes. This comes after the whole text is
        // built, so that a change can fall anywhere, the space around the value included.
        for (int count = number(4) == 0 ? 1 + number(3) : 0; count > 0; --count) spoil(text);
        return text;
    }

private:
    void space(std::string& text) {
        static const char spaces[] = {' ', '\n', '\r', '\t'};
        for (int count = number(3) == 0 ? number(3) : 0; count > 0; --count) text.push_back(spaces[number(4)]);
    }

    void value(std::string& text, int depth) {
        // Below depth 4 only the first four choices remain, none of them a container, which ends
        // the recursion. Containers open at depths 0 to 4, so at most five are nested; the limit
        // of 512 levels is left to the table of edges.
        switch (number(depth > 4 ? 4 : 6)) {
            case 0: text += pick({"true", "false", "null"}); return;
            case 1:
            case 2: numeral(text); return;
            case 3: quoted(text); return;
            case 4: container(text, depth, '{', '}'); return;
            default: container(text, depth, '[', ']'); return;
        }
    }

    // Writes up to three members. In objects the keys are drawn independently, so the same key can
    // come up twice, and both readers must then report both.
    void container(std::string& text, int depth, char open, char close) {
        text.push_back(open);
        space(text);
        for (int count = number(4); count > 0; --count) {
            if (open == '{') {
                quoted(text);
                space(text);
                text.push_back(':');
                space(text);
            }
            value(text, depth + 1);
            space(text);
            // `count` still includes the member just written, so the comma stands only between
            // members and the undamaged text has none before the closing bracket.
            if (count > 1) {
                text.push_back(',');
                space(text);
            }
        }
        text.push_back(close);
    }

    const char* pick(std::initializer_list<const char*> choices) {
        // The list lives only as long as the call, but the pointer returned is to a string
        // literal, which lives as long as the program.
        return choices.begin()[number(static_cast<int>(choices.size()))];
    }

    void digits(std::string& text, int most) {
        for (int count = 1 + number(most); count > 0; --count) text.push_back(static_cast<char>('0' + number(10)));
    }

    void numeral(std::string& text) {
        // Plain random digits would hardly ever hit the limits of the integer and double types, so
        // one number in eight is taken from a list of them.
        if (number(8) == 0) {
            text += pick({"-0", "0", "-0.0", "0e0", "9223372036854775807", "-9223372036854775808",
                          "9223372036854775808", "18446744073709551615", "-9223372036854775809", "1E+2",
                          "2.2250738585072011e-308", "4.9e-324", "1.7976931348623157e308", "0.1", "1e23"});
            return;
        }
        if (number(3) == 0) text.push_back('-');
        // Zero stands alone before the fraction, because JSON forbids further digits after a
        // leading zero.
        if (number(4) == 0) {
            text.push_back('0');
        } else {
            text.push_back(static_cast<char>('1' + number(9)));
            // One time in five the number may grow to 26 digits, past the 20 of the largest
            // unsigned value, so that whole numbers too big for an integer come up as well.
            digits(text, number(5) == 0 ? 25 : 6);
        }
        if (number(2) == 0) {
            text.push_back('.');
            digits(text, 20);
        }
        if (number(3) == 0) {
            text += pick({"e", "E", "e+", "e-", "E-"});
            // Up to three digits reach exponents of 999 on either side, so some numbers overflow,
            // which is refused, and some shrink to zero, which may be declined.
            digits(text, 3);
        }
    }

    // Letters of one to four bytes, written raw or escaped, surrogate pairs included.
    void quoted(std::string& text) {
        static const char32_t letters[] = {U'a', U'"', U'\\', U'/', U'\b', U'\n', U'\t', U'\x1f', U'\0', U'\x7f',
                                           U'é', U'日', U'\u2028', U'\uFFFF', U'😀', U'\U0010FFFF', U'子'};
        text.push_back('"');
        for (int count = number(6); count > 0; --count) {
            const char32_t letter = letters[number(sizeof letters / sizeof letters[0])];
            // Control characters, quotes and backslashes may not stand raw in JSON text. The other
            // letters are escaped one time in four, so both spellings of the same letter are
            // tried.
            if (letter < 0x20 || letter == U'"' || letter == U'\\' || number(4) == 0) {
                escaped(text, letter);
            } else {
                raw(text, letter);
            }
        }
        text.push_back('"');
    }

    void escaped(std::string& text, char32_t letter) {
        const char* shortForm = letter == U'"' ? "\\\"" : letter == U'\\' ? "\\\\" : letter == U'/' ? "\\/"
                                : letter == U'\b' ? "\\b" : letter == U'\n' ? "\\n" : letter == U'\t' ? "\\t" : nullptr;
        if (shortForm && number(2) == 0) {
            text += shortForm;
            return;
        }
        char unit[16];
        const char* form = number(2) == 0 ? "\\u%04x" : "\\u%04X";
        if (letter >= 0x10000) {
            const char32_t offset = letter - 0x10000;
            std::snprintf(unit, sizeof unit, form, static_cast<unsigned>(0xD800 + (offset >> 10)));
            text += unit;
            std::snprintf(unit, sizeof unit, form, static_cast<unsigned>(0xDC00 + (offset & 0x3FF)));
        } else {
            std::snprintf(unit, sizeof unit, form, static_cast<unsigned>(letter));
        }
        text += unit;
    }

    // Encodes one letter as UTF-8: the first byte carries the length mark and the top bits, and
    // the later ones six bits apiece. U+65E5 takes the three-byte branch and becomes E6 97 A5.
    static void raw(std::string& text, char32_t letter) {
        if (letter < 0x80) {
            text.push_back(static_cast<char>(letter));
        } else if (letter < 0x800) {
            text.push_back(static_cast<char>(0xC0 | letter >> 6));
            text.push_back(static_cast<char>(0x80 | (letter & 0x3F)));
        } else if (letter < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | letter >> 12));
            text.push_back(static_cast<char>(0x80 | (letter >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (letter & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | letter >> 18));
            text.push_back(static_cast<char>(0x80 | (letter >> 12 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (letter >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (letter & 0x3F)));
        }
    }

    // One byte replaced, inserted or removed, mostly by a byte that matters to the grammar.
    void spoil(std::string& text) {
        static const char bytes[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '-', '.', 'e', '0', '9', 'u', 'D',
                                     ' ', '\x01', '\x7f', '\x80', '\xbf', '\xc0', '\xc2', '\xe0', '\xed', '\xf0',
                                     '\xf4', '\xf5', '\xff'};
        // The place may be one past the end. An insertion there appends, while a replacement or
        // removal does nothing, which also covers a text that earlier removals have emptied.
        const auto at = static_cast<std::size_t>(number(static_cast<int>(text.size()) + 1));
        const char byte = bytes[number(sizeof bytes)];
        switch (number(3)) {
            case 0:
                if (at < text.size()) text[at] = byte;
                return;
            case 1: text.insert(at, 1, byte); return;
            default:
                if (at < text.size()) text.erase(at, 1);
                return;
        }
    }

    // Every draw advances this one generator, so an added, removed or reordered draw changes the
    // texts that follow.
    std::mt19937 random_;
};

TEST(JsonEventReaderTests, ReadsRandomTextAsTheGeneralParserDoesAndNothingItRefuses) {
    RandomText texts(20261216);
    int read = 0;
    int refused = 0;
    int mismatches = 0;
    for (int round = 0; round < 30000; ++round) {
        const std::string text = texts.document();
        const auto ours = readByUs(text);
        const Reference reference = readByReference(text);
        if (!reference.events) ++refused;
        if (ours) ++read;
        // A text we read must match the reference events, which also fails when the reference
        // refused it. A text we did not read is fine if the reference refused it too or saw
        // something our reader may decline.
        const bool agrees = ours ? ours == reference.events : !reference.events || reference.mayBeDeclined;
        // The counter rises with each mismatch, but only the first five are printed, so that one
        // fault does not flood the log.
        if (!agrees && ++mismatches <= 5) {
            ADD_FAILURE() << "text: " << text << "\nours:\n" << ours.value_or("(declined)") << "\nreference:\n"
                          << reference.events.value_or("(refused)");
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Both kinds of text come up often enough to be worth the time.
    EXPECT_GT(read, 10000);
    EXPECT_GT(refused, 5000);
}

// What each reader makes of a text: `read` by both alike, `declined` by ours and read by the
// general parser, `refused` by both.
enum class Outcome { read, declined, refused };

struct Case {
    const char* name;
    std::string text;
    Outcome outcome;
};

// Stricter than the random test: there a declinable text may be read or declined, while here each
// text must have exactly the outcome given.
TEST(JsonEventReaderTests, EdgesOfTheGrammarAreReadDeclinedOrRefusedAsTheGeneralParserDoes) {
    const std::vector<Case> cases = {
        {"negative zero is a whole number", "-0", Outcome::read},
        {"negative zero with a fraction is a double", "[-0.0]", Outcome::read},
        {"largest unsigned", "18446744073709551615", Outcome::read},
        {"least signed", "-9223372036854775808", Outcome::read},
        {"beyond unsigned", "18446744073709551616", Outcome::declined},
        {"beyond signed", "-9223372036854775809", Outcome::declined},
        {"largest double", "1.7976931348623157e308", Outcome::read},
        {"beyond the largest double", "1.8e308", Outcome::refused},
        {"least subnormal", "4.9e-324", Outcome::read},
        {"below any double", "1e-400", Outcome::declined},
        {"zero with a huge exponent", "0e999999", Outcome::read},
        {"exponent with sign", "[1E+2, 1e-2]", Outcome::read},
        {"leading zero", "01", Outcome::refused},
        {"leading plus", "+1", Outcome::refused},
        {"bare fraction", ".5", Outcome::refused},
        {"fraction without digits", "1.", Outcome::refused},
        {"exponent without digits", "1e+", Outcome::refused},
        {"minus alone", "-", Outcome::refused},
        {"not a number", "NaN", Outcome::refused},
        {"literals", "[true,false,null]", Outcome::read},
        {"cut literal", "tru", Outcome::refused},
        {"literal with tail", "nullx", Outcome::refused},
        {"empty text", "", Outcome::refused},
        {"only space", " \n\t\r", Outcome::refused},
        {"trailing garbage", "{} x", Outcome::refused},
        {"second document", "{}{}", Outcome::refused},
        {"trailing comma in array", "[1,]", Outcome::refused},
        {"trailing comma in object", "{\"a\":1,}", Outcome::refused},
        {"missing colon", "{\"a\" 1}", Outcome::refused},
        {"unquoted key", "{a:1}", Outcome::refused},
        {"unclosed", "[[1]", Outcome::refused},
        {"mismatched brackets", "[1}", Outcome::refused},
        {"duplicate keys each reported", "{\"a\":1,\"a\":2}", Outcome::read},
        {"byte-order mark", "\xEF\xBB\xBF{}", Outcome::declined},
        {"every short escape", R"(["\"\\\/\b\f\n\r\t"])", Outcome::read},
        {"unknown escape", R"(["\a"])", Outcome::refused},
        {"escaped nul", R"(["a\u0000b"])", Outcome::read},
        {"surrogate pair", R"(["\uD83D\uDE00"])", Outcome::read},
        {"lone high surrogate", R"(["\uD83D"])", Outcome::refused},
        {"high surrogate then text", R"(["\uD83Dx"])", Outcome::refused},
        {"high surrogate then another", R"(["\uD83D\uD83D"])", Outcome::refused},
        {"lone low surrogate", R"(["\uDE00"])", Outcome::refused},
        {"short unicode escape", R"(["\u12"])", Outcome::refused},
        {"bad hex digit", R"(["\u12G4"])", Outcome::refused},
        {"raw control character", "[\"a\x01\"]", Outcome::refused},
        {"raw tab in text", "[\"a\tb\"]", Outcome::refused},
        {"raw delete", "[\"a\x7F\"]", Outcome::read},
        {"raw nul byte", std::string("[\"a\0\"]", 5), Outcome::refused},
        {"two-byte letter", "[\"\xC3\xA9\"]", Outcome::read},
        {"overlong two bytes", "[\"\xC0\xAF\"]", Outcome::refused},
        {"overlong three bytes", "[\"\xE0\x80\xAF\"]", Outcome::refused},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]", Outcome::refused},
        {"last letter", "[\"\xF4\x8F\xBF\xBF\"]", Outcome::read},
        {"beyond the last letter", "[\"\xF4\x90\x80\x80\"]", Outcome::refused},
        {"lone continuation byte", "[\"\x80\"]", Outcome::refused},
        {"cut sequence at the end", "[\"\xE6\x97", Outcome::refused},
        {"cut sequence before quote", "[\"\xE6\x97\"]", Outcome::refused},
        {"invalid byte", "[\"\xFF\"]", Outcome::refused},
        {"unclosed text", "[\"abc", Outcome::refused},
        {"512 levels", std::string(512, '[') + std::string(512, ']'), Outcome::read},
        {"513 levels", std::string(513, '[') + std::string(513, ']'), Outcome::refused},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto ours = readByUs(entry.text);
        const Reference reference = readByReference(entry.text);
        EXPECT_EQ(ours.has_value(), entry.outcome == Outcome::read);
        EXPECT_EQ(reference.events.has_value(), entry.outcome != Outcome::refused);
        // A refused text must leave the flag clear, and so must one that our reader is expected to
        // read. That keeps the flag from excusing more than the `declined` cases.
        EXPECT_EQ(reference.mayBeDeclined, entry.outcome == Outcome::declined);
        if (ours) {
            EXPECT_EQ(ours, reference.events);
        }
    }
}

TEST(JsonEventReaderTests, StopsWhereTheHandlerDoes) {
    class StopAtKey : public RecordedEvents {
    public:
        // The test for "stop" comes first, so that key is not recorded before the handler returns
        // false.
        bool key(std::string_view key) override { return key != "stop" && RecordedEvents::key(key); }
    };
    StopAtKey handler;
    EXPECT_FALSE(json::EventReader::read(R"({"go":[1,{"stop":2}],"after":3})", handler));
    // The record ends with the inner object's opening. No closing events follow for the three open
    // containers, nor does the key "after", so a handler that stops must not count on them.
    EXPECT_EQ(handler.events, "{\nkey 2 go\n[\nunsigned 1\n{\n");
}

}  // namespace
}  // namespace kelvo
