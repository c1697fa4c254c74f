/*
 * Freezes what a card shows of one day. The factory settles the date first; the constructor then
 * copies the event's texts and works out countdown, icon and progress for that date, so later
 * reads need neither the event nor a clock. Percentage, wording, excerpt and file name are derived
 * from these members on each call.
 */
#include "KelvoCore/Engine/EventShareSnapshot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "KelvoCore/Dates/CountdownEngine.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Support/Unicode.hpp"

namespace kelvo {
namespace {

constexpr std::size_t maximumNameCharacters = 40;
constexpr std::size_t maximumExcerptCharacters = 240;
// Linux refuses file names longer than this many bytes.
constexpr std::size_t maximumFilenameBytes = 255;

// Format characters count as well, among them the zero-width joiner, so a joined emoji comes apart
// into its pieces with spaces between.
bool becomesSpace(UChar32 scalar) {
    if (scalar == '/' || scalar == '\\' || scalar == ':') return true;
    const auto category = u_charType(scalar);
    return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
}

// A preset icon wins, then the solar term held in the recurrence; only without both do the name
// and calendar kind decide.
EventIcon iconOf(const Event& event) {
    if (const auto preset = event.presetIcon()) return *preset;
    if (const auto term = SolarTerm::fromRecurrenceRaw(event.recurrenceRaw())) return EventIcon::forTerm(*term);
    return EventIcon::automatic(event.name(), event.calendarKind());
}

}  // namespace

// Asked from the given occurrence, nextDate returns that same date only when the day falls on it;
// any other answer leads to the next date from now.
std::optional<EventShareSnapshot> EventShareSnapshot::make(const Event& event, std::optional<Date> occurrence,
                                                           Date now, const TimeZone& timeZone,
                                                           const TimeZone& systemTimeZone) {
    // A date picked elsewhere is shown only when the day really falls on it.
    if (occurrence && event.nextDate(*occurrence, timeZone) == occurrence) {
        return EventShareSnapshot(event, *occurrence, now, timeZone, systemTimeZone);
    }
    const auto next = event.nextDate(now, timeZone);
    if (!next) return std::nullopt;
    return EventShareSnapshot(event, *next, now, timeZone, systemTimeZone);
}

EventShareSnapshot::EventShareSnapshot(const Event& event, Date date, Date now, const TimeZone& timeZone,
                                       const TimeZone& systemTimeZone)
    : name_(event.name()),
      note_(event.note()),
      date_(date),
      dateLabel_(event.dateLabelOn(date, timeZone)),
      recurrenceLabel_(event.recurrenceLabel(systemTimeZone)),
      capturedAt_(now),
      timeZone_(timeZone),
      result_(CountdownEngine::compute(now, date, event.displayUnit(), timeZone)),
      displayStyle_(event.displayStyle()),
      icon_(iconOf(event)),
      iconFile_(event.iconFile()) {
    const double progress = event.progress(date, now, timeZone).value_or(0);
    // Clamping alone would let a NaN through, and percentage could not round it to a meaningful
    // number; infinities become 0 too.
    progress_ = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0;
}

int EventShareSnapshot::percentage() const {
    // For example, 0.125 gives 12.5 and so 13.
    return static_cast<int>(std::lround(progress_ * 100));
}

std::string EventShareSnapshot::relation() const {
    if (result_.signedDays == 0) return "就是今天";
    return result_.isPast ? "已经过去" : "还有";
}

std::string EventShareSnapshot::noteExcerpt() const {
    // Trimming comes first, so leading blanks use up none of the 240 characters.
    return unicode::characterPrefix(unicode::trimming(note_, unicode::WhitespaceSet::whitespacesAndNewlines),
                                    maximumExcerptCharacters);
}

std::string EventShareSnapshot::filename(std::string_view styleName) const {
    const DateComponents day = DateEngine::gregorianCalendar(timeZone_).components(date_);
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%04d%02d%02d", day.year.value_or(0), day.month.value_or(0),
                  day.day.value_or(0));
    const std::string prefix = "Kelvo-";
    const std::string middle = std::string("-") + dateText + "-";
    const std::string suffix = ".png";

    // Forty characters can outgrow a file name: keep the whole name within its limit, cutting
    // between characters, the style to half of what is left and the day's name to the rest.
    const std::size_t room = maximumFilenameBytes - prefix.size() - middle.size() - suffix.size();
    // With a four-digit year the fixed parts take 6 + 10 + 4 bytes, leaving 235: at most 117 for
    // the style and at least 118 for the name. A shorter style leaves the name more.
    const std::string style = unicode::characterPrefixWithin(safe(styleName), room / 2);
    std::string name = unicode::characterPrefixWithin(safe(name_), room - style.size());
    if (name.empty()) name = "日子";
    return prefix + name + middle + style + suffix;
}

std::string EventShareSnapshot::safe(std::string_view text) {
    // Forbidden characters and white space both separate words; the words are joined by single spaces.
    std::string joined;
    joined.reserve(text.size());
    bool pendingSpace = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t index = 0; index < length;) {
        const int32_t start = index;
        UChar32 scalar = 0;
        // Moves index past one code point. Malformed bytes give a negative scalar, which must not
        // reach the character tests; they are copied unchanged.
        U8_NEXT(bytes, index, length, scalar);
        const bool separates =
            scalar >= 0 && (becomesSpace(scalar) ||
                            unicode::isWhitespace(static_cast<char32_t>(scalar),
                                                  unicode::WhitespaceSet::whitespacesAndNewlines));
        if (separates) {
            // The space is only noted here and written before the next kept character, so
            // separators at either end add nothing.
            pendingSpace = !joined.empty();
            continue;
        }
        if (pendingSpace) joined += ' ';
        pendingSpace = false;
        joined.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(index - start)));
    }

    // "../My: day." is joined as ".. My day." and trimmed to "My day". The cut comes last, so the
    // trimmed ends don't count toward the forty.
    const auto first = joined.find_first_not_of(". ");
    if (first == std::string::npos) return {};
    const auto last = joined.find_last_not_of(". ");
    return unicode::characterPrefix(std::string_view(joined).substr(first, last - first + 1), maximumNameCharacters);
}

}  // namespace kelvo
