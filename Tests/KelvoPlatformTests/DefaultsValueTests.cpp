/*
 * Sends defaults values through their JSON text and back, and checks that both the value and its
 * kind survive. Bytes, maps and non-finite numbers have no JSON form of their own, so they are
 * written as objects with a "$" key, and JSON outside that form is refused with a DecodingError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "KelvoPlatform/DefaultsValue.hpp"

namespace kelvo {
namespace {

// Goes through written text, not just the JSON tree, so a kind lost by the writer or the parser
// shows up as well.
DefaultsValue roundTrip(const DefaultsValue& value) {
    return DefaultsValue::fromJson(json::parse(json::writeCompact(value.toJson())));
}

TEST(DefaultsValueTests, EveryKindComesBackAsTheSameKind) {
    // The smallest integer is spelled as a subtraction because 9223372036854775808 does not fit a
    // long long. The map with "$data" and "$map" as its own keys must not be mistaken for the
    // tagged form.
    const std::vector<DefaultsValue> values{
        false,
        true,
        0,
        std::int64_t{-9223372036854775807LL - 1},
        std::int64_t{9223372036854775807LL},
        3.0,
        -0.25,
        1e300,
        "",
        "false",
        "日子 /\"\\",
        DefaultsValue::Bytes{},
        DefaultsValue::Bytes{{0, 1, 254, 255}},
        DefaultsValue::Array{},
        DefaultsValue::Array{"a", 1, false, DefaultsValue::Array{2.5}},
        DefaultsValue::Map{},
        DefaultsValue::Map{{"$data", "not bytes"}, {"$map", 1}, {"inner", DefaultsValue::Map{{"k", true}}}},
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (const auto& value : values) {
        EXPECT_EQ(roundTrip(value), value) << json::writeCompact(value.toJson());
    }
    // NaN is unequal to itself, so it cannot go through the comparison in the loop.
    const auto nan = roundTrip(std::numeric_limits<double>::quiet_NaN());
    ASSERT_NE(nan.as<double>(), nullptr);
    EXPECT_TRUE(std::isnan(*nan.as<double>()));
}

TEST(DefaultsValueTests, KindsThatLookAlikeStayApart) {
    EXPECT_NE(DefaultsValue(false), DefaultsValue("false"));
    EXPECT_NE(DefaultsValue(false), DefaultsValue(0));
    EXPECT_NE(DefaultsValue(1), DefaultsValue(1.0));
    // "AQI=" is the Base64 text of the bytes 1 and 2.
    EXPECT_NE(DefaultsValue("AQI="), DefaultsValue(DefaultsValue::Bytes{{1, 2}}));
    EXPECT_NE(roundTrip(3.0).as<double>(), nullptr);
    EXPECT_EQ(roundTrip(3.0).as<std::int64_t>(), nullptr);
    EXPECT_EQ(roundTrip(false).as<std::string>(), nullptr);
}

TEST(DefaultsValueTests, RefusesWhatTheFileFormNeverHolds) {
    for (const char* text : {
             "null",
             "[1, null]",
             R"({"plain": 1})",
             R"({"$data": "AQI=", "$map": {}})",
             R"({"$data": "not base64!"})",
             R"({"$data": 5})",
             R"({"$map": [1]})",
             R"({"$double": "huge"})",
             "18446744073709551615",
         }) {
        EXPECT_THROW(DefaultsValue::fromJson(json::parse(text)), json::DecodingError) << text;
    }
}

}  // namespace
}  // namespace kelvo
