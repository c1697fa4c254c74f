/*
 * Answers the three requests made for the one-day widget by passing each to DayEntries: sample
 * rows for the placeholder and for previews, entries built from the archive for the rest. The
 * provider holds no state, so what it needs arrives as arguments on each call.
 */
#include "KelvoWidgets/Timelines/DayProvider.hpp"

#include "KelvoWidgets/Timelines/DayEntries.hpp"

namespace kelvo::widgets {
namespace {

std::optional<std::string> eventID(const DayConfiguration& configuration) {
    if (!configuration.event) return std::nullopt;
    return configuration.event->id;
}

}  // namespace

DayEntry DayProvider::placeholder(const WidgetEnvironment& environment) const {
    return DayEntries::sample(environment, false);
}

DayEntry DayProvider::snapshot(const DayConfiguration& configuration, const WidgetEnvironment& environment,
                               bool isPreview) const {
    if (isPreview) return placeholder(environment);
    // front() depends on entries() never returning an empty vector; the first entry is the one
    // dated now.
    return DayEntries::entries(environment, eventID(configuration), true, configuration.appearance).front();
}

DayTimeline DayProvider::timeline(const DayConfiguration& configuration, const WidgetEnvironment& environment) const {
    std::vector<DayEntry> entries = DayEntries::entries(environment, eventID(configuration), true,
                                                        configuration.appearance);
    // A fresh reading: the reload counts from when the timeline was finished.
    return DayTimeline{std::move(entries), environment.now().addingTimeInterval(DayTimeline::reloadInterval)};
}

}  // namespace kelvo::widgets
