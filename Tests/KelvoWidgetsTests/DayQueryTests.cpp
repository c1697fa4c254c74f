/*
 * Checks the query that offers days to choose from: suggestions, text search and lookup by
 * identifier. The tests that need data write an archive into a temporary folder and then build a
 * DayQuery on the same path, while the last one leaves the folder empty to reach the error path.
 * Results are mostly compared as lists of names, so their order counts too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "KelvoWidgets/Query/DayQuery.hpp"
#include "TemporaryFolder.hpp"
#include "WidgetFixtures.hpp"

namespace kelvo::widgets {
namespace {

using namespace fixtures;

std::vector<std::string> names(const std::vector<DayEntity>& entities) {
    std::vector<std::string> found;
    for (const DayEntity& entity : entities) found.push_back(entity.name);
    return found;
}

class DayQueryTest : public ::testing::Test {
protected:
    // The archive is on disk before the query exists. GoogleTest builds a new fixture object for
    // each test, so no test sees the archive of another.
    DayQuery publish(std::vector<WidgetEvent> events) {
        WidgetArchiveStore::write(archiveOf(std::move(events)), folder.path());
        return DayQuery(folder.path());
    }

    testing::TemporaryFolder folder;
};

TEST_F(DayQueryTest, SuggestsThePinnedDayFirstThenNamesInCodePointOrder) {
    WidgetEvent pinned = coming(4, 1, "zz");
    pinned.pinned = true;
    // By code point "Z" (0x5A) comes before "a" (0x61), and 中 (U+4E2D) before 春 (U+6625). The
    // pinned "zz" would follow "b" if it were sorted with the rest.
    const DayQuery query = publish({coming(1, 1, "b"), coming(2, 1, "Zed"), coming(3, 1, "apple"), pinned,
                                    coming(5, 1, "Zed"), coming(6, 1, "春"), coming(7, 1, "中")});
    const auto suggested = query.suggestedEntities();
    EXPECT_EQ(names(suggested), (std::vector<std::string>{"zz", "Zed", "Zed", "apple", "b", "中", "春"}));
    // Equal names keep their order in the archive.
    EXPECT_EQ(suggested[1].id, testing::numberedID(2).uuidString());
    EXPECT_EQ(suggested[2].id, testing::numberedID(5).uuidString());
}

TEST_F(DayQueryTest, MatchingIsCaselessContainmentAndAnEmptyTextFindsNothing) {
    // "ba" has the same letters in the wrong order, so it must not match "ab".
    const DayQuery query = publish({coming(1, 1, "AB"), coming(2, 1, "xaBy"), coming(3, 1, "ba")});
    EXPECT_EQ(names(query.entities(std::string("ab"))), (std::vector<std::string>{"AB", "xaBy"}));
    EXPECT_TRUE(query.entities(std::string()).empty());
}

TEST_F(DayQueryTest, IdentifiersComeBackInTheirOrderInUpperCase) {
    WidgetEvent appleDay = coming(2, 1, "apple");
    // This id contains letters, so lowering its case really changes it; with digits alone the
    // lookup below would prove nothing about case.
    appleDay.id = *UUID::parse("A1B2C3D4-0000-4000-8000-0000000000AB");
    const DayQuery query = publish({coming(1, 1, "b"), appleDay});
    const std::string apple = appleDay.id.uuidString();
    std::string lower = apple;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_NE(lower, apple);

    // The first text is not a UUID and the last is a well-formed one that no event has. Both are
    // left out without an error, and the lower-case id comes back in upper case.
    const auto found = query.entities(std::vector<std::string>{"nope", lower, "0F8FAD5B-D9CB-469F-A165-70867728950E"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), (DayEntity{apple, "apple"}));

    const std::string b = testing::numberedID(1).uuidString();
    // A repeated identifier is answered each time: three asked for, three returned.
    EXPECT_EQ(names(query.entities(std::vector<std::string>{b, apple, b})),
              (std::vector<std::string>{"b", "apple", "b"}));
}

TEST_F(DayQueryTest, WithoutAnArchiveEveryQueryFailsWithTheFileSentence) {
    const DayQuery query(folder.path());
    // The empty identifier list has to fail as well, although it asks for no day.
    const std::vector<std::function<void()>> calls{
        [&] { query.suggestedEntities(); },
        [&] { query.entities(std::string("a")); },
        [&] { query.entities(std::vector<std::string>{}); },
    };
    for (const auto& call : calls) {
        try {
            call();
            // ADD_FAILURE does not end the test, so the remaining calls are still tried.
            ADD_FAILURE() << "no error";
        } catch (const FileError& error) {
            EXPECT_STREQ(error.what(), "找不到文件。");
        }
    }
}

}  // namespace
}  // namespace kelvo::widgets
