#include <gtest/gtest.h>

#include <set>

#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

TEST(UUIDTests, RandomIdentifiersAreVersion4AndDistinct) {
    std::set<UUID> seen;
    for (int i = 0; i < 200; ++i) {
        const UUID uuid = UUID::random();
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes()[8] & 0xC0, 0x80);
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUIDTests, TextIsUpperCaseAndReadsBackInEitherCase) {
    const auto uuid = UUID::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(UUID::parse(uuid->uuidString()), uuid);
    EXPECT_EQ(UUID::parse("E621e1f8-C36C-495a-93FC-0c247A3E6E5F"), uuid);
    EXPECT_EQ(UUID().uuidString(), "00000000-0000-0000-0000-000000000000");
}

TEST(UUIDTests, ParsingIsStrict) {
    for (const char* text : {
             "",
             "E621E1F8C36C495A93FC0C247A3E6E5F",        // no hyphens
             "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",  // braces
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5",     // short
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",   // long
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",    // not hexadecimal
             "E621E1F8-C36C-495A93FC--0C247A3E6E5F",    // hyphen moved
             " E621E1F8-C36C-495A-93FC-0C247A3E6E5",    // leading blank
             "E621E1F8-C36C-495A-93FC-+C247A3E6E5F",    // sign inside a group
         }) {
        EXPECT_FALSE(UUID::parse(text).has_value()) << text;
    }
}

}  // namespace kelvo
