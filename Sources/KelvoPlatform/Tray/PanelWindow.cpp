/*
 * Sizes and places the popup, then remembers when an outside press closed it. showAt computes the
 * geometry through placement and clears that memory; mousePressEvent sets it, and
 * ignoresActivation compares it with the clock, which callers can replace.
 */
#include "KelvoPlatform/Tray/PanelWindow.hpp"

#include <algorithm>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace kelvo {

PanelWindow::MonotonicClock PanelWindow::steadyClock() {
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

PanelWindow::PanelWindow(MonotonicClock clock, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("menuBarPanel"));
    setMaximumHeight(maximumPanelHeight);
    auto* layout = new QVBoxLayout(this);
    // The content sits inside the 1-pixel rim the background leaves.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
}

void PanelWindow::setContent(QWidget* content) {
    // The QPointer reads null when the content was already destroyed elsewhere, so it is not
    // deleted twice.
    if (content_) delete content_;
    content_ = content;
    if (content) layout()->addWidget(content);
}

void PanelWindow::setBackground(const QColor& color) {
    if (color == background_) return;
    background_ = color;
    update();
}

QRect PanelWindow::placement(QSize size, std::optional<QPoint> at, const QRect& available) {
    // Shrinking first keeps the upper limits of the clamps below from falling under the lower
    // ones.
    size = size.boundedTo(available.size());
    QPoint topLeft;
    if (!at) {
        topLeft = QPoint(available.right() + 1 - size.width(), available.top());
    } else {
        const int below = at->y();
        const int above = at->y() - size.height();
        // QRect's bottom() is the last row inside, hence the -1. On a 1920x1080 area at the
        // origin, a 300x500 panel at (1900, 1060) would end at row 1559, so it goes above, at y
        // 560; x 1750 is then clamped to 1620.
        const int y = below + size.height() - 1 <= available.bottom() ? below : above;
        topLeft = QPoint(at->x() - size.width() / 2, y);
    }
    const int x = std::clamp(topLeft.x(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(topLeft.y(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(x, y), size);
}

void PanelWindow::showAt(std::optional<QPoint> at) {
    QScreen* screen = at ? QGuiApplication::screenAt(*at) : nullptr;
    // Also reached when the point lies on no screen.
    if (!screen) screen = QGuiApplication::primaryScreen();
    adjustSize();
    const QSize wanted = sizeHint().expandedTo(minimumSizeHint()).boundedTo(QSize(QWIDGETSIZE_MAX, maximumPanelHeight));
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), wanted);
    setGeometry(placement(wanted, at, available));
    closedByOutsideClick_.reset();
    show();
    raise();
    activateWindow();
}

bool PanelWindow::ignoresActivation() const {
    // With a close at 10000 ms, an activation at 10299 is ignored and one at 10300 counts.
    return closedByOutsideClick_ && clock_() - *closedByOutsideClick_ < activationGuard;
}

void PanelWindow::paintEvent(QPaintEvent*) {
    if (!background_.isValid()) return;
    QPainter painter(this);
    painter.fillRect(rect().adjusted(1, 1, -1, -1), background_);
}

void PanelWindow::mousePressEvent(QMouseEvent* event) {
    // An open popup receives presses outside itself too. The time is noted before the base class
    // handles the press and closes the popup.
    if (!rect().contains(event->position().toPoint())) closedByOutsideClick_ = clock_();
    QWidget::mousePressEvent(event);
}

}  // namespace kelvo
