/*
 * Checks how the application's time zone is chosen from a setting, labelled, named and used to
 * write dates. Two fixed instants, one in winter and one in summer, make daylight saving visible.
 * Where the system zone matters, a scoped override replaces it, so the results do not depend on
 * the machine that runs them.
 */
#include <gtest/gtest.h>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"

namespace kelvo {
namespace {

// Dereferences the lookup unchecked, so callers must pass an identifier that resolves.
TimeZone zone(const char* identifier) {
    return *TimeZone::named(identifier);
}

// 2024-01-15 12:00:00 UTC and 2024-07-15 12:00:00 UTC.
const Date january = Date::fromSecondsSince1970(1705320000);
const Date july = Date::fromSecondsSince1970(1721044800);

TEST(AppTimeZoneTests, OffsetLabelsUseTheMinusSignAndDropLeftoverSeconds) {
    struct Case {
        const char* zone;
        Date at;
        const char* label;
    };
    // New York appears twice because its offset moves from -5 hours in January to -4 in July, so
    // the label has to be worked out for the given instant. The 1850 offset is 21,208 seconds; its
    // last 28 are cut, not rounded up to a minute.
    const std::vector<Case> cases{
        {"Asia/Shanghai", january, "UTC+08:00"},
        {"GMT-04:30", january, "UTC\u221204:30"},
        {"UTC", january, "UTC+00:00"},
        {"America/New_York", january, "UTC\u221205:00"},
        {"America/New_York", july, "UTC\u221204:00"},
        {"Asia/Kolkata", july, "UTC+05:30"},
        {"Pacific/Kiritimati", january, "UTC+14:00"},
        // Local mean time of Kolkata in 1850: +5:53:28.
        {"Asia/Kolkata", Date::fromSecondsSince1970(-3786782400), "UTC+05:53"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppTimeZone::offsetLabel(zone(c.zone), c.at), c.label) << c.zone;
    }
}

TEST(AppTimeZoneTests, TheSettingPicksTheZoneAndAnythingElseFollowsTheSystem) {
    TimeZone::ScopedSystemOverride system(zone("Europe/Paris"));
    UserDefaults defaults;
    EXPECT_EQ(AppTimeZone::current(defaults).identifier(), "Europe/Paris");
    for (const char* identifier : {"", "Mars/Base", "asia/nowhere"}) {
        defaults.set("timeZoneIdentifier", identifier);
        EXPECT_EQ(AppTimeZone::current(defaults).identifier(), "Europe/Paris") << identifier;
        // 7200 seconds is UTC+2, Paris summer time, so the fallback brings the zone's rules and
        // not just its name.
        EXPECT_EQ(AppTimeZone::current(defaults).secondsFromGMT(july), 7200) << identifier;
    }
    defaults.set("timeZoneIdentifier", "Asia/Tokyo");
    EXPECT_EQ(AppTimeZone::current(defaults).identifier(), "Asia/Tokyo");
    EXPECT_EQ(AppTimeZone::offsetLabel(AppTimeZone::current(defaults), july), "UTC+09:00");
}

TEST(AppTimeZoneTests, ValidIdentifiersAreEmptyOrKnown) {
    EXPECT_TRUE(AppTimeZone::isValid(""));
    EXPECT_TRUE(AppTimeZone::isValid("Asia/Shanghai"));
    EXPECT_TRUE(AppTimeZone::isValid("UTC"));
    EXPECT_FALSE(AppTimeZone::isValid("Mars/Base"));
    // A leading space spoils a known identifier: the text is not trimmed before it is judged.
    EXPECT_FALSE(AppTimeZone::isValid(" Asia/Shanghai"));
    EXPECT_EQ(AppTimeZone::resolve("Mars/Base", zone("Asia/Taipei")).identifier(), "Asia/Taipei");
    EXPECT_EQ(AppTimeZone::resolve("Europe/Berlin", zone("Asia/Taipei")).identifier(), "Europe/Berlin");
}

TEST(AppTimeZoneTests, NamesComeFromTheCityTableThenTheChineseGenericName) {
    EXPECT_EQ(AppTimeZone::name(zone("Asia/Kolkata")), "加尔各答 / 新德里");
    EXPECT_EQ(AppTimeZone::name(zone("Asia/Shanghai")), "上海 / 北京");
    EXPECT_EQ(AppTimeZone::name(zone("UTC")), "协调世界时");
    EXPECT_EQ(AppTimeZone::name(zone("Pacific/Auckland")), "奥克兰");
    const std::string chongqing = AppTimeZone::name(zone("Asia/Chongqing"));
    // The exact wording of the generic name is left open; it only has to differ from the
    // identifier and mention China.
    EXPECT_NE(chongqing, "Asia/Chongqing");
    EXPECT_NE(chongqing.find("中国"), std::string::npos) << chongqing;
}

TEST(AppTimeZoneTests, DatesAreWrittenInChineseInTheApplicationZoneOnTheProlepticCalendar) {
    TimeZone::ScopedSystemOverride system(zone("Europe/Paris"));
    UserDefaults defaults;
    defaults.set("timeZoneIdentifier", "Asia/Tokyo");
    const auto style = AppTimeZone::dateStyle(DateFormatStyle::DateStyle::complete, DateFormatStyle::TimeStyle::shortened, defaults);
    EXPECT_EQ(style.timeZone().identifier(), "Asia/Tokyo");
    const std::string text = style.format(january);
    EXPECT_NE(text.find("2024年1月15日"), std::string::npos) << text;
    EXPECT_NE(text.find("星期一"), std::string::npos) << text;
    EXPECT_NE(text.find("21:00"), std::string::npos) << text;  // Tokyo, not Paris (13:00)

    // 1582-10-10 exists only on the proleptic calendar (the Julian switch skips 5 to 14 October).
    const auto dateOnly = AppTimeZone::dateStyle(DateFormatStyle::DateStyle::longForm, DateFormatStyle::TimeStyle::omitted, defaults);
    // The instant is noon UTC on 10 October, and Tokyo's offset of a little over nine hours keeps
    // it on the same day.
    EXPECT_EQ(dateOnly.format(Date::fromSecondsSince1970(-12219681600)), "1582年10月10日");
}

}  // namespace
}  // namespace kelvo
