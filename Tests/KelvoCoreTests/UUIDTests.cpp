/*
 * Exercises 16-byte identifiers: making them at random or from a name, writing and parsing their
 * text, comparing and hashing them, and collecting them in a set. Parsing is checked twice, once
 * against fixed malformed texts and once against a second, simpler parser written inside the test
 * and fed with randomly altered texts. The set is checked in a similar way, by giving the same
 * inserts to a std::set.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <random>
#include <set>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Support/UUIDSet.hpp"
#include "NumberedID.hpp"

namespace kelvo {

TEST(UUIDTests, RandomIdentifiersAreVersion4AndDistinct) {
    std::set<UUID> seen;
    for (int i = 0; i < 200; ++i) {
        const UUID uuid = UUID::random();
        // The version is the high half of byte 6, and the variant is the top two bits of byte 8,
        // which must be 10, hence 0x80 under the mask 0xC0.
        EXPECT_EQ(uuid.bytes()[6] >> 4, 4);
        EXPECT_EQ(uuid.bytes()[8] & 0xC0, 0x80);
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUIDTests, NameBasedIdentifiersFollowVersion5) {
    // The DNS namespace and name of the well-known version 5 example.
    const UUID dns = *UUID::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(UUID::nameBased(dns, "www.example.com").uuidString(), "2ED6657D-E927-568B-95E1-2665A8AEA6A2");
    EXPECT_EQ(UUID::nameBased(dns, "www.example.com"), UUID::nameBased(dns, "www.example.com"));
    EXPECT_NE(UUID::nameBased(dns, "www.example.org"), UUID::nameBased(dns, "www.example.com"));
    // The namespace is part of the input too, so the same name under another namespace must give
    // another identifier.
    EXPECT_NE(UUID::nameBased(UUID::random(), "www.example.com"), UUID::nameBased(dns, "www.example.com"));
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

// Texts near the form: digits of both cases, hyphens anywhere, bytes that are none of these, and
// lengths around 36; each read as the grammar says, digit pair by digit pair.
TEST(UUIDTests, ParsingReadsExactlyTheGrammar) {
    // The fixed seed repeats the same choices of alterations on each run, but the identifiers they
    // are applied to come from UUID::random and differ.
    std::mt19937 random(36);
    // The characters : / @ ` g G sit directly beside the digit and letter ranges in ASCII, where a
    // range check that is off by one would let them in. The zero byte is appended separately
    // because a string built from a literal ends at the first one.
    const std::string alphabet = std::string("0123456789abcdefABCDEF-gG:/@` \xff") + '\0';
    const auto hex = [](char c) -> int {
        const std::string digits = "0123456789abcdef";
        const std::size_t at = digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        return c != '\0' && at != std::string::npos ? static_cast<int>(at) : -1;
    };
    int accepted = 0;
    for (int trial = 0; trial < 20'000; ++trial) {
        std::string text = UUID::random().uuidString();
        if (trial % 2 == 0) {
            // Half of the trials get mixed case; the others keep the upper case that uuidString
            // writes.
            for (char& c : text) if (c != '-' && random() % 2 == 0) c = static_cast<char>(std::tolower(c));
        }
        for (int changes = static_cast<int>(random() % 3); changes > 0; --changes) {
            // Up to two positions are overwritten. The new character may equal the old one or be
            // another valid digit, so an altered text can still be well formed.
            text[random() % text.size()] = alphabet[random() % alphabet.size()];
        }
        // About one trial in twenty gets a length of 35, 36 or 37. Padding with 'A', itself a
        // valid digit, leaves the length as the only fault of an otherwise good text.
        if (random() % 20 == 0) text.resize(35 + random() % 3, 'A');
        std::optional<UUID> expected;
        if (text.size() == 36) {
            UUID::Bytes bytes{};
            std::size_t byte = 0;
            bool valid = true;
            for (std::size_t at = 0; at < 36 && valid;) {
                const bool hyphenPlace = at == 8 || at == 13 || at == 18 || at == 23;
                if (hyphenPlace) {
                    valid = text[at] == '-';
                    ++at;
                    continue;
                }
                const int high = hex(text[at]);
                // Reading at + 1 stays in range because the groups have 8, 4, 4, 4 and 12 digits,
                // all even: a pair never straddles a hyphen, and the last one is at 34 and 35.
                const int low = hex(text[at + 1]);
                valid = high >= 0 && low >= 0;
                // An invalid digit gives -1 and a meaningless byte here, but valid is then false,
                // the loop ends and the bytes are dropped.
                bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
                at += 2;
            }
            if (valid) expected = UUID(bytes);
        }
        ASSERT_EQ(UUID::parse(text), expected) << text;
        if (expected) ++accepted;
    }
    // These bounds make sure that the random texts include many accepted and many refused ones,
    // since agreement on one outcome alone would prove little.
    EXPECT_GT(accepted, 2000);
    EXPECT_LT(accepted, 18'000);
}

TEST(UUIDTests, EveryByteCountsInEqualityOrderAndHash) {
    const UUID base = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const std::hash<UUID> hash;
    EXPECT_EQ(UUID(base.bytes()), base);
    EXPECT_EQ(hash(UUID(base.bytes())), hash(base));
    for (std::size_t position = 0; position < 16; ++position) {
        UUID::Bytes bytes = base.bytes();
        // None of the base's bytes is 0xFF, so adding one never wraps to zero and the changed
        // identifier must sort after the base at each position.
        ++bytes[position];
        const UUID other(bytes);
        EXPECT_NE(other, base) << position;
        EXPECT_GT(other, base) << position;
        EXPECT_NE(hash(other), hash(base)) << position;
    }
}

TEST(UUIDSetTests, AnswersAsASetWhileItGrows) {
    std::mt19937 random(7);
    std::set<UUID> reference;
    UUIDSet set(0);
    for (int draw = 0; draw < 5000; ++draw) {
        // 5000 draws from 2000 numbers must repeat at least 3000 times, so insert is asked about
        // both new and already present identifiers; second is true only for a new one.
        const UUID id = testing::numberedID(static_cast<int>(random() % 2000));
        EXPECT_EQ(set.insert(id), reference.insert(id).second) << id.uuidString();
    }
}

}  // namespace kelvo
