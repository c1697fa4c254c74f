#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>

#include <QString>
#include <QStringList>

namespace kelvo {

class NotificationSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens the desktop's notification settings.
class NotificationSettingsLink {
public:
    NotificationSettingsLink() = delete;

    struct Command {
        QString program;
        QStringList arguments;
        bool operator==(const Command&) const = default;
    };

    // The settings program of the desktop that XDG_CURRENT_DESKTOP names (a colon-separated list).
    static std::optional<Command> settingsCommand(std::string_view desktop);
    // Started detached, never through a shell; throws NotificationSettingsError when there is no
    // such program or it does not start.
    static void open();
};

}  // namespace kelvo
