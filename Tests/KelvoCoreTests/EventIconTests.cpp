/*
 * Pins down the icon table and the name classifier. The icon tests fix the order, raw strings and
 * titles of the cases, then check that raw strings parse back exactly and that the picker groups
 * share out the same icons. The category tests feed names to EventCategory::classify and
 * EventIcon::automatic, which must agree: the category found from the keywords decides the icon,
 * and for festivals and solar terms the matching keyword decides it further. A name that fits no
 * rule is general, and there the calendar kind picks the icon. Many expectations depend on table
 * order, so reordering cases or keywords breaks them.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "KelvoCore/Dates/SolarTerm.hpp"
#include "KelvoCore/Model/EventCategory.hpp"
#include "KelvoCore/Model/EventIcon.hpp"
#include "StringEnumerationPrinting.hpp"

namespace kelvo {
namespace {

TEST(EventIconTests, GeneralIconsComeFirstWithTheirTitles) {
    // Compared by position with the first cases of EventIcon, so the rows must stay in case order.
    // A new general icon needs a row at the same place here and also moves the term icons behind
    // it.
    const struct {
        std::string_view raw;
        std::string_view title;
    } general[] = {
        {"birthday", "生日"},  {"repayment", "还款"},   {"loan", "贷款"},        {"document", "证件"},
        {"festival", "节日"},  {"calendar", "日历"},    {"moon", "农历"},        {"heart", "陪伴"},
        {"gift", "礼物"},      {"travel", "旅行"},      {"home", "新家"},        {"car", "出行"},
        {"health", "健康"},    {"fitness", "运动"},     {"coffee", "休闲"},      {"pet", "宠物"},
        {"work", "工作"},      {"study", "学业"},       {"reading", "阅读"},     {"flag", "目标"},
        {"star", "心愿"},      {"reminder", "提醒"},    {"camera", "记录"},      {"nature", "自然"},
        {"anniversary", "纪念"}, {"memorial", "追思"}, {"celebration", "庆祝"}, {"flower", "花朵"},
        {"tools", "劳动"},     {"boat", "龙舟"},        {"mountain", "登高"},
    };
    const auto icons = EventIcon::allCases();
    // 55 is the 31 rows above plus one icon for each of the 24 solar terms. The assertion ends the
    // test on a shorter list, before the loop can index past its end.
    ASSERT_EQ(icons.size(), 55u);
    for (std::size_t index = 0; index < std::size(general); ++index) {
        EXPECT_EQ(icons[index].rawValue(), general[index].raw);
        EXPECT_EQ(icons[index].id(), general[index].raw);
        EXPECT_EQ(icons[index].title(), general[index].title) << general[index].raw;
    }
}

TEST(EventIconTests, TermIconsFollowTheTermsInCaseOrder) {
    const auto icons = EventIcon::allCases();
    for (const SolarTerm term : SolarTerm::allCases()) {
        // The term icons start right after the 31 general ones, so the term with index 0 is
        // icons[31] and the one with index 23 is icons[54], the last. The 31 has to grow with the
        // general table.
        const EventIcon icon = icons[31 + static_cast<std::size_t>(term.index())];
        EXPECT_EQ(icon.rawValue(), "term_" + std::string(term.rawValue()));
        EXPECT_EQ(icon.title(), term.name());
        EXPECT_EQ(EventIcon::forTerm(term), icon);
    }
    // The loop compares icons with SolarTerm, so a spelling wrong in both would pass it. These two
    // literals tie the strings to fixed text.
    EXPECT_EQ(EventIcon(EventIcon::termShuangjiang).rawValue(), "term_shuangjiang");
    EXPECT_EQ(EventIcon(EventIcon::termDongzhi).title(), "冬至");
}

TEST(EventIconTests, RawValueParsingIsExact) {
    // The near misses differ from a raw value in one respect each: letter case, a trailing space,
    // the missing term_ prefix, the enumerator's spelling, and the title in place of the raw
    // string.
    EXPECT_EQ(EventIcon::fromRawValue("birthday"), EventIcon::birthday);
    EXPECT_EQ(EventIcon::fromRawValue("Birthday"), std::nullopt);
    EXPECT_EQ(EventIcon::fromRawValue("birthday "), std::nullopt);
    EXPECT_EQ(EventIcon::fromRawValue("lichun"), std::nullopt);
    EXPECT_EQ(EventIcon::fromRawValue("termLichun"), std::nullopt);
    EXPECT_EQ(EventIcon::fromRawValue("生日"), std::nullopt);
    const auto lichun = EventIcon::fromRawValue("term_lichun");
    // Asserted, not just expected, because the next line dereferences the optional.
    ASSERT_EQ(lichun, EventIcon::termLichun);
    EXPECT_EQ(lichun->title(), "立春");

    EXPECT_EQ(EventIcon(EventIcon::termQingming).toJson(), "term_qingming");
    EXPECT_EQ(EventIcon::fromJson("gift"), EventIcon::gift);
    // The two parsers report an unknown string differently: fromRawValue returns an empty
    // optional, while fromJson throws.
    EXPECT_THROW(EventIcon::fromJson("Gift"), json::DecodingError);
}

TEST(EventIconTests, PickerGroupsHoldEveryIconOnce) {
    using Raws = std::vector<std::string_view>;
    // The views are kept after the loop's copy of the icon is gone, and for the terms after the
    // icons() vector too, so rawValue() has to refer to storage that outlives a single icon.
    const auto rawsOf = [](const std::vector<EventIcon>& icons) {
        Raws raws;
        for (const EventIcon icon : icons) raws.push_back(icon.rawValue());
        return raws;
    };
    const auto groups = EventIcon::Group::allCases();
    ASSERT_EQ(groups.size(), 5u);
    // A group has one string serving as raw value, id and title, so changing a displayed title
    // also changes what Group::fromRawValue accepts.
    const std::string_view titles[] = {"常用", "生活", "计划", "节日", "节气"};
    for (std::size_t index = 0; index < groups.size(); ++index) {
        EXPECT_EQ(groups[index].rawValue(), titles[index]);
        EXPECT_EQ(groups[index].id(), titles[index]);
        EXPECT_EQ(groups[index].title(), titles[index]);
    }
    EXPECT_EQ(rawsOf(EventIcon::Group(EventIcon::Group::common).icons()),
              (Raws{"birthday", "repayment", "loan", "document", "festival", "calendar", "moon", "heart"}));
    EXPECT_EQ(rawsOf(EventIcon::Group(EventIcon::Group::life).icons()),
              (Raws{"gift", "travel", "home", "car", "health", "fitness", "coffee", "pet"}));
    EXPECT_EQ(rawsOf(EventIcon::Group(EventIcon::Group::plans).icons()),
              (Raws{"work", "study", "reading", "flag", "star", "reminder", "camera", "nature"}));
    EXPECT_EQ(rawsOf(EventIcon::Group(EventIcon::Group::occasions).icons()),
              (Raws{"anniversary", "memorial", "celebration", "flower", "tools", "boat", "mountain"}));
    const Raws terms = rawsOf(EventIcon::Group(EventIcon::Group::terms).icons());
    ASSERT_EQ(terms.size(), 24u);
    // The group runs from Lichun, not from January: Xiaohan and Dahan, the two terms that fall in
    // January, therefore come last, right after Dongzhi at position 21.
    EXPECT_EQ(terms.front(), "term_lichun");
    EXPECT_EQ(terms[21], "term_dongzhi");
    EXPECT_EQ(terms[22], "term_xiaohan");
    EXPECT_EQ(terms.back(), "term_dahan");

    // A multiset keeps repeats, so an icon placed in two groups fails the comparison just as one
    // left out does. The sizes add up as 8 + 8 + 8 + 7 + 24 = 55.
    std::multiset<std::string_view> grouped;
    for (const auto group : groups) {
        for (const EventIcon icon : group.icons()) grouped.insert(icon.rawValue());
    }
    const std::multiset<std::string_view> all(EventIcon::rawValues.begin(), EventIcon::rawValues.end());
    EXPECT_EQ(grouped, all);
    EXPECT_EQ(EventIcon::Group::fromRawValue("节日"), EventIcon::Group::occasions);
}

TEST(EventCategoryTests, CasesKeywordListsAndDefaultIcons) {
    // The solarTerm category falls back to the nature icon because the category alone does not say
    // which term is meant. The general category has no icon of its own, which leaves the choice to
    // EventIcon::automatic.
    const struct {
        std::string_view raw;
        std::optional<EventIcon> icon;
    } expected[] = {
        {"birthday", EventIcon::birthday}, {"repayment", EventIcon::repayment},
        {"loan", EventIcon::loan},         {"document", EventIcon::document},
        {"festival", EventIcon::festival}, {"solarTerm", EventIcon::nature},
        {"anniversary", EventIcon::anniversary}, {"memorial", EventIcon::memorial},
        {"general", std::nullopt},
    };
    const auto categories = EventCategory::allCases();
    ASSERT_EQ(categories.size(), std::size(expected));
    for (std::size_t index = 0; index < categories.size(); ++index) {
        EXPECT_EQ(categories[index].rawValue(), expected[index].raw);
        EXPECT_EQ(categories[index].defaultIcon(), expected[index].icon) << expected[index].raw;
    }
    // The counts and last entries make a change to a keyword list show up here, so adding a
    // keyword means updating its number, and appending one to the document or festival list also
    // means updating its last entry.
    EXPECT_EQ(EventCategory::documentKeywords.size(), 37u);
    EXPECT_EQ(EventCategory::memorialKeywords.size(), 11u);
    EXPECT_EQ(EventCategory::festivalKeywords.size(), 19u);
    EXPECT_EQ(EventCategory::documentKeywords.back(), "养犬证");
    EXPECT_EQ(EventCategory::festivalKeywords.back(), "国庆");
}

TEST(EventCategoryTests, EveryKeywordListEntryClassifies) {
    for (const std::string_view keyword : EventCategory::documentKeywords) {
        // The keyword sits between other words, as in 我的养犬证到期, so it must be found anywhere in the
        // name and the surrounding text must not trigger a rule that ranks higher.
        EXPECT_EQ(EventCategory::classify("我的" + std::string(keyword) + "到期"), EventCategory::document) << keyword;
    }
    for (const std::string_view keyword : EventCategory::memorialKeywords) {
        EXPECT_EQ(EventCategory::classify(keyword), EventCategory::memorial) << keyword;
    }
    // Term names among the festival keywords are solar terms; memorial ones rank higher still.
    for (const std::string_view keyword : EventCategory::festivalKeywords) {
        const EventCategory category = EventCategory::classify(keyword);
        if (keyword == "清明" || keyword == "冬至") {
            EXPECT_EQ(category, EventCategory::solarTerm) << keyword;
        } else if (keyword == "中元" || keyword == "寒食") {
            EXPECT_EQ(category, EventCategory::memorial) << keyword;
        } else {
            EXPECT_EQ(category, EventCategory::festival) << keyword;
        }
    }
}

TEST(EventCategoryTests, RulesApplyInOrderAndTheIconFollows) {
    // Names that fit two rules show the ranking: 生日还款 is a birthday and not a repayment, and 纪念中秋
    // an anniversary and not a festival. Position in the name does not count: 立春和雨水 and 雨水立春 both
    // give the Lichun icon. A 节 name without a more specific icon, such as 音乐节, still gets the
    // plain festival icon.
    const struct {
        std::string_view name;
        EventCategory category;
        EventIcon solarIcon;
    } cases[] = {
        {"清明节", EventCategory::solarTerm, EventIcon::termQingming},
        {"中元节", EventCategory::memorial, EventIcon::memorial},
        {"春节", EventCategory::festival, EventIcon::gift},
        {"母亲节", EventCategory::festival, EventIcon::flower},
        {"元旦", EventCategory::festival, EventIcon::festival},
        {"中秋节", EventCategory::festival, EventIcon::moon},
        {"冬至", EventCategory::solarTerm, EventIcon::termDongzhi},
        {"小明的生日", EventCategory::birthday, EventIcon::birthday},
        {"生日还款", EventCategory::birthday, EventIcon::birthday},
        {"信用卡账单", EventCategory::repayment, EventIcon::repayment},
        {"房贷", EventCategory::loan, EventIcon::loan},
        {"按揭到期", EventCategory::loan, EventIcon::loan},
        {"护照过期", EventCategory::document, EventIcon::document},
        {"外公忌日", EventCategory::memorial, EventIcon::memorial},
        {"结婚纪念日", EventCategory::anniversary, EventIcon::anniversary},
        {"恋爱三周年", EventCategory::anniversary, EventIcon::anniversary},
        {"纪念中秋", EventCategory::anniversary, EventIcon::anniversary},
        {"寒露", EventCategory::solarTerm, EventIcon::termHanlu},
        {"立春和雨水", EventCategory::solarTerm, EventIcon::termLichun},
        {"雨水立春", EventCategory::solarTerm, EventIcon::termLichun},
        {"七夕节", EventCategory::festival, EventIcon::heart},
        {"情人节", EventCategory::festival, EventIcon::heart},
        {"父亲节", EventCategory::festival, EventIcon::heart},
        {"妇女节", EventCategory::festival, EventIcon::flower},
        {"重阳节", EventCategory::festival, EventIcon::mountain},
        {"端午节", EventCategory::festival, EventIcon::boat},
        {"植树节", EventCategory::festival, EventIcon::nature},
        {"圣诞", EventCategory::festival, EventIcon::nature},
        {"教师节", EventCategory::festival, EventIcon::reading},
        {"劳动节", EventCategory::festival, EventIcon::tools},
        {"国庆", EventCategory::festival, EventIcon::flag},
        {"建军节", EventCategory::festival, EventIcon::flag},
        {"青年节", EventCategory::festival, EventIcon::star},
        {"儿童节", EventCategory::festival, EventIcon::gift},
        {"除夕", EventCategory::festival, EventIcon::home},
        {"腊八", EventCategory::festival, EventIcon::coffee},
        {"元宵", EventCategory::festival, EventIcon::moon},
        {"平安夜", EventCategory::festival, EventIcon::festival},
        {"音乐节", EventCategory::festival, EventIcon::festival},
        // The first keyword by table row wins, not the first in the name.
        {"春节和中秋节", EventCategory::festival, EventIcon::moon},
        {"除夕儿童节", EventCategory::festival, EventIcon::gift},
        {"  ", EventCategory::general, EventIcon::calendar},
        {"", EventCategory::general, EventIcon::calendar},
        {"\t\u3000", EventCategory::general, EventIcon::calendar},
        {"买菜", EventCategory::general, EventIcon::calendar},
        {"Birthday", EventCategory::general, EventIcon::calendar},
    };
    for (const auto& c : cases) {
        // The quotes in the message make the empty and blank names visible when one of them fails.
        EXPECT_EQ(EventCategory::classify(c.name), c.category) << '"' << c.name << '"';
        EXPECT_EQ(EventIcon::automatic(c.name, CalendarKind::solar), c.solarIcon) << '"' << c.name << '"';
    }
}

TEST(EventCategoryTests, GeneralNamesShowTheCalendarKind) {
    // An empty name, a blank one and one without a keyword end in the same general category, so
    // all three must switch between the moon and calendar icons.
    for (const std::string_view name : {"", "   ", "看海"}) {
        EXPECT_EQ(EventIcon::automatic(name, CalendarKind::lunar), EventIcon::moon) << name;
        EXPECT_EQ(EventIcon::automatic(name, CalendarKind::solar), EventIcon::calendar) << name;
    }
    // Only the general category depends on the calendar kind.
    EXPECT_EQ(EventIcon::automatic("春节", CalendarKind::lunar), EventIcon::gift);
    EXPECT_EQ(EventIcon::automatic("奶奶生日", CalendarKind::lunar), EventIcon::birthday);
}

TEST(EventCategoryTests, TrimmingKeepsLineBreaks) {
    // A name of line breaks only is not empty for the classification, yet it holds no keyword.
    EXPECT_EQ(EventCategory::classify("\n"), EventCategory::general);
    // Blanks and line breaks around a keyword do not hide it, whether they are an em space, a tab
    // or a newline.
    EXPECT_EQ(EventCategory::classify("\u2003生日\t"), EventCategory::birthday);
    EXPECT_EQ(EventCategory::classify("\n元旦\n"), EventCategory::festival);
}

TEST(EventCategoryTests, CanonicallyEquivalentSpellingsMatch) {
    // Compatibility ideographs stand for 年, 老, 劳 and 立 and match their keywords.
    EXPECT_EQ(EventCategory::classify("恋爱三周\uF98E"), EventCategory::anniversary);
    // These code points differ from those in the keyword tables, so a comparison of raw bytes
    // would miss them. Both the classifier and the icon lookup have to compare text by canonical
    // equivalence.
    EXPECT_EQ(EventCategory::classify("\uF934年证"), EventCategory::document);
    // The icon is the telling check here: a 节 name whose keyword went unrecognised could still be
    // a festival, as 音乐节 is, but would not get the tools icon.
    EXPECT_EQ(EventIcon::automatic("\U0002F992动节", CalendarKind::solar), EventIcon::tools);
    EXPECT_EQ(EventIcon::automatic("\uF9F7春", CalendarKind::solar), EventIcon::termLichun);
}

}  // namespace
}  // namespace kelvo
