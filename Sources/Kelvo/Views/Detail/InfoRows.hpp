#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo {

struct InfoRow {
    QString title;
    QString value;

    bool operator==(const InfoRow&) const = default;
};

// The facts a day's page lists: date, repetition, reminder and the current cycle's progress, each
// only where it applies, then the note. Every text is shown as it comes.
struct InfoRows {
    std::vector<InfoRow> rows;
    // Any note that is not empty, blanks included.
    std::optional<QString> note;

    bool operator==(const InfoRows&) const = default;

    // `selectedDate`: a picked occurrence already known to be one of the day's; none for the day
    // as a whole. Dates are read in `zone`.
    static InfoRows make(const Event& day, Date now, const TimeZone& zone, std::optional<Date> selectedDate);

    // Not for the text style, nor for a picked occurrence other than the coming one, which has no
    // current cycle.
    static bool showsProgress(const Event& day, Date now, const TimeZone& zone, std::optional<Date> selectedDate);
    // The cycle toward the next occurrence in whole percent, halves away from zero; 0 without one.
    static int progressPercent(const Event& day, Date now, const TimeZone& zone);
    // A fraction clamped to 0…1 (NaN counts as 0) in whole percent, halves away from zero.
    static int wholePercent(double fraction);
};

}  // namespace kelvo
