/*
 * Writes an instant as text through ICU. The two style lengths, or a skeleton when one is set,
 * choose a formatter for the locale; its pattern then gets four-digit years, and last it takes on
 * the calendar and the zone before it writes. Each failure on the way ends in an empty string, not
 * an exception.
 */
#include "KelvoCore/Support/DateFormatStyle.hpp"

#include <memory>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

namespace kelvo {
namespace {

icu::DateFormat::EStyle icuStyle(DateFormatStyle::DateStyle style) {
    switch (style) {
        case DateFormatStyle::DateStyle::omitted: return icu::DateFormat::kNone;
        case DateFormatStyle::DateStyle::numeric: return icu::DateFormat::kShort;
        case DateFormatStyle::DateStyle::abbreviated: return icu::DateFormat::kMedium;
        case DateFormatStyle::DateStyle::longForm: return icu::DateFormat::kLong;
        case DateFormatStyle::DateStyle::complete: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

icu::DateFormat::EStyle icuStyle(DateFormatStyle::TimeStyle style) {
    switch (style) {
        case DateFormatStyle::TimeStyle::omitted: return icu::DateFormat::kNone;
        case DateFormatStyle::TimeStyle::shortened: return icu::DateFormat::kShort;
        case DateFormatStyle::TimeStyle::standard: return icu::DateFormat::kMedium;
        // The longest time style maps to ICU's long form, not its full one, which would spell the
        // zone's name out.
        case DateFormatStyle::TimeStyle::complete: return icu::DateFormat::kLong;
    }
    return icu::DateFormat::kNone;
}

// The generator turns the wanted fields into the locale's own pattern, with its order and
// separators. Null stands for a failure in ICU, which `format` turns into empty text.
std::unique_ptr<icu::DateFormat> skeletonFormatter(const std::string& skeleton, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    if (U_FAILURE(status)) return nullptr;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status)) return nullptr;
    return formatter;
}

// Every year Kelvo writes has four digits (0001年1月1日): the locale's lone "y" writes year 1 as 1.
void widenYears(icu::DateFormat& formatter) {
    // Only this class gives access to its pattern; a formatter of another kind keeps its years as
    // they are.
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(&formatter);
    if (!simple) return;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    icu::UnicodeString widened;
    bool quoted = false;
    for (int32_t index = 0; index < pattern.length(); ++index) {
        const char16_t letter = pattern.charAt(index);
        // Between quotes a "y" is literal text, not a field. A doubled quote, which stands for the
        // quote character, flips the state twice and so leaves it as it was.
        if (letter == u'\'') quoted = !quoted;
        // A "y" with another beside it belongs to a longer field and stays: "y年M月d日" becomes
        // "yyyy年M月d日", while "yy" and "yyyy" are unchanged.
        const bool loneYear = !quoted && letter == u'y' && (index == 0 || pattern.charAt(index - 1) != u'y') &&
                              (index + 1 == pattern.length() || pattern.charAt(index + 1) != u'y');
        if (loneYear) widened.append(u"yyyy", 4);
        else widened.append(letter);
    }
    simple->applyPattern(widened);
}

}  // namespace

DateFormatStyle::DateFormatStyle(DateStyle date, TimeStyle time, std::string localeIdentifier, Calendar calendar,
                                 TimeZone timeZone)
    : date_(date),
      time_(time),
      localeIdentifier_(std::move(localeIdentifier)),
      calendar_(std::move(calendar)),
      timeZone_(std::move(timeZone)) {}

// Works on a copy, so the receiver keeps its styles. The copy still carries them too, but `format`
// ignores them while the skeleton is not empty.
DateFormatStyle DateFormatStyle::skeleton(std::string fields) const {
    DateFormatStyle result = *this;
    result.skeleton_ = std::move(fields);
    return result;
}

std::string DateFormatStyle::format(Date date) const {
    if (skeleton_.empty() && date_ == DateStyle::omitted && time_ == TimeStyle::omitted) return {};
    // Beyond the calendar's range ICU would quietly write its limits instead.
    if (!calendar_.component(CalendarUnit::year, date)) return {};
    const icu::Locale locale(localeIdentifier_.c_str());
    std::unique_ptr<icu::DateFormat> formatter =
        skeleton_.empty() ? std::unique_ptr<icu::DateFormat>(
                                icu::DateFormat::createDateTimeInstance(icuStyle(date_), icuStyle(time_), locale))
                          : skeletonFormatter(skeleton_, locale);
    if (!formatter) return {};
    widenYears(*formatter);
    formatter->setCalendar(calendar_.icuCalendar());
    // Set after the calendar, because ICU keeps the zone in the formatter's calendar: the other
    // order would lose it when the calendar is replaced.
    formatter->setTimeZone(timeZone_.icuZone());
    icu::UnicodeString text;
    // ICU counts in milliseconds since 1970, so 1.5 seconds goes in as 1500.
    formatter->format(date.timeIntervalSince1970() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace kelvo
