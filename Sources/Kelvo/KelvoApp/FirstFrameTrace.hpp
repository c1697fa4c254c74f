#pragma once

class QWidget;

namespace kelvo {

class EventListView;

// Writes the launch milestones "first-frame" once the widget's first paint has completed, and
// "first-input" when the window's thread next gets round to events waiting behind it.
void traceFirstFrame(QWidget* widget);
// Writes "listed <count>" with the number of days outside the trash, at first and after each read.
void traceListing(EventListView& view);
// Writes "selected <id>" each time the view opens a day's page.
void traceSelection(EventListView& view);
// Writes "recovery-page" each time the view comes to show the page for a store that failed.
void traceRecovery(EventListView& view);

}  // namespace kelvo
