/*
 * Stacks rows by running offsets and binds only those near the visible part. setRowHeights() fills
 * offsets_, which the geometry, the binding and the painting all read. Scrolling and resizing lead
 * to updateVisibleRows(), which passes a half-open range of row indexes to bindRows(). The column
 * paints the card background and the separators itself, in the gaps the offsets leave between
 * rows.
 */
#include "Kelvo/Theme/Containers/KRowColumn.hpp"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {

KRowColumn::KRowColumn(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

void KRowColumn::setViewport(QWidget* viewport) {
    if (viewport_) viewport_->removeEventFilter(this);
    viewport_ = viewport;
    if (!viewport) return;
    viewport->installEventFilter(this);
    // A scroll area is the parent of its viewport, which is how the scroll bar is found. With
    // another parent only resizes of the viewport are followed.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget())) {
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &KRowColumn::updateVisibleRows);
    }
}

bool KRowColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) updateVisibleRows();
    return QWidget::eventFilter(watched, event);
}

// Each offset is a row's top, and one more marks the end. Heights 40, 50 and 60 give 0, 41, 92 and
// 152: a separator follows each row but the last. No rows leave a single 0 and a height of 0.
void KRowColumn::setRowHeights(const std::vector<int>& heights) {
    offsets_.assign(1, 0);
    offsets_.reserve(heights.size() + 1);
    for (std::size_t index = 0; index < heights.size(); ++index) {
        const int separator = index + 1 < heights.size() ? 1 : 0;
        offsets_.push_back(offsets_.back() + heights[index] + separator);
    }
    setFixedHeight(offsets_.back());
}

// The index must be below rowCount(), as the next offset is read too. With the offsets 0, 41, 92,
// row 1 has the height 92 - 41 - 1 = 50.
QRect KRowColumn::rowRect(std::size_t index) const {
    const int top = offsets_[index];
    const int separator = index + 1 < rowCount() ? 1 : 0;
    return {0, top, width(), offsets_[index + 1] - top - separator};
}

void KRowColumn::updateVisibleRows() {
    // Hiding a row that holds the focus makes Qt focus the next one and scroll to it, which asks for
    // an update from inside this one: it runs once this one is done.
    if (updating_) {
        updateAgain_ = true;
        return;
    }
    updating_ = true;
    // The limit on passes keeps updates that go on causing one another from looping for ever.
    for (int pass = 0; pass < maximumPasses; ++pass) {
        updateAgain_ = false;
        bindVisibleRows();
        if (!updateAgain_) break;
    }
    updating_ = false;
}

void KRowColumn::bindVisibleRows() {
    const QRect shown = visibleRegion().boundingRect();
    int top = shown.top();
    int bottom = shown.isEmpty() ? top : shown.bottom() + 1;
    if (viewport_) {
        const int viewTop = mapFrom(viewport_, QPoint(0, 0)).y();
        const int screen = viewport_->height();
        // One viewport height is added above and below, so nearby rows are bound before they
        // scroll in: 600 high and scrolled to 1000 covers 400 to 2200.
        top = viewTop - screen;
        bottom = viewTop + 2 * screen;
    }
    // Rows whose span meets [top, bottom).
    const auto first = static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(0, std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin() - 1));
    // With the offsets 0, 41, 92, 152, the span from 41 to 92 gives first = 1 and last = 2, so row
    // 1 alone is bound.
    const auto last = static_cast<std::size_t>(
        std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(rowCount()),
                                 std::lower_bound(offsets_.begin(), offsets_.end(), bottom) - offsets_.begin()));
    bindRows(first, std::max(first, last));
}

void KRowColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisibleRows();
}

void KRowColumn::paintEvent(QPaintEvent* event) {
    if (rowCount() == 0) return;
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), cornerRadius, themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
    // Switched off again so that the thin separators stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor divider = themeColor(env.theme, ThemeColorSlot::divider, env.dark);
    const QRect exposed = event->rect();
    auto index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
        0, std::upper_bound(offsets_.begin(), offsets_.end(), exposed.top()) - offsets_.begin() - 1));
    // Stops before the last row, which has no separator, and once past the exposed area.
    for (; index + 1 < rowCount() && offsets_[index] <= exposed.bottom(); ++index) {
        // The separator takes the last unit before the next row: a next offset of 41 puts it at
        // 40.
        const int y = offsets_[index + 1] - 1;
        painter.fillRect(QRectF(separatorInset, y, width() - 2 * separatorInset, 1), divider);
    }
}

}  // namespace kelvo
