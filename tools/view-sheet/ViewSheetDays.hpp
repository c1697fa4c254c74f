#pragma once

#include <vector>

#include <QImage>
#include <QString>

#include "KelvoCore/Model/Event.hpp"

namespace kelvo::viewsheet {

// The moment every page is drawn at, and the zone.
Date sheetNow();
const TimeZone& sheetZone();

struct SheetDay {
    QString caption;
    Event event;
};

// Four styles; future, today, past and no next date; lunar, solar term and weekly; a custom icon; a
// long name.
std::vector<SheetDay> sheetDays();

// The custom icon of the fixture, "custom.png".
QImage customIcon();

}  // namespace kelvo::viewsheet
