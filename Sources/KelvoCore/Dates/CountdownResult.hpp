#pragma once

#include <string>

namespace kelvo {

// A countdown as every surface shows it: the number part with its words, the unit that follows,
// and the signed day count it was made from.
struct CountdownResult {
    // The target day lies before the reference day.
    bool isPast = false;
    // The number part; for a count in several units it carries their words ("3 个月 5 天").
    std::string text;
    // The unit word that follows `text`; empty when `text` carries its own words.
    std::string unitText;
    // Whole days from the reference day to the target day: negative in the past, 0 on the day.
    int signedDays = 0;

    // "今天" on the day; otherwise the first word of `text`, or "—" when it has none.
    std::string primaryText() const;
    // What goes beside the primary text: the unit, or the rest of `text` after its first word.
    std::string secondaryText() const;
    // "今天" on the day; otherwise `text` and `unitText` run together without spaces.
    std::string compactText() const;
    // "就是今天", "还有 12 天" or "已经过去了 3 天".
    std::string sentence() const;

    bool operator==(const CountdownResult&) const = default;
};

}  // namespace kelvo
