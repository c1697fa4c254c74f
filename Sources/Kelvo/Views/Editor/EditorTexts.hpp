#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Editing/EventDraft.hpp"

namespace kelvo {

// The editor's texts that depend on the draft.
class EditorTexts {
public:
    EditorTexts() = delete;

    static constexpr std::string_view solarKind = "公历";

    static std::string duplicateWarning(std::string_view otherName);
    // "首次起算日期", "起算日期" or "日期".
    static std::string dateTitle(const EventDraft& draft, const TimeZone& timeZone);
    // The next date of the draft's term, or "日期超出支持范围".
    static std::string solarTermDate(const EventDraft& draft, Date now, const TimeZone& timeZone);
    static std::string solarTermNote(SolarTerm term);
    // The note under the repetition menus; none where the repetition has none.
    static std::optional<std::string> repetitionNote(const EventDraft& draft, const TimeZone& timeZone);
};

}  // namespace kelvo
