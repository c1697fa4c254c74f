/*
 * Tests the JSON layer from text to typed members and back. The writers must give a fixed text
 * with sorted keys and refuse what JSON cannot hold; the parser must refuse bad or too deeply
 * nested documents. A shaped parse builds only the members a caller asks for, within an allowance,
 * yet checks the rest as strictly as a whole parse. The object reader then takes typed values from
 * a parsed document and reports failures by kind and path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo {
using json::DecodingError;

namespace {

// Runs the call and gives the kind of its decoding error. Exceptions of other types pass through
// and fail the test.
DecodingError::Kind failureKind(const std::function<void()>& read) {
    try {
        read();
    } catch (const DecodingError& error) {
        return error.kind();
    }
    // The value returned below may be the very one the caller expects, so this recorded failure is
    // what makes the test fail when nothing was thrown.
    ADD_FAILURE() << "expected a decoding error";
    return DecodingError::Kind::dataCorrupted;
}

}  // namespace

TEST(JsonTests, CompactWriterSortsKeysAndEscapesSlashesOnRequest) {
    const auto value = json::parse(R"({"b": 1, "a": "x/y", "c": {"z": true, "y": null}})");
    EXPECT_EQ(json::writeCompact(value), R"({"a":"x/y","b":1,"c":{"y":null,"z":true}})");
    EXPECT_EQ(json::writeCompact(value, true), R"({"a":"x\/y","b":1,"c":{"y":null,"z":true}})");
    EXPECT_EQ(json::writeCompact(json::Value("日子")), "\"日子\"");
    // Doubles are written as the shortest text that reads back to the same value.
    EXPECT_EQ(json::writeCompact(json::Value(0.1)), "0.1");
    EXPECT_EQ(json::parse(json::writeCompact(json::Value(757382400.123456789))).get<double>(), 757382400.123456789);
}

TEST(JsonTests, PrettyWriterPutsEveryMemberOnItsOwnLineInKeyOrder) {
    // A braced list whose entries are all pairs starting with a string becomes an object, so the
    // arrays and the empty object are named outright.
    const json::Value value = {{"b", json::Value::array({1, 0.1, "x/y"})}, {"a", json::Value::object()},
                               {"c", {{"z", json::Value::array()}, {"y", nullptr}}}};
    EXPECT_EQ(json::writePretty(value),
              "{\n"
              "  \"a\": {},\n"
              "  \"b\": [\n"
              "    1,\n"
              "    0.1,\n"
              "    \"x/y\"\n"
              "  ],\n"
              "  \"c\": {\n"
              "    \"y\": null,\n"
              "    \"z\": []\n"
              "  }\n"
              "}");
    EXPECT_EQ(json::parse(json::writePretty(value)), value);
    EXPECT_THROW(json::writePretty(json::Value{{"a", std::nan("")}}), json::EncodingError);
}

TEST(JsonTests, CompactWriterWritesTheShortestDigitsThatReadBack) {
    struct Case {
        double value;
        const char* text;
    };
    // The cases straddle the points where the form changes: 123456789012345.0 is written in full
    // but 1e15 with an exponent, and likewise 0.0001 and 0.00001. A whole double keeps its ".0",
    // so it reads back as a double and not as an integer.
    const Case cases[] = {
        // The JSON library's own writer gives 3435150521.8746138 here.
        {3435150521.874614, "3435150521.874614"},
        {0.30000000000000004, "0.30000000000000004"},
        {10.0, "10.0"},
        {-978307200.0, "-978307200.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {123456789012345.0, "123456789012345.0"},
        {1e15, "1e+15"},
        {1234567890123456.0, "1.234567890123456e+15"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-1.5e-300, "-1.5e-300"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(json::writeCompact(json::Value(c.value)), c.text) << c.text;

    // Any bit pattern that is a finite number reads back to the same bits.
    std::mt19937_64 random(20010101);
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = random();
        double value;
        // Copying the bytes is the defined way to take a bit pattern as a double. Patterns for
        // infinity and NaN come up too and are skipped, as the writer refuses them.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const double back = json::parse(json::writeCompact(json::Value(value))).get<double>();
        // Bits are compared because `==` would take 0.0 and -0.0 for equal.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << json::writeCompact(json::Value(value));
    }
}

TEST(JsonTests, CompactWriterRefusesWhatJsonCannotHold) {
    for (double value : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        // The bad number sits in an array inside an object, so the check has to reach nested
        // values.
        EXPECT_THROW(json::writeCompact(json::Value{{"a", {1, value}}}), json::EncodingError) << value;
    }
    // The byte FF does not occur in UTF-8. It is tried as a value and as a key, since both are
    // written as strings.
    EXPECT_THROW(json::writeCompact(json::Value("\xff")), json::EncodingError);
    EXPECT_THROW(json::writeCompact(json::Value{{"\xff", 1}}), json::EncodingError);
}

TEST(JsonTests, ParserRefusesBadDocumentsAndDeepNesting) {
    for (const char* text : {"", "{", "{\"a\":1,}", "[1] 2", "{'a':1}", "\"\xff\""}) {
        EXPECT_EQ(failureKind([&] { json::parse(text); }), DecodingError::Kind::dataCorrupted) << text;
    }
    // Nesting this deep could exhaust the stack of a parser that recurses without a limit. It must
    // end in an ordinary decoding error.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(failureKind([&] { json::parse(deep); }), DecodingError::Kind::dataCorrupted);
    const std::string limit = std::string(512, '[') + std::string(512, ']');
    EXPECT_NO_THROW(json::parse(limit));
    const std::string over = std::string(513, '{') ;
    EXPECT_THROW(json::parse(over), DecodingError);
    // Brackets inside strings do not count as nesting.
    EXPECT_NO_THROW(json::parse("[\"" + std::string(600, '[') + "\\\"\"]"));
}

TEST(JsonTests, ShapedParseBuildsOnlyTheMembersItReads) {
    const json::Shape shape = json::Shape::object({
        {"name", json::Shape::scalar()},
        {"items", json::Shape::array(json::Shape::scalars({"id"}))},
        {"tags", json::Shape::map(json::Shape::scalar())},
    });
    const std::string text = R"({"name":"a","junk":[{"x":[1,2,{}]},{}],"items":[{"id":1,"other":{"deep":[]}},{}],)"
                             R"("tags":{"k":"v","n":[1,{}]},"name":"b"})";
    // Unread members vanish; a container where a scalar is read is built empty, so the reader
    // still sees its kind; a repeated key keeps the last value, as in a whole parse.
    EXPECT_EQ(json::parse(text, shape, 1 << 20),
              json::parse(R"({"name":"b","items":[{"id":1},{}],"tags":{"k":"v","n":[]}})"));
    // A container of the wrong kind is built empty in its own kind, so a reader expecting an
    // object can still tell that it met an array.
    EXPECT_EQ(json::parse("[1,{}]", shape, 1 << 20), json::Value::array());
    EXPECT_EQ(json::parse(R"({"name":{"a":1},"items":{"id":1}})", shape, 1 << 20),
              json::parse(R"({"name":{},"items":{}})"));
    EXPECT_EQ(json::parse("7", shape, 1 << 20), json::Value(7));
    // Any shape builds everything the whole parse does.
    EXPECT_EQ(json::parse(text, json::Shape::any(), 1 << 20), json::parse(text));
    EXPECT_EQ(json::parse("[1,{\"a\":[null]}]", json::Shape::any(), 1 << 20), json::parse("[1,{\"a\":[null]}]"));
}

TEST(JsonTests, ShapedParseRefusesWhatTheWholeParseRefuses) {
    // Only "a" is read, so the faults placed under "b" lie in skipped parts. Their syntax,
    // encoding and number range must be checked all the same.
    const json::Shape shape = json::Shape::scalars({"a"});
    for (const char* text : {"", "{", "{\"a\":1,}", "[1] 2", "{'a':1}", "\"\xff\"", "{\"b\":[1,}", "{\"b\":\"\xff\"}",
                             "{\"b\":1e999}"}) {
        EXPECT_EQ(failureKind([&] { json::parse(text, shape, 1 << 20); }), DecodingError::Kind::dataCorrupted) << text;
    }
    // The outer object counts as a level: with 511 arrays the depth is 512, the deepest allowed,
    // and one more array makes 513.
    const std::string limit = "{\"b\":" + std::string(511, '[') + std::string(511, ']') + "}";
    EXPECT_NO_THROW(json::parse(limit, shape, 1 << 20));
    const std::string over = "{\"b\":" + std::string(512, '[') + std::string(512, ']') + "}";
    EXPECT_EQ(failureKind([&] { json::parse(over, shape, 1 << 20); }), DecodingError::Kind::dataCorrupted);
}

TEST(JsonTests, ShapedParseStopsOnceWhatItBuiltOutgrowsItsAllowance) {
    const json::Shape shape = json::Shape::object({{"items", json::Shape::array(json::Shape::scalars({"id"}))}});
    std::string items = "{\"items\":[{}";
    for (int i = 0; i < 10'000; ++i) items += ",{}";
    items += "]}";
    EXPECT_EQ(json::parse(items, shape, 10'000'000)["items"].size(), 10'001u);
    // The text is only about 30,000 bytes long, yet its 10,001 empty objects exceed an allowance
    // of 100,000. The allowance therefore measures what is built and not the length of the input.
    EXPECT_EQ(failureKind([&] { json::parse(items, shape, 100'000); }), DecodingError::Kind::dataCorrupted);
    // What is skipped costs nothing.
    const std::string skipped = "{\"junk\":" + items + "}";
    EXPECT_EQ(json::parse(skipped, shape, 1'000), json::Value::object());
    // Here a single string outgrows the allowance, so the length of text counts as well as the
    // number of values.
    const std::string text = "{\"items\":[{\"id\":\"" + std::string(200'000, 't') + "\"}]}";
    EXPECT_EQ(failureKind([&] { json::parse(text, shape, 100'000); }), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(failureKind([&] { json::parse(skipped, json::Shape::any(), 100'000); }),
              DecodingError::Kind::dataCorrupted);
}

TEST(JsonTests, ObjectReaderReadsTypedMembersStrictly) {
    const auto document = json::parse(R"({
        "name": "生日", "count": 3, "whole": 4.0, "big": 3000000000, "flag": false, "when": 757382400.5,
        "id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "nothing": null, "nested": {"inner": 1},
        "list": [1, 2], "extra": "ignored"
    })");
    const json::ObjectReader reader(document);
    EXPECT_EQ(reader.string("name"), "生日");
    EXPECT_EQ(reader.integer<int>("count"), 3);
    // A double without a fraction is accepted as an integer, while 757382400.5 is refused below.
    EXPECT_EQ(reader.integer<int>("whole"), 4);
    EXPECT_EQ(reader.integer<std::int64_t>("big"), 3000000000);
    EXPECT_FALSE(reader.boolean("flag"));
    EXPECT_EQ(reader.number("when"), 757382400.5);
    EXPECT_EQ(reader.number("count"), 3.0);
    EXPECT_EQ(reader.uuid("id").uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(reader.object("nested").integer<int>("inner"), 1);
    EXPECT_EQ(reader.array("list").size(), 2u);
    // The optional readers treat a missing member and a null alike. The required ones tell them
    // apart, as keyNotFound and valueNotFound.
    EXPECT_EQ(reader.optionalString("missing"), std::nullopt);
    EXPECT_EQ(reader.optionalString("nothing"), std::nullopt);
    EXPECT_EQ(reader.optionalInteger<int>("count"), 3);

    using Kind = DecodingError::Kind;
    EXPECT_EQ(failureKind([&] { reader.string("missing"); }), Kind::keyNotFound);
    EXPECT_EQ(failureKind([&] { reader.string("nothing"); }), Kind::valueNotFound);
    EXPECT_EQ(failureKind([&] { reader.string("count"); }), Kind::typeMismatch);
    // Optional excuses only absence: a value of the wrong type is still an error.
    EXPECT_EQ(failureKind([&] { reader.optionalString("count"); }), Kind::typeMismatch);
    EXPECT_EQ(failureKind([&] { reader.boolean("count"); }), Kind::typeMismatch);
    EXPECT_EQ(failureKind([&] { reader.integer<int>("name"); }), Kind::typeMismatch);
    // A number of the right type that the integer cannot hold is corrupt data, not a type
    // mismatch. The cause may be a fraction, as here, or the range: 3000000000 is above the
    // largest 32-bit int, 2147483647.
    EXPECT_EQ(failureKind([&] { reader.integer<int>("when"); }), Kind::dataCorrupted);
    EXPECT_EQ(failureKind([&] { reader.integer<int>("big"); }), Kind::dataCorrupted);
    EXPECT_EQ(failureKind([&] { reader.integer<std::uint16_t>("big"); }), Kind::dataCorrupted);
    EXPECT_EQ(failureKind([&] { reader.uuid("name"); }), Kind::dataCorrupted);
    EXPECT_EQ(failureKind([&] { reader.object("list"); }), Kind::typeMismatch);
    EXPECT_EQ(failureKind([&] { json::ObjectReader(json::parse("[]")); }), Kind::typeMismatch);
}

TEST(JsonTests, FailuresNameThePathOfTheMember) {
    const auto document = json::parse(R"({"outer": {"inner": "x"}})");
    try {
        json::ObjectReader(document).object("outer").integer<int>("inner");
        FAIL();
    } catch (const DecodingError& error) {
        // The nested reader carries the path of its parent, so the error names the member from the
        // root of the document.
        EXPECT_EQ(error.path(), "outer.inner");
    }
}

}  // namespace kelvo
