/*
 * Turns the JSON values a host stored for a widget into typed configurations, field by field, so
 * that one bad value costs only itself. Both readers take the appearance through the same helper
 * and look at their other keys only when the values form an object.
 */
#include "KelvoWidgets/Configuration/WidgetConfigurations.hpp"

namespace kelvo::widgets {
namespace {

WidgetAppearance appearanceIn(const json::Value& values) {
    if (!values.is_object()) return WidgetAppearance::app;
    const auto found = values.find("appearance");
    if (found == values.end() || !found->is_string()) return WidgetAppearance::app;
    // Text that is not exactly a known raw value falls back to app, as a missing key does.
    return widgetAppearance(found->get<std::string>()).value_or(WidgetAppearance::app);
}

}  // namespace

DayConfiguration DayConfiguration::fromValues(const json::Value& values) {
    DayConfiguration configuration;
    configuration.appearance = appearanceIn(values);
    if (!values.is_object()) return configuration;
    const auto event = values.find("event");
    if (event == values.end() || !event->is_object()) return configuration;
    const auto id = event->find("id");
    const auto name = event->find("name");
    // Handed on as stored: an id that is no UUID is the timeline's to report.
    if (id != event->end() && id->is_string()) {
        // Without a text id the event stays unset; a missing name only becomes empty text and does
        // not discard the id.
        configuration.event = DayEntity{id->get<std::string>(),
                                        name != event->end() && name->is_string() ? name->get<std::string>() : ""};
    }
    return configuration;
}

AgendaConfiguration AgendaConfiguration::fromValues(const json::Value& values) {
    AgendaConfiguration configuration;
    configuration.appearance = appearanceIn(values);
    if (!values.is_object()) return configuration;
    const auto includePast = values.find("includePast");
    if (includePast != values.end() && includePast->is_boolean()) configuration.includePast = includePast->get<bool>();
    return configuration;
}

}  // namespace kelvo::widgets
