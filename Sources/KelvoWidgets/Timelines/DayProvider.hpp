#pragma once

#include "KelvoWidgets/Configuration/WidgetConfigurations.hpp"
#include "KelvoWidgets/Timelines/DayTimeline.hpp"
#include "KelvoWidgets/Timelines/WidgetEnvironment.hpp"

namespace kelvo::widgets {

// The one-day widget's timelines: the chosen day, or the day the application features, past
// days included.
class DayProvider {
public:
    DayEntry placeholder(const WidgetEnvironment& environment) const;
    DayEntry snapshot(const DayConfiguration& configuration, const WidgetEnvironment& environment,
                      bool isPreview) const;
    DayTimeline timeline(const DayConfiguration& configuration, const WidgetEnvironment& environment) const;
};

}  // namespace kelvo::widgets
