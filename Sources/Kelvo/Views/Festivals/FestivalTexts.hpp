/*
 * Keeps the festival library's wording in one place, as UTF-8 literals and small functions that
 * join them with values. The names ending in Prefix or Suffix are fragments whose spaces and
 * punctuation are part of the joined result, so they must be kept when editing.
 */
#pragma once

#include <string>

#include <QString>

#include "KelvoCore/Dates/SolarTerm.hpp"

namespace kelvo {

// The festival library's fixed texts, and those made from values.
struct FestivalTexts {
    static constexpr const char* closeLabel = "关闭节日库";
    static constexpr const char* title = "把时节与记忆，记进日历";
    static constexpr const char* termsPlaceholder = "搜索节气或季节";
    static constexpr const char* festivalsPlaceholder = "搜索日子";
    static constexpr const char* searchLabel = "搜索节日与节气";
    static constexpr const char* countSuffix = " 个";
    static constexpr const char* noMatch = "没有找到匹配的日子";
    static constexpr const char* termsFooter = "节气每年动态计算，支持 1900–2100 年。";
    static constexpr const char* festivalsFooter = "日子用于纪念与提醒，不代表法定放假安排。";
    static constexpr const char* nextPrefix = "下一次 · ";
    static constexpr const char* outOfRange = "超出支持年份";
    static constexpr const char* add = "添加";
    static constexpr const char* added = "已添加";
    static constexpr const char* addFailedTitle = "未能添加";
    static constexpr const char* okAction = "好";
    static constexpr const char* notRecoveredPrefix = "数据库尚未恢复：";
    static constexpr const char* termNotePrefix = "二十四节气 · ";
    static constexpr const char* termNoteSuffix = "，每年按实际节气日期更新。";

    // Joins prefix, the term's season and suffix as UTF-8 in a std::string, unlike the two
    // functions below, which return QString.
    static std::string termNote(SolarTerm term) {
        return std::string(termNotePrefix) + std::string(term.season()) + termNoteSuffix;
    }
    // count(12) gives "12 个"; the space comes from the suffix.
    static QString count(int count) { return QString::number(count) + QString::fromUtf8(countSuffix); }
    // "已添加中秋节" / "添加中秋节".
    static QString actionLabel(bool isAdded, const std::string& name) {
        // Both parts are decoded as UTF-8, so name must be UTF-8 too.
        return QString::fromUtf8(isAdded ? added : add) + QString::fromStdString(name);
    }
};

}  // namespace kelvo
