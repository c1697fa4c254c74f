/*
 * Checks the library of custom themes: which ids and themes it accepts, how changes get their
 * times, how two copies merge, and how the library is written to and read from JSON. Each id has
 * one record with a time, a change id and either a theme or nothing, which marks a deletion.
 * Updates keep the times of an id rising, and merging relies on those times to pick a winner, so
 * both must survive encoding exactly. Refusals are compared by their full message, while malformed
 * JSON is checked by error kind and path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kelvo {
namespace {

// These texts are compared in full, so any change of wording has to be made here too.
const std::string idMessage = "请使用独立的主题 ID（1–50 位字母、数字、短横线或下划线）";
const std::string nameMessage = "主题名称不能为空，且最多 120 个字";
const std::string colourMessage = "主题颜色请填写 #RRGGBB、#RRGGBBAA 或 auto";
const std::string numbersMessage = "请按字段说明填写字号、圆角和材质";
const std::string inconsistentIDMessage = "主题 ID 无效或不一致";
const std::string tooLargeToWriteMessage = "自定义主题库超过同步容量，请先导出备份并删除不用的主题";
const std::string tooLargeToReadMessage = "自定义主题库超过同步容量";
const std::string newerVersionMessage = "主题库来自更新版本，请先更新Kelvo";
const std::string invalidRecordMessage = "主题库包含无效记录";

ThemeTokens theme(const std::string& id, const std::string& name = "海盐") {
    // A theme that passes validation as it stands, so a test that alters one member knows what
    // caused a refusal. The colour #D0D8E0 occurs only once, and the decoding test relies on that
    // to find and replace it.
    return ThemeTokens(id, name, "#F0F4F8", "#E0E8F0", "#102030", "#506070", "#90A0B0", "#2060A0", "#2060A0",
                       "#A04020", "#D0D8E0", "#FFFFFF", "#D8E6F4", "#FFFFFF", 10, 18, 1, "none");
}

UUID uuid(const char* text) {
    // The parse result is dereferenced unchecked, so the text has to be a valid UUID.
    return *UUID::parse(text);
}

// The two ids differ in their first digit, 0 against F, so highID is the greater one wherever
// change ids break a tie.
const UUID lowID = uuid("00000000-0000-4000-8000-000000000001");
const UUID highID = uuid("F0000000-0000-4000-8000-000000000001");

Date at1970(double seconds) {
    return Date::fromSecondsSince1970(seconds);
}

// The message of the EventValidationError `action` throws; none when it throws nothing.
std::optional<std::string> refusal(const std::function<void()>& action) {
    // Only EventValidationError is turned into a message. Any other exception passes through and
    // fails the test, so it cannot be mistaken for a refusal.
    try {
        action();
    } catch (const EventValidationError& error) {
        return error.message();
    }
    return std::nullopt;
}

CustomThemeLibrary libraryWith(const std::string& id, std::optional<ThemeTokens> theme, double time, UUID revision) {
    CustomThemeLibrary library;
    // Puts the record in directly, past the checks and the time rule of update, so a test can
    // choose the exact time and even store a theme that update would refuse.
    library.records.emplace(id, CustomThemeRevision(std::move(theme), time, revision));
    return library;
}

}  // namespace

TEST(CustomThemeLibraryTests, ValidIDAcceptsOnlyTheStrictPattern) {
    // Besides wrong lengths and characters, this has the five reserved names. The ids with a line
    // break at either end make sure that the whole text is matched, not just one line of it.
    for (const std::string& id : std::vector<std::string>{"", std::string(51, 'a'), "a b", "a.b", "é", "x\n", "\nx", "a/b", "..", "system",
                                 "qing", "paper", "ink", "night"}) {
        EXPECT_FALSE(CustomThemeLibrary::validID(id)) << id;
    }
    // Reserved names are compared with case, so System and Night are free. Fifty characters is the
    // longest id allowed, and a single hyphen or underscore is enough.
    for (const std::string& id : std::vector<std::string>{"System", "Night", "a-b_1", std::string(50, 'z'), "0", "-", "_"}) {
        EXPECT_TRUE(CustomThemeLibrary::validID(id)) << id;
    }
}

TEST(CustomThemeLibraryTests, ValidateReportsTheFirstBrokenRule) {
    struct Case {
        const char* label;
        std::function<void(ThemeTokens&)> change;
        std::optional<std::string> message;
    };
    // Rows with two faults fix the order of the checks: id, then name, then colours, then numbers
    // and material. The word auto is accepted in lower case only, while hexadecimal digits may
    // have either case. A name of white space alone counts as empty, including tabs, line breaks
    // and the full-width space U+3000, but spaces around other text do no harm.
    const Case cases[] = {
        {"valid", [](ThemeTokens&) {}, std::nullopt},
        {"reserved id", [](ThemeTokens& t) { t.id = "ink"; }, idMessage},
        {"bad id before bad name", [](ThemeTokens& t) { t.id = "a b"; t.name = ""; }, idMessage},
        {"blank name", [](ThemeTokens& t) { t.name = " \t\u3000"; }, nameMessage},
        {"line breaks only", [](ThemeTokens& t) { t.name = "\n\r\n"; }, nameMessage},
        {"tab only", [](ThemeTokens& t) { t.name = "\t"; }, nameMessage},
        {"spaces around a name", [](ThemeTokens& t) { t.name = " 海 "; }, std::nullopt},
        {"121 characters", [](ThemeTokens& t) { t.name = std::string(121, 'a'); }, nameMessage},
        {"120 Chinese characters", [](ThemeTokens& t) {
             t.name.clear();
             // 120 of these characters take 360 bytes, so a limit counted in bytes would refuse
             // the name.
             for (int i = 0; i < 120; ++i) t.name += "青";
         }, std::nullopt},
        {"120 characters of combined marks", [](ThemeTokens& t) {
             t.name.clear();
             // Each round adds a letter and a combining accent: 240 code points that show as 120
             // characters. The limit must count what the reader sees.
             for (int i = 0; i < 120; ++i) t.name += "e\u0301";
         }, std::nullopt},
        {"bad name before bad colour", [](ThemeTokens& t) { t.name = ""; t.accent = "red"; }, nameMessage},
        {"auto in capitals", [](ThemeTokens& t) { t.divider = "AUTO"; }, colourMessage},
        {"three digits", [](ThemeTokens& t) { t.accent = "#FFF"; }, colourMessage},
        {"seven digits", [](ThemeTokens& t) { t.accent = "#FFFFFFF"; }, colourMessage},
        {"trailing line break", [](ThemeTokens& t) { t.accentSoft = "#FFFFFF\n"; }, colourMessage},
        {"leading space", [](ThemeTokens& t) { t.onAccent = " #FFFFFF"; }, colourMessage},
        {"not hexadecimal", [](ThemeTokens& t) { t.cardBackground = "#GGGGGG"; }, colourMessage},
        {"eight digits, lower case", [](ThemeTokens& t) { t.accentPast = "#a0b1c2d3"; }, std::nullopt},
        {"bad colour before bad material", [](ThemeTokens& t) { t.textTertiary = ""; t.material = "x"; }, colourMessage},
        {"font scale 1.3 with regular", [](ThemeTokens& t) { t.fontScale = 1.3; t.material = "regular"; }, std::nullopt},
        {"material with a capital", [](ThemeTokens& t) { t.material = "Thin"; }, numbersMessage},
        {"font scale NaN", [](ThemeTokens& t) { t.fontScale = std::nan(""); }, numbersMessage},
        {"small radius 3.5", [](ThemeTokens& t) { t.cornerRadiusSmall = 3.5; }, numbersMessage},
        {"large radius 41", [](ThemeTokens& t) { t.cornerRadiusLarge = 41; }, numbersMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new theme for each row, so that no change carries over into the next.
        ThemeTokens candidate = theme("sea");
        c.change(candidate);
        EXPECT_EQ(refusal([&] { CustomThemeLibrary::validate(candidate); }), c.message);
    }
}

TEST(CustomThemeLibraryTests, UpdateTimesRiseStrictlyPerID) {
    CustomThemeLibrary library;
    library.update("sea", theme("sea"), at1970(1000.5), lowID);
    EXPECT_EQ(library.records.at("sea").modifiedAt, 1000.5);

    // The same moment again, then a clock set back: each gets the successor of the stored time.
    library.update("sea", theme("sea"), at1970(1000.5), highID);
    // The successor is the very next double after 1000.5. Adding a fixed step instead would move
    // times further than needed, and for large values a small step could be lost in rounding.
    const double second = std::nextafter(1000.5, INFINITY);
    EXPECT_EQ(library.records.at("sea").modifiedAt, second);
    EXPECT_EQ(library.records.at("sea").revisionID, highID);
    library.update("sea", std::nullopt, at1970(10), lowID);
    // The clock now says 10, far before the stored time, but the deletion still has to be newer
    // than the theme it replaces, or a merge with an older copy would bring the theme back.
    EXPECT_EQ(library.records.at("sea").modifiedAt, std::nextafter(second, INFINITY));
    EXPECT_FALSE(library.records.at("sea").theme);

    // A deletion of an unknown id still writes a tombstone; a first change at the epoch gets the
    // smallest positive time.
    library.update("gone", std::nullopt, at1970(0), lowID);
    // An id without a record behaves as if its last time were 0: the new time must lie above that,
    // and the next double after 0 is the smallest positive one.
    EXPECT_EQ(library.records.at("gone").modifiedAt, std::numeric_limits<double>::denorm_min());
    EXPECT_FALSE(library.records.at("gone").theme);

    // The same theme again is still a new change.
    CustomThemeLibrary again = libraryWith("sea", theme("sea"), 50, lowID);
    // Here the clock is ahead of the stored 50, so 60 is taken as it is; the change id is replaced
    // even though the theme is the same.
    again.update("sea", theme("sea"), at1970(60), highID);
    EXPECT_EQ(again.records.at("sea"), CustomThemeRevision(theme("sea"), 60, highID));
}

TEST(CustomThemeLibraryTests, RefusedUpdatesLeaveTheLibraryUnchanged) {
    // The stored time is 50 and the attempts are made at 100, so a change that slipped through
    // would show in the record.
    const CustomThemeLibrary original = libraryWith("sea", theme("sea"), 50, lowID);
    struct Case {
        const char* label;
        std::string id;
        std::optional<ThemeTokens> theme;
        std::string message;
    };
    // An id that is reserved or malformed is refused for deletions too, so no tombstone can arise
    // under it. A theme that fails validation passes on that check's own message.
    const Case cases[] = {
        {"theme id differs", "sea", theme("lake"), inconsistentIDMessage},
        {"reserved id with theme", "night", theme("night"), inconsistentIDMessage},
        {"reserved id deleted", "system", std::nullopt, inconsistentIDMessage},
        {"invalid id deleted", "a b", std::nullopt, inconsistentIDMessage},
        {"invalid theme", "sea", theme("sea", "   "), nameMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CustomThemeLibrary library = original;
        EXPECT_EQ(refusal([&] { library.update(c.id, c.theme, at1970(100), highID); }), c.message);
        EXPECT_EQ(library, original);
    }
}

TEST(CustomThemeLibraryTests, MergingPicksTheSameWinnerInBothDirections) {
    struct Case {
        const char* label;
        CustomThemeRevision winner;
        CustomThemeRevision loser;
    };
    // The rows go down the order of precedence, and in the first three the loser has the advantage
    // of a later rule or of none: a later time beats even a deletion with the higher change id,
    // and at equal times a deletion beats a theme with the higher change id.
    const Case cases[] = {
        {"later time", CustomThemeRevision(theme("sea"), 20, lowID), CustomThemeRevision(std::nullopt, 10, highID)},
        {"tombstone at a tie", CustomThemeRevision(std::nullopt, 10, lowID), CustomThemeRevision(theme("sea"), 10, highID)},
        {"higher revision id at a tie", CustomThemeRevision(theme("sea", "乙"), 10, highID),
         CustomThemeRevision(theme("sea", "甲"), 10, lowID)},
        {"two tombstones, higher revision id", CustomThemeRevision(std::nullopt, 10, highID),
         CustomThemeRevision(std::nullopt, 10, lowID)},
        // Same time, kind and change id: the record whose bytes sort later wins.
        {"same change id, later bytes", CustomThemeRevision(theme("sea", "b"), 10, lowID),
         CustomThemeRevision(theme("sea", "a"), 10, lowID)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CustomThemeLibrary a;
        a.records.emplace("sea", c.winner);
        CustomThemeLibrary b;
        b.records.emplace("sea", c.loser);
        // Both directions must agree. If each computer preferred its own record, two copies would
        // never become equal.
        EXPECT_EQ(a.merging(b).records.at("sea"), c.winner);
        EXPECT_EQ(b.merging(a).records.at("sea"), c.winner);
        EXPECT_EQ(b.records.at("sea"), c.loser) << "inputs do not change";
    }
}

TEST(CustomThemeLibraryTests, ADeletionTravelsAndALaterImportBeatsIt) {
    CustomThemeLibrary here;
    here.update("sea", theme("sea"), at1970(100), lowID);
    // Taken before the deletion, this copy still has the theme at time 100, like a computer that
    // has not synced since.
    const CustomThemeLibrary olderCopy = here;
    here.update("sea", std::nullopt, at1970(200), highID);
    here.update("lake", theme("lake"), at1970(150), lowID);

    const CustomThemeLibrary merged = here.merging(olderCopy);
    // The older copy adds nothing: the deletion at 200 beats its theme at 100, and the id lake
    // exists only here.
    EXPECT_EQ(merged, here);
    EXPECT_FALSE(olderCopy.merging(here).records.at("sea").theme);
    // The deleted theme still counts as a record, next to lake. Dropping it would let the next old
    // copy restore the theme.
    EXPECT_EQ(olderCopy.merging(here).records.size(), 2u);
    EXPECT_EQ(here.merging(here), here);

    CustomThemeLibrary elsewhere = olderCopy;
    elsewhere.update("sea", theme("sea", "新"), at1970(300), lowID);
    // The change at 300 was made on a copy that knew nothing of the deletion, and it wins by its
    // time alone.
    EXPECT_EQ(here.merging(elsewhere).records.at("sea").theme->name, "新");
}

TEST(CustomThemeLibraryTests, EncodingRoundTripsWithSortedKeys) {
    CustomThemeLibrary library;
    // A time with more digits than a double can hold. The test compares with the stored value and
    // not with this literal.
    library.update("sea", theme("sea", "a/b"), at1970(1718000000.123456789), lowID);
    library.update("Sea-2", theme("Sea-2"), at1970(0), highID);
    library.update("gone", std::nullopt, at1970(1e9 + 0.1), highID);

    const std::string bytes = library.encoded();
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    // The raw string is a, backslash, slash, b: the encoder writes a slash in its escaped form.
    EXPECT_NE(bytes.find(R"(a\/b)"), std::string::npos) << "slashes escaped";
    // Sorted keys are checked at both levels: records before version, and modifiedAt before
    // revisionID within a record.
    EXPECT_LT(bytes.find(R"("records")"), bytes.find(R"("version")"));
    EXPECT_LT(bytes.find(R"("modifiedAt")"), bytes.find(R"("revisionID")"));
    EXPECT_NE(bytes.find(highID.uuidString()), std::string::npos);

    const CustomThemeLibrary read = CustomThemeLibrary::decode(bytes);
    EXPECT_EQ(read, library);
    // This entry was updated at the epoch, so its time is the smallest positive double. Read back
    // as 0, it would no longer equal the record it came from.
    EXPECT_EQ(read.records.at("Sea-2").modifiedAt, std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(read.records.at("sea").modifiedAt, library.records.at("sea").modifiedAt);
    // Writing what was read gives the same bytes, so passing a library through another computer
    // does not alter it.
    EXPECT_EQ(read.encoded(), bytes);
    EXPECT_EQ(CustomThemeLibrary::decode(CustomThemeLibrary().encoded()), CustomThemeLibrary());
}

TEST(CustomThemeLibraryTests, SizeLimitIsExactBothWays) {
    // A record whose name is sized so that the whole encoding has exactly `length` bytes.
    auto libraryOfSize = [](std::size_t length) {
        CustomThemeLibrary library = libraryWith("big", theme("big", ""), 1, lowID);
        const std::size_t base = library.encoded().size();
        // The empty name gives the fixed size, and each n adds one byte, as it needs no escape.
        // The wanted length must not be below that size, or the unsigned subtraction would wrap
        // around. Such a name is far over 120 characters, which encoded() does not object to.
        library.records.at("big").theme->name = std::string(length - base, 'n');
        return library;
    };
    // 512000 bytes is still allowed and one more is refused. For the larger size, the helper
    // itself encodes only the short library, so the refusal comes from the outer call.
    EXPECT_EQ(libraryOfSize(512000).encoded().size(), 512000u);
    EXPECT_EQ(refusal([&] { libraryOfSize(512001).encoded(); }), tooLargeToWriteMessage);

    // Reading is bounded before parsing: trailing white space is valid JSON but still counts.
    const std::string small = CustomThemeLibrary().encoded();
    EXPECT_NO_THROW(CustomThemeLibrary::decode(small + std::string(512000 - small.size(), ' ')));
    EXPECT_EQ(refusal([&] { CustomThemeLibrary::decode(small + std::string(512001 - small.size(), ' ')); }),
              tooLargeToReadMessage);
    // This text is not valid JSON, yet the error is about size, which shows that the length is
    // checked before anything is parsed.
    EXPECT_EQ(refusal([&] { CustomThemeLibrary::decode(std::string(512001, '{')); }), tooLargeToReadMessage);
}

TEST(CustomThemeLibraryTests, DecodeRejectsTheWholeLibraryForOneBadRecord) {
    const std::string goodTheme = theme("sea").toJson().dump();
    const std::string revision = R"("revisionID":"00000000-0000-4000-8000-000000000001")";
    auto record = [&](const std::string& key, const std::string& time, const std::string& themeJSON) {
        std::string text = R"({"records":{")" + key + R"(":{"modifiedAt":)" + time + "," + revision;
        // An empty argument leaves the theme member out, while the text null writes it with a null
        // value. Both must read as a deletion.
        if (!themeJSON.empty()) text += R"(,"theme":)" + themeJSON;
        return text + R"(}},"version":1})";
    };
    std::string capitalAuto = theme("sea").toJson().dump();
    // Swaps the seven characters of the one colour with this value for AUTO. If the colour were
    // changed in the theme helper, find would return npos and replace would throw.
    capitalAuto.replace(capitalAuto.find("#D0D8E0"), 7, "AUTO");
    std::string otherID = theme("lake").toJson().dump();

    struct Case {
        const char* label;
        std::string bytes;
        std::optional<std::string> message;
    };
    // Any version other than 1 gets the message about a newer one, 0 included, while 1.0 is the
    // same number as 1. The two huge times are the largest double, whose successor is infinity,
    // and the double just below it, whose successor is still finite. A bad colour keeps the
    // message of the theme check and is not reported as an invalid record.
    const Case cases[] = {
        {"valid", record("sea", "10", goodTheme), std::nullopt},
        {"tombstone with two members", record("sea", "10", ""), std::nullopt},
        {"tombstone with a null theme", record("sea", "10", "null"), std::nullopt},
        {"time 0", record("sea", "0", goodTheme), std::nullopt},
        {"empty library", R"({"records":{},"version":1})", std::nullopt},
        {"version 1.0", R"({"records":{},"version":1.0})", std::nullopt},
        {"version 2", R"({"records":{},"version":2})", newerVersionMessage},
        {"version 0", R"({"records":{},"version":0})", newerVersionMessage},
        {"reserved key", record("night", "10", ""), invalidRecordMessage},
        {"key with a space", record("a b", "10", ""), invalidRecordMessage},
        {"key of 51 characters", record(std::string(51, 'k'), "10", ""), invalidRecordMessage},
        {"negative time", record("sea", "-1", goodTheme), invalidRecordMessage},
        // The next update must still find a later finite time.
        {"time without a finite successor", record("sea", "1.7976931348623157e308", goodTheme),
         invalidRecordMessage},
        {"time just below the largest", record("sea", "1.7976931348623155e308", goodTheme), std::nullopt},
        {"theme of another id", record("sea", "10", otherID), invalidRecordMessage},
        {"colour auto in capitals", record("sea", "10", capitalAuto), colourMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(refusal([&] { CustomThemeLibrary::decode(c.bytes); }), c.message);
    }
}

TEST(CustomThemeLibraryTests, DecodePassesReaderErrorsThrough) {
    using Kind = json::DecodingError::Kind;
    struct Case {
        const char* bytes;
        Kind kind;
        const char* path;
    };
    // The path names the members down to the faulty one, joined by dots. For a theme that cannot
    // be built it ends at the theme. Text that is not JSON and a number too large for a double,
    // such as 1e400, fail for the document as a whole and have an empty path.
    const Case cases[] = {
        {R"({"version":1})", Kind::keyNotFound, "records"},
        {R"({"records":{}})", Kind::keyNotFound, "version"},
        {R"({"records":{"sea":{"modifiedAt":1}},"version":1})", Kind::keyNotFound, "records.sea.revisionID"},
        {R"({"records":{"sea":{"modifiedAt":1,"revisionID":"not-a-uuid"}},"version":1})", Kind::dataCorrupted,
         "records.sea.revisionID"},
        {R"({"records":{"sea":{"modifiedAt":"1","revisionID":"00000000-0000-4000-8000-000000000001"}},"version":1})",
         Kind::typeMismatch, "records.sea.modifiedAt"},
        {R"({"records":{"sea":{"modifiedAt":1,"revisionID":"00000000-0000-4000-8000-000000000001",
            "theme":{"id":"sea","name":"x","fontScale":2}}},"version":1})",
         Kind::dataCorrupted, "records.sea.theme"},
        {R"({"records":{"sea":{"modifiedAt":1e400}},"version":1})", Kind::dataCorrupted, ""},
        {R"({"records":[],"version":1})", Kind::typeMismatch, "records"},
        {"not json", Kind::dataCorrupted, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        try {
            CustomThemeLibrary::decode(c.bytes);
            // Reached only when decoding succeeds; without it, a row that is wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const json::DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.path(), c.path);
        }
    }

    // Revision ids read in either case and write back in upper case.
    const CustomThemeLibrary lower = CustomThemeLibrary::decode(
        R"({"records":{"sea":{"modifiedAt":1,"revisionID":"f0000000-0000-4000-8000-000000000001"}},"version":1})");
    // The text has a lower-case f where highID was made from an upper-case one; both must give the
    // same id, or equal changes would look different in a merge.
    EXPECT_EQ(lower.records.at("sea").revisionID, highID);
}

}  // namespace kelvo
