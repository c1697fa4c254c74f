/*
 * Joins counts and dates into the sentences and names that fixed texts cannot cover. Counts are
 * written as plain digits without grouping, and zero gets no wording of its own, so a caller that
 * wants other text for zero has to choose it first, as FooterModel::trashTitle does.
 */
#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {

QString ListTexts::conflictBanner(int groups) {
    return QString::number(groups) + QStringLiteral(" 个日子在其他设备上有不同版本，需要你来选择");
}

QString ListTexts::duplicateBanner(int groups) {
    return QStringLiteral("发现 ") + QString::number(groups) + QStringLiteral(" 对疑似重复的日子");
}

QString ListTexts::dayCount(int count) { return QString::number(count) + QStringLiteral(" 个日子"); }

QString ListTexts::trashTitleWithCount(std::size_t trashed) {
    return QStringLiteral("回收站 ") + QString::number(trashed);
}

QString ListTexts::exportedMessage(std::size_t count) {
    return QStringLiteral("已导出 ") + QString::number(count) + QStringLiteral(" 个日子，包含图标与偏好设置。");
}

QString ListTexts::importSummary(std::size_t count, const QString& date) {
    return QStringLiteral("备份包含 ") + QString::number(count) + QStringLiteral(" 个日子，导出于 ") + date + QStringLiteral("。");
}

// With "20260305" and 3 this gives "Kelvo备份-20260305-3.kelvo-backup".
QString ListTexts::backupFileName(const QString& date, std::size_t count) {
    return QStringLiteral("Kelvo备份-") + date + QStringLiteral("-") + QString::number(count) +
           QStringLiteral(".kelvo-backup");
}

}  // namespace kelvo
