#pragma once

#include <cstddef>

#include <QString>

namespace kelvo {

// The fixed texts of the list page, its rows and footer, the backups, the import preview and the
// recovery page, and the texts made from values.
struct ListTexts {
    ListTexts() = delete;

    // The page: header, tabs and repair banners.
    static constexpr const char* upcomingTitle = "值得期待的日子";
    static constexpr const char* pastTitle = "留下来的纪念";
    static constexpr const char* upcomingTab = "将至";
    static constexpr const char* pastTab = "已过";
    static constexpr const char* tabsLabel = "将至或已过";
    static constexpr const char* conflictBannerAction = "去选择";
    static constexpr const char* conflictBannerLabel = "处理冲突版本";
    static constexpr const char* duplicateBannerAction = "去处理";
    static constexpr const char* duplicateBannerLabel = "处理疑似重复";

    // Without days, and without a day that passes the tab and the search.
    static constexpr const char* emptyTitle = "记下一个值得期待的日子";
    static constexpr const char* emptyMessage = "一次旅行、一个生日，或属于你的纪念。";
    static constexpr const char* emptyNewDayButton = "新建日子";
    static constexpr const char* emptyFestivalsButton = "看看节日库";
    static constexpr const char* noMatch = "没有找到这个日子";
    static constexpr const char* noPastDays = "还没有过去的日子";
    static constexpr const char* noUpcomingDays = "这里暂时没有将至的日子";

    // The hero.
    static constexpr const char* heroLabel = "关注中的日子";
    // Between the hero's date and its repetition.
    static constexpr const char* heroDateSeparator = " · ";

    // A day's actions: its menu and its pin button.
    static constexpr const char* openAction = "查看详情";
    static constexpr const char* editAction = "编辑日子";
    static constexpr const char* pinAction = "关注这个日子";
    static constexpr const char* unpinAction = "取消关注";
    static constexpr const char* trashAction = "移到回收站";

    // The footer.
    static constexpr const char* festivalsButton = "节日库";
    static constexpr const char* sortMenuTitle = "排序";
    static constexpr const char* sortNearest = "距离最近";
    static constexpr const char* sortFarthest = "距离最远";
    static constexpr const char* backupMenuTitle = "备份";
    static constexpr const char* exportBackupItem = "导出备份…";
    static constexpr const char* importBackupItem = "导入备份…";
    static constexpr const char* trashTitle = "回收站";

    // The backups; failureFallback stands for a failure that brings no text of its own.
    static constexpr const char* failureFallback = "操作未完成";
    static constexpr const char* recoveredMessage = "备份已恢复至独立新库，原库完整保留。请退出并重新打开Kelvo以载入恢复后的日子。";

    // The import preview.
    static constexpr const char* importTitle = "找回记录的日子";
    static constexpr const char* importCloseLabel = "取消导入备份";
    static constexpr const char* importSkipNote = "已有记录按 ID 跳过，不覆盖当前内容。";
    static constexpr const char* importRestoreSettings = "同时恢复外观与偏好";
    static constexpr const char* importCancelButton = "取消";
    static constexpr const char* importButton = "合并导入";

    // The recovery page.
    static constexpr const char* recoveryTitle = "日子还在，先恢复数据";
    static constexpr const char* recoveryExplanation = "当前数据库未能打开。原文件保留在应用支持目录，修复之前不会写入或覆盖它。";
    static constexpr const char* restoreButton = "从备份恢复";
    static constexpr const char* dataFolderButton = "打开数据目录";

    // Made from values.
    static QString conflictBanner(int groups);
    static QString duplicateBanner(int groups);
    static QString dayCount(int count);
    static QString trashTitleWithCount(std::size_t trashed);
    static QString exportedMessage(std::size_t count);
    // `date` as the user reads it.
    static QString importSummary(std::size_t count, const QString& date);
    // `date` in eight digits, year first.
    static QString backupFileName(const QString& date, std::size_t count);
};

}  // namespace kelvo
