#include "Kelvo/Services/Reminders/NotificationSettingsLink.hpp"

#include <QProcess>

namespace kelvo {

std::optional<NotificationSettingsLink::Command> NotificationSettingsLink::settingsCommand(std::string_view desktop) {
    const QStringList names = QString::fromUtf8(desktop.data(), static_cast<qsizetype>(desktop.size()))
                                  .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        if (name.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0) {
            return Command{QStringLiteral("gnome-control-center"), {QStringLiteral("notifications")}};
        }
        if (name.compare(QLatin1String("KDE"), Qt::CaseInsensitive) == 0) {
            return Command{QStringLiteral("systemsettings"), {QStringLiteral("kcm_notifications")}};
        }
    }
    return std::nullopt;
}

void NotificationSettingsLink::open() {
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const auto command = settingsCommand(std::string_view(desktop.constData(), static_cast<std::size_t>(desktop.size())));
    if (!command || !QProcess::startDetached(command->program, command->arguments)) {
        throw NotificationSettingsError("找不到系统的通知设置。");
    }
}

}  // namespace kelvo
