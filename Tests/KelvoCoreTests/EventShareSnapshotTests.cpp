/*
 * Checks the share card built for a day: which occurrence it shows, its wording and progress, its
 * icon, its note excerpt and the name of its image file. Apart from the test of the static `safe`,
 * the tests build an event with makeDay or yearlyDay and pass it, with a fixed `now`, through
 * share to EventShareSnapshot::make. The card's zone and the computer's zone are separate
 * arguments, so a test can show which of them decides a date. File names join several of these
 * rules: name and style are cleaned, the date is written in the card's zone, and the whole is then
 * held to a byte limit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DayFixtures.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Engine/EventShareSnapshot.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Support/Unicode.hpp"
#include "StringEnumerationPrinting.hpp"

namespace kelvo {
namespace {

using testing::makeDay;
using testing::offsetDate;
using testing::utcDate;

// Built once on first use and handed out by reference, so it can also serve in comparisons such as
// that of timeZone().
const TimeZone& shanghai() {
    static const TimeZone zone = testing::zone("Asia/Shanghai");
    return zone;
}

// A yearly day on 7 March in Shanghai, created on 7 March 2024.
Event yearlyDay(const std::string& name = "生日") {
    Event day = makeDay(1, name, offsetDate(8, 2024, 3, 7), Recurrence::yearly, offsetDate(8, 2024, 3, 7));
    day.setDateTimeZoneID("Asia/Shanghai");
    // Blank lines and outer spaces that note() has to keep and noteExcerpt() has to drop.
    day.setNote("\n\n  备注  \n");
    day.setDisplayStyle(DisplayStyle::ring);
    return day;
}

// The card in Shanghai, on a computer whose own zone is `systemTimeZone`.
EventShareSnapshot share(const Event& day, std::optional<Date> occurrence, Date now,
                         const TimeZone& systemTimeZone = TimeZone::utc()) {
    // value() throws when make gives no card, so cases that expect none must call make directly.
    return EventShareSnapshot::make(day, occurrence, now, shanghai(), systemTimeZone).value();
}

TEST(EventShareSnapshotTests, ShowsAGivenOccurrenceOnlyWhenTheDayFallsOnIt) {
    const Event day = yearlyDay();
    const Date now = offsetDate(8, 2025, 1, 10, 9);

    const EventShareSnapshot picked = share(day, offsetDate(8, 2027, 3, 7), now);
    EXPECT_EQ(picked.date(), offsetDate(8, 2027, 3, 7));
    EXPECT_EQ(picked.dateLabel(), "2027-03-07");
    // The count runs from `now` to the picked date, not to the nearer occurrence in 2025.
    EXPECT_EQ(picked.result().signedDays, DateEngine::daysBetween(now, offsetDate(8, 2027, 3, 7), shanghai()));
    EXPECT_EQ(picked.relation(), "还有");

    // The first is the wrong day, the second the right day at noon: an occurrence has to match to
    // the instant. Both fall back to the next one after 10 January 2025, which is 21 + 28 + 7 = 56
    // days away.
    for (const Date notAnOccurrence : {offsetDate(8, 2027, 3, 8), offsetDate(8, 2027, 3, 7, 12)}) {
        const EventShareSnapshot replaced = share(day, notAnOccurrence, now);
        EXPECT_EQ(replaced.date(), offsetDate(8, 2025, 3, 7));
        EXPECT_EQ(replaced.result().signedDays, 56);
    }

    EXPECT_EQ(picked.name(), "生日");
    EXPECT_EQ(picked.note(), "\n\n  备注  \n");
    EXPECT_EQ(picked.noteExcerpt(), "备注");
    EXPECT_EQ(picked.recurrenceLabel(), "每年");
    EXPECT_EQ(picked.capturedAt(), now);
    EXPECT_EQ(picked.timeZone(), shanghai());
    EXPECT_EQ(picked.displayStyle(), DisplayStyle::ring);
    EXPECT_EQ(picked.iconFile(), std::nullopt);

    // A day beyond the range gets no card, not even when its own date is passed as the occurrence.
    const Event beyondRange = makeDay(2, "x", testing::beyondRange);
    EXPECT_FALSE(EventShareSnapshot::make(beyondRange, std::nullopt, now, shanghai(), TimeZone::utc()));
    EXPECT_FALSE(EventShareSnapshot::make(beyondRange, testing::beyondRange, now, shanghai(), TimeZone::utc()));
}

TEST(EventShareSnapshotTests, RelationAndProgress) {
    const Event day = yearlyDay();
    // Eighteen hours into the day still counts as the day itself.
    const EventShareSnapshot onTheDay = share(day, std::nullopt, offsetDate(8, 2025, 3, 7, 18));
    EXPECT_EQ(onTheDay.relation(), "就是今天");
    EXPECT_EQ(onTheDay.percentage(), 100);

    const EventShareSnapshot halfway = share(day, std::nullopt, offsetDate(8, 2024, 9, 5, 12));
    EXPECT_EQ(halfway.relation(), "还有");
    // From 7 March 2024 to 7 March 2025 is 365 days, and 5 September is day 182. The noon in `now`
    // adds no half day. The share is 0.4986, so the 50 percent below comes from rounding; cutting
    // off would give 49.
    EXPECT_NEAR(halfway.progress(), 182.0 / 365, 1e-12);
    EXPECT_EQ(halfway.percentage(), 50);

    // A one-time day that has passed counts up and has gone all the way.
    Event once = makeDay(3, "旅行", offsetDate(8, 2024, 3, 1), Recurrence::none, offsetDate(8, 2024, 1, 1));
    once.setDisplayStyle(DisplayStyle::bar);
    const EventShareSnapshot past = share(once, std::nullopt, offsetDate(8, 2024, 3, 5));
    EXPECT_EQ(past.relation(), "已经过去");
    EXPECT_EQ(past.progress(), 1);
    // The text style reports no progress, even for the same passed day that fills a bar.
    once.setDisplayStyle(DisplayStyle::text);
    EXPECT_EQ(share(once, std::nullopt, offsetDate(8, 2024, 3, 5)).progress(), 0);
}

TEST(EventShareSnapshotTests, IconIsThePresetElseTheSolarTermsElseTheAutomaticOne) {
    const Date now = offsetDate(8, 2025, 1, 10);
    Event day = yearlyDay("妈妈生日");
    // Without a preset or a solar term, the icon is chosen automatically; here it is the birthday
    // one.
    EXPECT_EQ(share(day, std::nullopt, now).icon(), EventIcon::birthday);
    day.setPresetIcon(EventIcon::camera);
    EXPECT_EQ(share(day, std::nullopt, now).icon(), EventIcon::camera);

    Event term = makeDay(4, "节气", offsetDate(8, 2024, 4, 4));
    // The term decides here because this day has no preset icon.
    term.setSolarTerm(SolarTerm::allCases()[6]);
    const EventShareSnapshot termCard = share(term, std::nullopt, now);
    EXPECT_EQ(termCard.icon(), EventIcon::forTerm(SolarTerm::allCases()[6]));
    EXPECT_EQ(termCard.icon().rawValue(), "term_" + std::string(SolarTerm::allCases()[6].rawValue()));
}

TEST(EventShareSnapshotTests, NoteExcerptIsTheFirst240CharactersAfterBlankLines) {
    Event day = yearlyDay();
    std::string note = "\n \n\t";
    // Each character is three bytes, but é is two code points here. Counting code points would
    // stop after 160 characters, not 240.
    for (int index = 0; index < 300; ++index) note += index % 2 ? "字" : "e\xCC\x81";  // é decomposed
    day.setNote(note);
    const std::string excerpt = share(day, std::nullopt, offsetDate(8, 2025, 1, 10)).noteExcerpt();
    EXPECT_EQ(unicode::characterCount(excerpt), 240u);
    // The four bytes skipped are the blank start of the note; the excerpt has to begin right after
    // them.
    EXPECT_EQ(excerpt, unicode::characterPrefix(note.substr(4), 240));
}

TEST(EventShareSnapshotTests, SafeCleansNamesForFiles) {
    // Separators, control characters and runs of white space become one space, while dots and
    // spaces go only from the ends, so "v1.2" stays whole. Two literals are split because a
    // following b or c would be read as part of the hex escape.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {" a/b:c. ", "a b c"},
        {"a\\b", "a b"},
        {"a / b", "a b"},
        {"///", ""},
        {"  ..x..  ", "x"},
        {". .名字. .", "名字"},
        {"a\tb\n\r c\u3000d", "a b c d"},
        {"a\x01" "b\x7F" "c", "a b c"},
        {"a\u200Eb", "a b"},  // a format character
        {"v1.2", "v1.2"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EventShareSnapshot::safe(c.text), c.expected) << c.text;

    const std::string fifty(50, 'x');
    EXPECT_EQ(EventShareSnapshot::safe(fifty), std::string(40, 'x'));
    // The cut comes last: forty characters may end in a space.
    EXPECT_EQ(EventShareSnapshot::safe(std::string(39, 'x') + "/ y"), std::string(39, 'x') + " ");
    // The limit counts characters, not bytes: forty bytes would hold just 13 of these three-byte
    // characters.
    EXPECT_EQ(EventShareSnapshot::safe("日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子"),
              "日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子日子");
}

TEST(EventShareSnapshotTests, FilenameUsesTheDateInTheSnapshotsZone) {
    // Midnight of 7 March in Shanghai is still 6 March in UTC and in the computer's zone.
    const TimeZone machine = testing::zone("America/Los_Angeles");
    Event day = makeDay(5, " a/b:c. ", offsetDate(8, 2025, 3, 7));
    day.setDateTimeZoneID("Asia/Shanghai");
    const Date now = offsetDate(8, 2025, 3, 1);
    const EventShareSnapshot card = share(day, std::nullopt, now, machine);
    // An empty style still leaves its hyphen before the extension.
    EXPECT_EQ(card.filename(""), "Kelvo-a b c-20250307-.png");
    EXPECT_EQ(card.filename("经典: 暗色"), "Kelvo-a b c-20250307-经典 暗色.png");
    EXPECT_EQ(card.filename(" . "), "Kelvo-a b c-20250307-.png");

    // A name that cleans to nothing is replaced by a fixed word; an empty style, as above, is not.
    day.setName("///");
    EXPECT_EQ(share(day, std::nullopt, now, machine).filename("Mint"), "Kelvo-日子-20250307-Mint.png");
}

TEST(EventShareSnapshotTests, FilenameStaysWithin255BytesCutBetweenCharacters) {
    // Forty characters of a letter with twenty accents each: 41 bytes a character.
    std::string heavy = "a";
    // Each accent is two bytes, so one character is 1 + 20 × 2 = 41 bytes.
    for (int index = 0; index < 20; ++index) heavy += "\xCC\x81";
    std::string name;
    for (int index = 0; index < 45; ++index) name += heavy;

    Event day = makeDay(6, name, offsetDate(8, 2025, 3, 7));
    const EventShareSnapshot card = share(day, std::nullopt, offsetDate(8, 2025, 3, 1));
    const struct {
        std::string style;
        std::size_t styleCharacters;
    } cases[] = {{"", 0}, {"Mint", 4}, {name, 2}};
    // With no style, the fixed parts take 6 + 10 + 4 = 20 bytes. The remaining 235 hold five
    // characters of 41 bytes, for a file name of 225 bytes. The long style is itself cut to two
    // characters, which leaves room for three of the name.
    for (const auto& c : cases) {
        const std::string file = card.filename(c.style);
        EXPECT_LE(file.size(), 255u);
        ASSERT_TRUE(file.starts_with("Kelvo-" + heavy));
        const std::string ending = "-20250307-" + unicode::characterPrefix(c.style, c.styleCharacters) + ".png";
        // Has to hold before the name is cut out below, as that length is computed by subtracting
        // the ending.
        ASSERT_TRUE(file.ends_with(ending)) << file;
        const std::string namePart = file.substr(6, file.size() - 6 - ending.size());
        // The name part is an unbroken start of the name, and the next check shows that no
        // character lost some of its accents.
        EXPECT_EQ(namePart, unicode::characterPrefix(name, unicode::characterCount(namePart)));
        EXPECT_EQ(namePart.size() % heavy.size(), 0u);
        EXPECT_GT(file.size() + heavy.size(), 255u) << "as many whole characters as fit";
    }
}

}  // namespace
}  // namespace kelvo
