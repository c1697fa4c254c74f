#pragma once

#include <optional>
#include <string>
#include <variant>

#include "KelvoCore/Support/Calendar.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/Json.hpp"

namespace kelvo {

enum class NotificationAuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

// Fires when the calendar's fields match the components in the zone.
struct CalendarNotificationTrigger {
    DateComponents components;
    CalendarIdentifier calendar = CalendarIdentifier::gregorian;
    std::string timeZoneIdentifier;
    bool repeats = false;

    bool operator==(const CalendarNotificationTrigger&) const = default;
};

// Fires `interval` seconds after the request was added.
struct TimeIntervalNotificationTrigger {
    double interval = 0;
    bool repeats = false;

    bool operator==(const TimeIntervalNotificationTrigger&) const = default;
};

using NotificationTrigger = std::variant<CalendarNotificationTrigger, TimeIntervalNotificationTrigger>;

struct NotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
    bool sound = false;
    // A JSON object.
    json::Value userInfo = json::Value::object();
    NotificationTrigger trigger;

    bool operator==(const NotificationRequest&) const = default;
};

// How a notification that arrives while the application is in front is shown.
enum class NotificationPresentation { none, bannerAndSound };

// The first instant after `from` at which a one-shot trigger fires; absent for one that names no
// instant. A calendar trigger names its instant whatever `from` is.
std::optional<Date> fireDate(const NotificationTrigger& trigger, Date addedAt);

}  // namespace kelvo
