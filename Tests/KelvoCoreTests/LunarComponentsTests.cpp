/*
 * Checks that LunarComponents survives a trip through JSON, refuses malformed input with the right
 * kind of DecodingError, and compares by its fields. The optional era runs through all three, as
 * it may be absent in the object and in the text.
 */
#include <gtest/gtest.h>

#include "KelvoCore/Dates/LunarComponents.hpp"
#include "LunarTestSupport.hpp"

namespace kelvo {
namespace {

TEST(LunarComponentsTests, JsonRoundTripsWithAndWithoutEra) {
    const LunarComponents withEra(41, 8, 15, true, 78);
    EXPECT_EQ(withEra.toJson(), json::parse(R"({"year":41,"era":78,"month":8,"day":15,"isLeapMonth":true})"));
    EXPECT_EQ(LunarComponents::fromJson(withEra.toJson()), withEra);

    const LunarComponents withoutEra(1, 1, 30, false);
    // A missing era leaves the key out when writing, yet an explicit null is also accepted when
    // reading and means the same.
    EXPECT_FALSE(withoutEra.toJson().contains("era"));
    EXPECT_EQ(LunarComponents::fromJson(withoutEra.toJson()), withoutEra);
    EXPECT_EQ(LunarComponents::fromJson(json::parse(R"({"year":1,"era":null,"month":1,"day":30,"isLeapMonth":false})")),
              withoutEra);
}

TEST(LunarComponentsTests, JsonReadingIsStrict) {
    const struct {
        const char* text;
        json::DecodingError::Kind kind;
    } cases[] = {
        {R"({"year":1,"month":1,"day":1})", json::DecodingError::Kind::keyNotFound},
        {R"({"year":1,"month":"1","day":1,"isLeapMonth":false})", json::DecodingError::Kind::typeMismatch},
        {R"({"year":1,"era":"78","month":1,"day":1,"isLeapMonth":false})", json::DecodingError::Kind::typeMismatch},
        {R"([1,1,1])", json::DecodingError::Kind::typeMismatch},
    };
    for (const auto& c : cases) {
        try {
            // Reading must throw, so getting past this call is the failure.
            LunarComponents::fromJson(json::parse(c.text));
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.text;
        }
    }
}

TEST(LunarComponentsTests, EqualityComparesEveryField) {
    // Era, leap flag and day are each changed alone, so a comparison that skipped one of them
    // would fail here.
    const LunarComponents base(41, 8, 15, false, 78);
    EXPECT_EQ(base, LunarComponents(41, 8, 15, false, 78));
    EXPECT_NE(base, LunarComponents(41, 8, 15, false));
    EXPECT_NE(base, LunarComponents(41, 8, 15, true, 78));
    EXPECT_NE(base, LunarComponents(41, 8, 16, false, 78));
}

}  // namespace
}  // namespace kelvo
