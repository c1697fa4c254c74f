#pragma once

#include <optional>
#include <string>

#include <QColor>
#include <QPainter>

#include "Kelvo/Services/Publishing/ShareCardRenderer.hpp"
#include "KelvoCore/Engine/EventShareSnapshot.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/TimeZone.hpp"

namespace kelvo::testing {

// The snapshot of a day a year after its creation, with the given custom icon file.
inline EventShareSnapshot shareSnapshot(const std::string& name, std::optional<std::string> iconFile = std::nullopt) {
    Event day(Date(700'000'000));
    day.setName(name);
    day.setTargetDate(Date(700'000'000 + 365 * 86'400));
    day.setIconFile(std::move(iconFile));
    const TimeZone zone = *TimeZone::named("Asia/Shanghai");
    return *EventShareSnapshot::make(day, std::nullopt, Date(700'000'000), zone, zone);
}

// A card of known colours: its upper half red, its lower half blue.
inline void drawTwoHalves(QPainter& painter, QSizeF size) {
    painter.fillRect(QRectF(0, 0, size.width(), size.height() / 2), QColor(Qt::red));
    painter.fillRect(QRectF(0, size.height() / 2, size.width(), size.height() / 2), QColor(Qt::blue));
}

}  // namespace kelvo::testing
