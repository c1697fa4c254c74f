#pragma once

#include "KelvoWidgets/Configuration/WidgetConfigurations.hpp"
#include "KelvoWidgets/Timelines/DayTimeline.hpp"
#include "KelvoWidgets/Timelines/WidgetEnvironment.hpp"

namespace kelvo::widgets {

// The list widget's timelines: the coming days in the application's order.
class AgendaProvider {
public:
    DayEntry placeholder(const WidgetEnvironment& environment) const;
    DayEntry snapshot(const AgendaConfiguration& configuration, const WidgetEnvironment& environment,
                      bool isPreview) const;
    DayTimeline timeline(const AgendaConfiguration& configuration, const WidgetEnvironment& environment) const;
};

}  // namespace kelvo::widgets
