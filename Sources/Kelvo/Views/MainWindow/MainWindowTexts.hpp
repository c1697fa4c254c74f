#pragma once

namespace kelvo {

// The main window's fixed texts: the top bar, the banners, the overlays' titles, the alerts, the
// stand-in's close button and the file dialogs' filters.
struct MainWindowTexts {
    MainWindowTexts() = delete;

    // The top bar.
    static constexpr const char* appTitle = "Kelvo";
    static constexpr const char* listTitle = "列表";
    static constexpr const char* calendarTitle = "日历";
    static constexpr const char* viewModePillsLabel = "列表或日历";
    static constexpr const char* searchHint = "搜索日子";
    static constexpr const char* settingsTitle = "设置";
    static constexpr const char* newDayButton = "新建日子";

    // The banners.
    static constexpr const char* retryButton = "重试";
    static constexpr const char* unsupportedBanner = "部分日子包含无法读取的修订，已保护为只读。请更新Kelvo或从完整归档恢复。";

    // The overlays.
    static constexpr const char* editorTitle = "日子编辑";
    static constexpr const char* festivalsTitle = "节日库";
    static constexpr const char* trashTitle = "回收站";
    static constexpr const char* conflictsTitle = "选择要保留的版本";
    static constexpr const char* duplicatesTitle = "疑似重复的日子";

    // The alerts.
    static constexpr const char* backupAlertTitle = "备份";
    static constexpr const char* routerErrorTitle = "操作未完成";
    static constexpr const char* okButton = "好";

    // The stand-in's close button, on a page and on an overlay.
    static constexpr const char* backButton = "返回";
    static constexpr const char* closeButton = "关闭";

    // The file dialogs' filters.
    static constexpr const char* imageFilter = "图片 (*.png *.jpg *.jpeg *.gif *.webp *.bmp)";
    static constexpr const char* jsonFilter = "JSON (*.json)";
};

}  // namespace kelvo
