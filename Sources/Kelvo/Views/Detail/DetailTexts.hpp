/*
 * Keeps the page's wording as UTF-8 literals and turns plain numbers into row values. The literals
 * are raw bytes, so a user has to pass them through QString::fromUtf8; reading them as Latin-1
 * would garble the Chinese. The two functions do that decoding themselves and return a finished
 * QString. Nothing here holds state, and the deleted constructor keeps the struct a mere
 * namespace.
 */
#pragma once

#include <cstdint>

#include <QString>

namespace kelvo {

// The fixed texts of a day's page and its information rows, and the texts made from values.
struct DetailTexts {
    DetailTexts() = delete;

    // The top bar.
    static constexpr const char* allDaysBack = "所有日子";
    static constexpr const char* calendarBack = "返回日历";
    static constexpr const char* shareButton = "分享";
    static constexpr const char* pinButton = "关注";
    static constexpr const char* pinnedButton = "已关注";
    static constexpr const char* editButton = "编辑日子";

    // The hero card.
    static constexpr const char* calendarOccurrence = "日历中的这次";
    static constexpr const char* todaySentence = "就是今天";
    static constexpr const char* pastSentence = "已经过去的日子，也值得记住。";
    static constexpr const char* aheadSentence = "每一天，都更接近一点。";

    // The foot of the page.
    static constexpr const char* trashButton = "移到回收站";

    // Sharing.
    static constexpr const char* shareTitle = "分享日子";
    static constexpr const char* shareUnavailable = "当前日子的日期无效，暂时无法生成分享图片。";

    // The information rows.
    static constexpr const char* dateTitle = "日期";
    static constexpr const char* repeatTitle = "重复";
    static constexpr const char* reminderTitle = "提醒";
    static constexpr const char* progressTitle = "本轮进度";
    static constexpr const char* noNextDate = "支持范围内无下一次";
    static constexpr const char* noteLabel = "备注";

    // These pieces carry their own spaces and the dot, because reminder() joins them to the time
    // and the number without adding any.
    static constexpr const char* reminderSameDay = " · 当天";
    static constexpr const char* reminderAheadPrefix = " · 提前 ";
    static constexpr const char* reminderAheadSuffix = " 天";

    // "09:05 · 当天", "09:05 · 提前 3 天".
    static QString reminder(std::int64_t hour, std::int64_t minute, std::int64_t advanceDays) {
        // The casts match %lld on platforms where std::int64_t is not long long. Padding to two
        // digits turns 9 and 5 into "09:05".
        const QString time = QString::asprintf("%02lld:%02lld", static_cast<long long>(hour), static_cast<long long>(minute));
        if (advanceDays == 0) return time + QString::fromUtf8(reminderSameDay);
        return time + QString::fromUtf8(reminderAheadPrefix) + QString::number(advanceDays) +
               QString::fromUtf8(reminderAheadSuffix);
    }
    // "13%".
    static QString percent(int whole) { return QString::number(whole) + QLatin1Char('%'); }
};

}  // namespace kelvo
