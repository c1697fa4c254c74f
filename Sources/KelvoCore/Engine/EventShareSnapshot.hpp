#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Dates/CountdownResult.hpp"
#include "KelvoCore/Model/DisplayStyle.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

// Everything a shared picture card of a day shows, frozen when the share dialog opens.
class EventShareSnapshot {
public:
    // The card for `occurrence` when it is a real occurrence of the day, else for its next date as
    // of `now`; absent when the day has no next date. The repetition label of a day without a zone
    // of its own is read in `systemTimeZone`.
    static std::optional<EventShareSnapshot> make(const Event& event, std::optional<Date> occurrence, Date now,
                                                  const TimeZone& timeZone, const TimeZone& systemTimeZone);

    const std::string& name() const { return name_; }
    const std::string& note() const { return note_; }
    Date date() const { return date_; }
    const std::string& dateLabel() const { return dateLabel_; }
    const std::string& recurrenceLabel() const { return recurrenceLabel_; }
    Date capturedAt() const { return capturedAt_; }
    const TimeZone& timeZone() const { return timeZone_; }
    const CountdownResult& result() const { return result_; }
    DisplayStyle displayStyle() const { return displayStyle_; }
    // 0 to 1.
    double progress() const { return progress_; }
    EventIcon icon() const { return icon_; }
    const std::optional<std::string>& iconFile() const { return iconFile_; }

    // The progress in whole percent, halves away from zero.
    int percentage() const;
    // "就是今天", "还有" or "已经过去": the words before the number on the card.
    std::string relation() const;
    // The note without surrounding blank space, cut to 240 characters.
    std::string noteExcerpt() const;

    // "Kelvo-<name>-<yyyyMMdd>-<style>.png" with both names cleaned by `safe`, "日子" for a name that
    // cleans to nothing, the date in the snapshot's zone; never longer than a file name may be.
    std::string filename(std::string_view styleName) const;

    // A text fit for a file name: slashes, backslashes, colons and control characters become spaces,
    // runs of white space one space, dots and spaces at the ends go; at most 40 characters.
    static std::string safe(std::string_view text);

private:
    EventShareSnapshot(const Event& event, Date date, Date now, const TimeZone& timeZone,
                       const TimeZone& systemTimeZone);

    std::string name_;
    std::string note_;
    Date date_;
    std::string dateLabel_;
    std::string recurrenceLabel_;
    Date capturedAt_;
    TimeZone timeZone_;
    CountdownResult result_;
    DisplayStyle displayStyle_;
    double progress_ = 0;
    EventIcon icon_;
    std::optional<std::string> iconFile_;
};

}  // namespace kelvo
