#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "KelvoCore/Dates/CalendarKind.hpp"
#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// The preset icons a day can carry: 31 general icons, then one per solar term in term order.
// The raw value is stored in the day and is also the glyph id of the icon library.
class EventIcon : public StringEnumeration<EventIcon> {
public:
    enum class Case {
        birthday, repayment, loan, document, festival, calendar, moon, heart,
        gift, travel, home, car, health, fitness, coffee, pet,
        work, study, reading, flag, star, reminder, camera, nature,
        anniversary, memorial, celebration, flower, tools, boat, mountain,
        termXiaohan, termDahan, termLichun, termYushui, termJingzhe, termChunfen, termQingming, termGuyu,
        termLixia, termXiaoman, termMangzhong, termXiazhi, termXiaoshu, termDashu, termLiqiu, termChushu,
        termBailu, termQiufen, termHanlu, termShuangjiang, termLidong, termXiaoxue, termDaxue, termDongzhi,
    };
    using enum Case;
    static constexpr std::array<std::string_view, 55> rawValues{
        "birthday", "repayment", "loan", "document", "festival", "calendar", "moon", "heart",
        "gift", "travel", "home", "car", "health", "fitness", "coffee", "pet",
        "work", "study", "reading", "flag", "star", "reminder", "camera", "nature",
        "anniversary", "memorial", "celebration", "flower", "tools", "boat", "mountain",
        "term_xiaohan", "term_dahan", "term_lichun", "term_yushui",
        "term_jingzhe", "term_chunfen", "term_qingming", "term_guyu",
        "term_lixia", "term_xiaoman", "term_mangzhong", "term_xiazhi",
        "term_xiaoshu", "term_dashu", "term_liqiu", "term_chushu",
        "term_bailu", "term_qiufen", "term_hanlu", "term_shuangjiang",
        "term_lidong", "term_xiaoxue", "term_daxue", "term_dongzhi",
    };

    constexpr EventIcon(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    // The tabs of the icon picker; the raw value is the tab's title.
    class Group : public StringEnumeration<Group> {
    public:
        enum class Case { common, life, plans, occasions, terms };
        using enum Case;
        static constexpr std::array<std::string_view, 5> rawValues{"常用", "生活", "计划", "节日", "节气"};

        constexpr Group(Case value) : StringEnumeration(value) {}
        constexpr operator Case() const { return caseValue(); }

        std::string_view id() const { return rawValue(); }
        std::string_view title() const { return rawValue(); }
        // The icons of the tab in picker order; the terms run in seasonal order, from lichun.
        std::vector<EventIcon> icons() const;
    };

    std::string_view id() const { return rawValue(); }
    // The Chinese title shown under the icon in the picker.
    std::string_view title() const;

    // The term's own icon, whose raw value is "term_<raw value>".
    static EventIcon forTerm(SolarTerm term);

    // The icon a day without a chosen icon shows, guessed from its name.
    static EventIcon automatic(std::string_view name, CalendarKind calendarKind);
};

}  // namespace kelvo
