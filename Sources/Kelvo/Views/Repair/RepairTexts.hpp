/*
 * Holds the wording of the repair overlays in one place. The fixed texts are narrow string
 * constants which the callers convert with QString::fromUtf8, so the bytes must stay UTF-8. Texts
 * that depend on a name, a count or a time are made by the static functions at the end. Prefixes,
 * separators and suffixes carry their own spaces and punctuation, because callers join them
 * without adding any.
 */
#pragma once

#include <QString>

namespace kelvo {

// The fixed texts of the conflict, duplicate and trash overlays, and the texts made from values.
struct RepairTexts {
    // The struct is a holder of static members, so no instance can be made.
    RepairTexts() = delete;

    // Shared by the three.
    static constexpr const char* doneButton = "完成";
    static constexpr const char* cancelAction = "取消";
    // Serves both as the button beside a duplicate and as the action in the alert that follows.
    static constexpr const char* keepButton = "保留这个";
    // Takes the place of the date label when an event yields no next date.
    static constexpr const char* noNextDate = "支持范围内无下一次";

    // The conflicts.
    static constexpr const char* conflictsTitle = "选择要保留的版本";
    static constexpr const char* conflictsCloseLabel = "关闭";
    static constexpr const char* conflictsEmpty = "没有待处理的冲突版本";
    static constexpr const char* conflictsNote = "选择后会同步到所有设备；未选择的版本会保留在修订记录中。";
    static constexpr const char* adoptButton = "采用这个版本";
    static constexpr const char* thisComputerBadge = "这台电脑";
    static constexpr const char* editedPrefix = "编辑于 ";
    static constexpr const char* otherDeviceSuffix = " · 其他设备";
    static constexpr const char* differencesPrefix = "差异：";
    static constexpr const char* differenceSeparator = "、";
    static constexpr const char* fullVersionLabel = "查看完整版本";
    static constexpr const char* emptyNote = "（无备注）";
    // Stands before both forms of reminder(): the time with its advance days, and the off text.
    static constexpr const char* reminderPrefix = "提醒：";
    // Completes the prefix above to "提醒：关闭".
    static constexpr const char* reminderOff = "关闭";
    static constexpr const char* zoneCaption = "日期时区：";
    static constexpr const char* zoneUnrecorded = "旧记录未标注";
    static constexpr const char* displayPrefix = "展示：";
    static constexpr const char* progressStartPrefix = "进度起点：";
    static constexpr const char* imageUnavailable = "此版本图片尚不可用，采用前会再次检查，原始版本会继续保留。";
    static constexpr const char* iconPrefix = "图标：";
    static constexpr const char* iconAutomatic = "自动匹配";
    static constexpr const char* adoptAlertTitle = "采用这个版本？";
    static constexpr const char* adoptAction = "采用";

    // The duplicates.
    static constexpr const char* duplicatesTitle = "疑似重复的日子";
    static constexpr const char* duplicatesCloseLabel = "关闭";
    static constexpr const char* duplicatesEmpty = "没有疑似重复的日子";
    static constexpr const char* duplicatesNote = "保留其一后，另一个会进入回收站并同步到所有设备。";
    // Joins the next occurrence to the creation time; the spaces at both ends keep the two apart
    // from it.
    static constexpr const char* createdSeparator = " · 创建于 ";
    // Shown for a non-empty note, even one made of spaces; the note's own text stays out of the
    // row.
    static constexpr const char* hasNote = "含备注";
    static constexpr const char* keepAllButton = "两个都保留";
    // Also reached through DuplicateResolutionModel::confirmTitle, so a change here changes the
    // title of the model's confirmation.
    static constexpr const char* keepAlertTitle = "保留这个，另一个移入回收站？";

    // The trash.
    static constexpr const char* trashTitle = "回收站";
    static constexpr const char* trashCloseLabel = "关闭回收站";
    static constexpr const char* trashEmpty = "回收站是空的";
    static constexpr const char* trashEmptyDetail = "删除的日子会先放在这里，随时可恢复。";
    static constexpr const char* emptyTrashButton = "清空回收站";
    static constexpr const char* emptyTrashHint = "清空后无法恢复";
    static constexpr const char* restoreButton = "恢复";
    // Has the same shape as createdSeparator, with a space at each end, so it can stand directly
    // between two texts.
    static constexpr const char* deletedSeparator = " · 删除于 ";
    static constexpr const char* emptyTrashAlertTitle = "清空回收站？";
    static constexpr const char* emptyTrashAction = "全部删除";

    // "将以「<name>」这个版本为准，并同步到所有设备。"
    static QString adoptMessage(const QString& name);
    // "采用这个版本会在所有设备上彻底删除「<name>」，且无法撤销。"
    static QString adoptPurgeMessage(const QString& name);
    // "「<name>」的其他重复版本将移入回收站（可恢复），并同步到所有设备。"
    static QString keepMessage(const QString& name);
    // "将从列表和回收站移除 <count> 个日子。为处理离线冲突，…此操作无法撤销。"
    static QString emptyTrashMessage(int count);
    // "提醒：09:05 · 提前 3 天", or "提醒：关闭".
    static QString reminder(bool enabled, int hour, int minute, int advanceDays);
};

}  // namespace kelvo
