/*
 * Supplies the list widget's entries by asking DayEntries for rows with no event selected.
 */
#include "KelvoWidgets/Timelines/AgendaProvider.hpp"

#include "KelvoWidgets/Timelines/DayEntries.hpp"

namespace kelvo::widgets {

DayEntry AgendaProvider::placeholder(const WidgetEnvironment& environment) const {
    return DayEntries::sample(environment, true);
}

DayEntry AgendaProvider::snapshot(const AgendaConfiguration& configuration, const WidgetEnvironment& environment,
                                  bool isPreview) const {
    if (isPreview) return placeholder(environment);
    // front needs at least one entry: an unreadable archive still yields one, otherwise there is
    // one per timeline date.
    return DayEntries::entries(environment, std::nullopt, configuration.includePast, configuration.appearance).front();
}

DayTimeline AgendaProvider::timeline(const AgendaConfiguration& configuration,
                                     const WidgetEnvironment& environment) const {
    std::vector<DayEntry> entries =
        DayEntries::entries(environment, std::nullopt, configuration.includePast, configuration.appearance);
    // The clock is read again here, so the interval counts from after the archive work.
    return DayTimeline{std::move(entries), environment.now().addingTimeInterval(DayTimeline::reloadInterval)};
}

}  // namespace kelvo::widgets
