#include "Kelvo/Views/List/ImportPreview.hpp"

#include "Kelvo/Services/Shell/AppTimeZone.hpp"

namespace kelvo {

QString ImportPreview::summary(const UserDefaults& defaults) const {
    const DateFormatStyle style =
        AppTimeZone::dateStyle(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::omitted, defaults);
    return QStringLiteral("备份包含 ") + QString::number(file.events.size()) + QStringLiteral(" 个日子，导出于 ") +
           QString::fromStdString(style.format(file.exportedAt)) + QStringLiteral("。");
}

}  // namespace kelvo
