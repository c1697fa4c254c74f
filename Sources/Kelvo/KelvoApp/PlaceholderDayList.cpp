/*
 * Lists day names and keeps the marked row in step with the router. A click goes to the router,
 * and the router's change signal brings the mark back through markSelection(), so a selection made
 * elsewhere is shown the same way. Row numbers are the link between the two: ids_ holds the id for
 * each row in the same order.
 */
#include "Kelvo/KelvoApp/PlaceholderDayList.hpp"

#include <exception>

#include "Kelvo/KelvoApp/LaunchTrace.hpp"

namespace kelvo {

PlaceholderDayList::PlaceholderDayList(AppRouter& router, std::function<std::vector<ListedDay>()> days, QWidget* parent)
    : QListWidget(parent), router_(router), days_(std::move(days)) {
    setObjectName(QStringLiteral("placeholderDayList"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(&router_, &AppRouter::selectedIDChanged, this, &PlaceholderDayList::markSelection);
    // Only a click selects: the current row a list view sets on its own when it gains focus is not
    // the user's choice.
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int clicked = row(item);
        if (clicked >= 0 && static_cast<std::size_t>(clicked) < ids_.size()) router_.setSelectedID(ids_[clicked]);
    });
    reload();
}

void PlaceholderDayList::reload() {
    std::vector<ListedDay> days;
    try {
        days = days_();
    } catch (const std::exception& error) {
        // The local list is still empty after a throw, so the rows are cleared below instead of
        // showing days from an earlier read.
        router_.setError(QString::fromUtf8(error.what()));
    }
    // Emptying and refilling moves the current row; with signals blocked, listeners hear nothing
    // of these passing states.
    const QSignalBlocker quiet(this);
    clear();
    ids_.clear();
    for (const ListedDay& day : days) {
        addItem(day.name);
        ids_.push_back(day.id);
    }
    LaunchTrace::write(QStringLiteral("listed %1").arg(ids_.size()));
    markSelection();
}

void PlaceholderDayList::markSelection() {
    const QSignalBlocker quiet(this);
    int selectedRow = -1;
    for (std::size_t row = 0; row < ids_.size(); ++row) {
        if (router_.selectedID() == ids_[row]) selectedRow = static_cast<int>(row);
    }
    // With no match the row stays -1, which clears the mark, as when the selected day is not among
    // those listed.
    setCurrentRow(selectedRow);
    if (selectedRow >= 0) {
        LaunchTrace::write(QStringLiteral("selected %1").arg(QString::fromStdString(ids_[selectedRow].uuidString())));
    }
}

void PlaceholderDayList::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (drawn_) return;
    drawn_ = true;
    LaunchTrace::write(QStringLiteral("first-frame"));
}

}  // namespace kelvo
