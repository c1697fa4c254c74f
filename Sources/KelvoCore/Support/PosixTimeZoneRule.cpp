/*
 * Turns the text of a POSIX zone rule into offsets and clock-change days. A reader walks the text
 * once from left to right, holding a position that its methods move forward, so they must be
 * called in the order of the grammar: abbreviation, offset, then optionally the daylight
 * abbreviation, its offset and two changes. Text that doesn't fit ends in an exception, so a
 * caller never receives a half-filled rule.
 */
#include "KelvoCore/Support/PosixTimeZoneRule.hpp"

#include <stdexcept>

namespace kelvo {
namespace {

// Both limits apply to the hours field alone, so an offset of 24:59:59 still passes.
constexpr int largestOffsetHours = 24;
constexpr int largestTimeHours = 167;

bool isDigit(char character) { return character >= '0' && character <= '9'; }
bool isLetter(char character) { return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z'); }

class RuleReader {
public:
    explicit RuleReader(std::string_view text) : text_(text) {}

    [[noreturn]] void refuse(const std::string& reason) const {
        throw std::invalid_argument("zone rule \"" + std::string(text_) + "\": " + reason);
    }

    bool atEnd() const { return at_ == text_.size(); }
    bool next(char character) const { return !atEnd() && text_[at_] == character; }
    // A sign or a digit here tells a written daylight offset from the comma that follows when it
    // is left out.
    bool nextIsNumber() const { return !atEnd() && (isDigit(text_[at_]) || text_[at_] == '+' || text_[at_] == '-'); }

    bool accept(char character) {
        if (!next(character)) return false;
        ++at_;
        return true;
    }

    void expect(char character) {
        if (!accept(character)) refuse(std::string("expected '") + character + "'");
    }

    // Letters, or any of letters, digits, "+" and "-" between angle brackets; three at least.
    std::string abbreviation() {
        // Without brackets the name ends at the first character that isn't a letter, which is how
        // "CET-1" splits into "CET" and "-1".
        const bool quoted = accept('<');
        const std::size_t start = at_;
        while (!atEnd() && (isLetter(text_[at_]) ||
                            (quoted && (isDigit(text_[at_]) || text_[at_] == '+' || text_[at_] == '-')))) {
            ++at_;
        }
        std::string name(text_.substr(start, at_ - start));
        if (quoted) expect('>');
        if (name.size() < 3) refuse("an abbreviation needs three characters at least");
        return name;
    }

    // Takes digits only, so a sign before a day or a minute is refused, as is an empty run.
    int unsignedNumber(int largest) {
        const std::size_t start = at_;
        int value = 0;
        while (!atEnd() && isDigit(text_[at_])) {
            value = value * 10 + (text_[at_++] - '0');
            // Checked after every digit, so a long run can't overflow: with a limit of 365 the
            // value never passes 3659.
            if (value > largest) refuse("a number is out of range");
        }
        if (at_ == start) refuse("expected a number");
        return value;
    }

    // [+-]hh[:mm[:ss]] in seconds.
    std::int32_t signedDuration(int largestHours) {
        int sign = 1;
        if (accept('-')) sign = -1;
        else accept('+');
        std::int32_t seconds = unsignedNumber(largestHours) * 3600;
        if (accept(':')) {
            seconds += unsignedNumber(59) * 60;
            if (accept(':')) seconds += unsignedNumber(59);
        }
        // The sign covers the whole sum: "-1:30" gives -(3600 + 1800) = -5400.
        return sign * seconds;
    }

    PosixTimeZoneRule::Change change() {
        PosixTimeZoneRule::Change result;
        PosixTimeZoneRule::Day& day = result.day;
        if (accept('J')) {
            day.kind = PosixTimeZoneRule::Day::Kind::julian;
            day.number = unsignedNumber(365);
            if (day.number < 1) refuse("a Julian day counts from 1");
        } else if (accept('M')) {
            day.kind = PosixTimeZoneRule::Day::Kind::monthWeekDay;
            day.month = unsignedNumber(12);
            expect('.');
            day.week = unsignedNumber(5);
            expect('.');
            day.weekday = unsignedNumber(6);
            // The upper limits were checked while reading; weekday 0 is valid, so only month and
            // week need this.
            if (day.month < 1 || day.week < 1) refuse("months and weeks count from 1");
        } else {
            day.kind = PosixTimeZoneRule::Day::Kind::zeroBased;
            day.number = unsignedNumber(365);
        }
        // Without a "/" the default of 02:00 stays.
        if (accept('/')) result.time = signedDuration(largestTimeHours);
        return result;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

PosixTimeZoneRule PosixTimeZoneRule::parse(std::string_view text) {
    RuleReader reader(text);
    PosixTimeZoneRule rule;
    rule.standardAbbreviation = reader.abbreviation();
    // POSIX counts hours west of UTC.
    rule.standardOffset = -reader.signedDuration(largestOffsetHours);
    if (reader.atEnd()) return rule;

    DaylightSaving daylight;
    daylight.abbreviation = reader.abbreviation();
    // For "CET-1CEST," the standard offset is 3600 and no number follows, so daylight time gets
    // 7200.
    daylight.utcOffset =
        reader.nextIsNumber() ? -reader.signedDuration(largestOffsetHours) : rule.standardOffset + 3600;
    if (!reader.accept(',')) reader.refuse("daylight saving time needs the days it starts and ends");
    daylight.start = reader.change();
    reader.expect(',');
    daylight.end = reader.change();
    if (!reader.atEnd()) reader.refuse("unexpected text after the rule");
    rule.daylightSaving = std::move(daylight);
    return rule;
}

}  // namespace kelvo
