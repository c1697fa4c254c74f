#pragma once

#include <string>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// How an instant is written for people: a date style and a time style in one locale, calendar
// and zone. The styles name lengths, the locale's own patterns fill them in.
class DateFormatStyle {
public:
    // In zh_CN: numeric "2024/1/15", abbreviated and longForm "2024年1月15日", complete
    // "2024年1月15日星期一".
    enum class DateStyle { omitted, numeric, abbreviated, longForm, complete };
    // In zh_CN: shortened "21:05", standard "21:05:09", complete "GMT+8 21:05:09".
    enum class TimeStyle { omitted, shortened, standard, complete };

    DateFormatStyle(DateStyle date, TimeStyle time, std::string localeIdentifier, Calendar calendar, TimeZone timeZone);

    DateStyle dateStyle() const { return date_; }
    TimeStyle timeStyle() const { return time_; }
    const std::string& localeIdentifier() const { return localeIdentifier_; }
    const Calendar& calendar() const { return calendar_; }
    const TimeZone& timeZone() const { return timeZone_; }

    // The same locale, calendar and zone, written with the fields a skeleton names in the locale's
    // own order and words instead of the styles: "MMMdEEEE" is "3月5日星期四" in zh_CN.
    DateFormatStyle skeleton(std::string fields) const;
    const std::string& skeletonFields() const { return skeleton_; }

    // Empty when both styles are omitted and no skeleton is set, or the instant cannot be written.
    std::string format(Date date) const;

private:
    DateStyle date_;
    TimeStyle time_;
    std::string localeIdentifier_;
    Calendar calendar_;
    TimeZone timeZone_;
    std::string skeleton_;
};

}  // namespace kelvo
