/*
 * Checks two parts of the model: an attachment whose hash follows from its content, and a filter
 * that keeps the first day of each id. The filter runs on plain values, on shared records and on
 * long random lists, where a std::set of seen ids supplies the expected answer. Copies of one id
 * get different names or objects, so that a test can tell which of them was kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "KelvoCore/Model/EventAttachment.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"
#include "NumberedID.hpp"

namespace kelvo {
namespace {

// Empty text passes as well, since all_of holds for an empty range; the test therefore checks the
// length of 64 separately.
bool isLowerHex(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

TEST(EventAttachmentTests, HashIsTheLowerCaseHexSHA256OfTheContent) {
    EXPECT_EQ(EventAttachment("").contentHash(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(EventAttachment("abc").contentHash(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    // Image bytes hold zeros and high bytes; all of them count.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const EventAttachment attachment(png);
    EXPECT_EQ(attachment.content(), png);
    EXPECT_EQ(attachment.contentHash().size(), 64u);
    EXPECT_TRUE(isLowerHex(attachment.contentHash()));
    // The first eight bytes are all that stands before the first zero. A hash that stopped at a
    // zero would be equal for both contents.
    EXPECT_NE(attachment.contentHash(), EventAttachment(png.substr(0, 8)).contentHash());
}

TEST(EventAttachmentTests, StartsEmptyAndStoresTheContentOutsideTheRow) {
    const EventAttachment empty;
    // An attachment made without content has an empty hash, unlike one made from empty text, whose
    // hash is the digest of zero bytes.
    EXPECT_EQ(empty.contentHash(), "");
    EXPECT_EQ(empty.content(), "");

    // The attributes are read by position, so their order is part of what is checked: the hash
    // first, then the content. Only the content is marked for external storage.
    const auto& schema = EventAttachment::schemaMetadata();
    EXPECT_EQ(schema[0].name, "contentHash");
    EXPECT_EQ(schema[0].type, SchemaAttribute::Type::string);
    EXPECT_FALSE(schema[0].externalStorage);
    EXPECT_EQ(schema[1].name, "content");
    EXPECT_EQ(schema[1].type, SchemaAttribute::Type::data);
    EXPECT_TRUE(schema[1].externalStorage);
}

// All these days share one date, so id and name alone tell them apart. The parsed id is used
// without a check, so the text must be a valid UUID.
Event dayWithID(const char* uuid, const char* name) {
    Event event(Date(0));
    event.setId(*UUID::parse(uuid));
    event.setName(name);
    return event;
}

std::vector<std::string> namesOf(const std::vector<Event>& events) {
    std::vector<std::string> names;
    for (const Event& event : events) names.push_back(event.name());
    return names;
}

// The marks on the names show which copy stayed. A, B, A′, C gives A, B, C: the later A′ neither
// replaces the first A nor moves it to another place.
TEST(EventIdentityTests, UniqueKeepsTheFirstDayOfEachIdInOrder) {
    constexpr const char* a = "00000000-0000-4000-8000-00000000000A";
    constexpr const char* b = "00000000-0000-4000-8000-00000000000B";
    constexpr const char* c = "00000000-0000-4000-8000-00000000000C";
    using Names = std::vector<std::string>;

    EXPECT_TRUE(EventIdentity::unique(std::vector<Event>{}).empty());
    EXPECT_EQ(namesOf(EventIdentity::unique(std::vector<Event>{dayWithID(a, "A"), dayWithID(b, "B"),
                                                               dayWithID(a, "A′"), dayWithID(c, "C")})),
              (Names{"A", "B", "C"}));
    EXPECT_EQ(namesOf(EventIdentity::unique(std::vector<Event>{dayWithID(c, "C"), dayWithID(c, "C′"),
                                                               dayWithID(c, "C″"), dayWithID(a, "A"),
                                                               dayWithID(b, "B"), dayWithID(a, "A′")})),
              (Names{"C", "A", "B"}));
    // The same id written in lower case is the same id.
    EXPECT_EQ(namesOf(EventIdentity::unique(std::vector<Event>{dayWithID(a, "A"),
                                                               dayWithID("00000000-0000-4000-8000-00000000000a", "a")})),
              (Names{"A"}));
}

TEST(EventIdentityTests, UniqueWorksOnTheStoresSharedRecords) {
    const auto first = std::make_shared<Event>(dayWithID("00000000-0000-4000-8000-000000000001", "first"));
    const auto copy = std::make_shared<Event>(*first);
    const auto other = std::make_shared<Event>(dayWithID("00000000-0000-4000-8000-000000000002", "other"));
    const auto kept = EventIdentity::unique(std::vector<std::shared_ptr<Event>>{first, other, copy});
    ASSERT_EQ(kept.size(), 2u);
    // Shared pointers compare by address, so the very record passed in must come back. The copy,
    // equal in content, would not do.
    EXPECT_EQ(kept[0], first);
    EXPECT_EQ(kept[1], other);
}

TEST(EventIdentityTests, UniqueKeepsWhatAnOrderedSetOfSeenIdsKeeps) {
    std::mt19937 random(11);
    // One id leaves a single day, 50 ids come up about 80 times each, and 3000 ids over 4000 days
    // mix repeated ids with ids met once.
    for (const int idCount : {1, 50, 3000}) {
        std::vector<std::shared_ptr<const Event>> days;
        for (int index = 0; index < 4000; ++index) {
            Event day{Date(index)};
            day.setId(testing::numberedID(static_cast<int>(random() % static_cast<unsigned>(idCount))));
            days.push_back(std::make_shared<const Event>(std::move(day)));
        }
        std::vector<std::shared_ptr<const Event>> expected;
        std::set<UUID> seen;
        for (const auto& day : days) {
            // insert reports true only for an id not yet in the set, so the first day of each id
            // is kept, in list order.
            if (seen.insert(day->id()).second) expected.push_back(day);
        }
        // The elements are pointers, so this also demands the same objects, not merely days with
        // the same ids.
        EXPECT_EQ(EventIdentity::unique(days), expected) << idCount;
    }
}

}  // namespace
}  // namespace kelvo
