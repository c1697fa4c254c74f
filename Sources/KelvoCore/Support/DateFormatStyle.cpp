#include "KelvoCore/Support/DateFormatStyle.hpp"

#include <memory>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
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
        case DateFormatStyle::TimeStyle::complete: return icu::DateFormat::kLong;
    }
    return icu::DateFormat::kNone;
}

}  // namespace

DateFormatStyle::DateFormatStyle(DateStyle date, TimeStyle time, std::string localeIdentifier, Calendar calendar,
                                 TimeZone timeZone)
    : date_(date),
      time_(time),
      localeIdentifier_(std::move(localeIdentifier)),
      calendar_(std::move(calendar)),
      timeZone_(std::move(timeZone)) {}

std::string DateFormatStyle::format(Date date) const {
    if (date_ == DateStyle::omitted && time_ == TimeStyle::omitted) return {};
    // Beyond the calendar's range ICU would quietly write its limits instead.
    if (!calendar_.component(CalendarUnit::year, date)) return {};
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icuStyle(date_), icuStyle(time_), icu::Locale(localeIdentifier_.c_str())));
    if (!formatter) return {};
    formatter->setCalendar(calendar_.icuCalendar());
    formatter->setTimeZone(timeZone_.icuZone());
    icu::UnicodeString text;
    formatter->format(date.timeIntervalSince1970() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace kelvo
