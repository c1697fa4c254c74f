/*
 * Builds the overlay texts that contain a name or a number. Names are joined with plain
 * concatenation, so a name holding something like %1 appears as typed.
 */
#include "Kelvo/Views/Repair/RepairTexts.hpp"

namespace kelvo {

QString RepairTexts::adoptMessage(const QString& name) {
    return QStringLiteral("将以「") + name + QStringLiteral("」这个版本为准，并同步到所有设备。");
}

QString RepairTexts::adoptPurgeMessage(const QString& name) {
    return QStringLiteral("采用这个版本会在所有设备上彻底删除「") + name + QStringLiteral("」，且无法撤销。");
}

// An empty name leaves the brackets empty, 「」.
QString RepairTexts::keepMessage(const QString& name) {
    return QStringLiteral("「") + name + QStringLiteral("」的其他重复版本将移入回收站（可恢复），并同步到所有设备。");
}

QString RepairTexts::emptyTrashMessage(int count) {
    return QStringLiteral("将从列表和回收站移除 ") + QString::number(count) +
           QStringLiteral(" 个日子。为处理离线冲突，修订和图片保留 30 天；期满且无未决冲突时，在运行中清理内容并同步清理结果，只保留最小删除标记。此操作无法撤销。");
}

QString RepairTexts::reminder(bool enabled, int hour, int minute, int advanceDays) {
    // When reminders are off, the hour, minute and advance days are ignored.
    if (!enabled) return QString::fromUtf8(reminderPrefix) + QString::fromUtf8(reminderOff);
    return QString::fromUtf8(reminderPrefix) + QString::asprintf("%02d:%02d · 提前 %d 天", hour, minute, advanceDays);
}

}  // namespace kelvo
