#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "KelvoCore/Model/EventIcon.hpp"
#include "KelvoCore/Support/StringEnumeration.hpp"

namespace kelvo {

// What a day's name says it is about. Never stored: it only steers the automatic icon.
class EventCategory : public StringEnumeration<EventCategory> {
public:
    enum class Case { birthday, repayment, loan, document, festival, solarTerm, anniversary, memorial, general };
    using enum Case;
    static constexpr std::array<std::string_view, 9> rawValues{
        "birthday", "repayment", "loan", "document", "festival", "solarTerm", "anniversary", "memorial", "general"};

    constexpr EventCategory(Case value) : StringEnumeration(value) {}
    constexpr operator Case() const { return caseValue(); }

    static constexpr std::array<std::string_view, 37> documentKeywords{
        "身份证", "户口本", "户口簿", "居住证", "暂住证", "护照",   "签证",   "通行证", "回乡证", "台胞证",
        "绿卡",   "驾驶证", "驾照",   "行驶证", "结婚证", "离婚证", "出生证", "学生证", "毕业证", "学位证",
        "准考证", "资格证", "执业证", "房产证", "不动产证", "营业执照", "许可证", "社保卡", "医保卡", "健康证",
        "工作证", "残疾证", "老年证", "军官证", "记者证", "导游证", "养犬证",
    };
    static constexpr std::array<std::string_view, 11> memorialKeywords{
        "公祭", "悼念", "忌日", "祭日", "祭奠", "追思", "遇难", "逝世", "烈士", "中元", "寒食",
    };
    static constexpr std::array<std::string_view, 19> festivalKeywords{
        "除夕", "元宵", "清明", "端午", "七夕", "中秋", "重阳", "腊八", "小年", "冬至",
        "中元", "寒食", "元旦", "平安夜", "圣诞", "万圣", "感恩", "复活", "国庆",
    };

    // The first matching rule wins: the checks run from birthday to festival in a fixed order, so
    // a term's name that is also a festival keyword ("清明") is a solar term, and "中元" a memorial.
    static EventCategory classify(std::string_view name);

    // Absent for `general`.
    std::optional<EventIcon> defaultIcon() const;
};

}  // namespace kelvo
