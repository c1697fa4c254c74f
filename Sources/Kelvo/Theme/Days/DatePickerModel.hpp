#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QtGlobal>

#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// The month grid of the Gregorian date picker: the month shown, its days (day n is (year, month, n)
// of the proleptic calendar of the application zone, so every month has its true length), the
// navigation bounds January of year 1 to December 2100, and the typed date. The zone is read at
// every use.
class DatePickerModel {
public:
    // Sizes that depend on the room the overlay offers; compact below 400 high.
    struct Metrics {
        qreal rowSpacing;
        qreal padding;
        qreal weekdayRowHeight;
        qreal cellHeight;
        bool operator==(const Metrics&) const = default;
    };
    static Metrics metrics(qreal availableHeight);
    static constexpr qreal width = 305;

    // Opens on the month of `bound`, no later than the last supported day; the text box holds
    // `bound` itself.
    DatePickerModel(Date bound, std::function<TimeZone()> timeZone);

    TimeZone timeZone() const { return timeZone_(); }

    // 00:00 on the first of the shown month.
    Date first() const;
    int year() const;
    int month() const;
    int dayCount() const;
    // Weekday cells before day 1, Monday first.
    int leadingBlanks() const;
    // 00:00 on day n of the shown month.
    std::optional<Date> day(int n) const;
    bool isEnabled(int n) const;
    bool isSelected(int n, Date bound) const;

    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // "2026年3月": the year with the month's wide name, as zh_CN writes the yMMMM skeleton.
    std::string title() const;

    const std::string& input() const { return input_; }
    void setInput(std::string text) { input_ = std::move(text); }
    bool invalid() const { return invalid_; }
    // The typed day when it is one the system accepts; otherwise marks the text invalid.
    std::optional<Date> commitInput();
    // 00:00 today, no later than the last supported day.
    Date today(Date now) const;

    // yyyy-MM-dd (en_US_POSIX, four-digit year) in the zone.
    static std::string inputLabel(Date date, const TimeZone& timeZone);

private:
    std::function<TimeZone()> timeZone_;
    Date month_;
    std::string input_;
    bool invalid_ = false;
};

}  // namespace kelvo
