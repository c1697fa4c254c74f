#include "Kelvo/Views/List/EventListRows.hpp"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Views/List/EventListRow.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"

namespace kelvo {

EventListRows::EventListRows(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void EventListRows::setViewport(QWidget* viewport) {
    if (viewport_) viewport_->removeEventFilter(this);
    viewport_ = viewport;
    if (!viewport) return;
    viewport->installEventFilter(this);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget())) {
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &EventListRows::updateVisibleRows);
    }
}

bool EventListRows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewport_ && event->type() == QEvent::Resize) updateVisibleRows();
    return QWidget::eventFilter(watched, event);
}

int EventListRows::rowHeight(const Event& day) {
    const auto key = std::make_tuple(day.displayStyleRaw(), day.recurrence() != Recurrence::none);
    if (const auto found = heights_.find(key); found != heights_.end()) return found->second;
    KEventCard probe(day, now_, false, this);
    probe.hide();
    const int height = std::max(probe.sizeHint().height(), static_cast<int>(EventListRow::pinHitSize));
    heights_.emplace(key, height);
    return height;
}

void EventListRows::setDays(std::vector<EventReference> days, Date now, bool past, const std::optional<UUID>& pinnedID) {
    days_ = EventIdentity::unique(std::move(days));
    const std::string zone = KEnv::of(this).timeZone().identifier();
    // A row of a day that did not change keeps its card: binding one lays out every text again,
    // and a pin or a save moves every row. The moment, the tab and the zone change what each shows.
    if (now == now_ && past == past_ && zone == zone_) {
        keepRowsForReuse();
    } else {
        rebindAll_ = true;
    }
    now_ = now;
    zone_ = zone;
    pinnedID_ = pinnedID;
    // The look may have changed since the last days; the tab changes the badges.
    heights_.clear();
    past_ = past;
    offsets_.assign(1, 0);
    offsets_.reserve(days_.size() + 1);
    for (std::size_t index = 0; index < days_.size(); ++index) {
        const int separator = index + 1 < days_.size() ? 1 : 0;
        offsets_.push_back(offsets_.back() + rowHeight(*days_[index]) + separator);
    }
    setFixedHeight(offsets_.back());
    updateVisibleRows();
    update();
}

void EventListRows::keepRowsForReuse() {
    for (const auto& [index, row] : bound_) reusable_.emplace(row->day().get(), row);
    bound_.clear();
}

EventListRow* EventListRows::reusableRow(const EventReference& day, bool pinned) {
    const auto found = reusable_.find(day.get());
    if (found == reusable_.end() || found->second->pinned() != pinned) return nullptr;
    EventListRow* row = found->second;
    reusable_.erase(found);
    return row;
}

std::vector<EventListRow*> EventListRows::boundRows() const {
    std::vector<EventListRow*> rows;
    for (const auto& [index, row] : bound_) rows.push_back(row);
    return rows;
}

EventListRow* EventListRows::takeRow() {
    if (!spare_.empty()) {
        EventListRow* row = spare_.back();
        spare_.pop_back();
        return row;
    }
    auto* row = new EventListRow(this);
    // The row asks for whatever day it shows at the moment of the click.
    connect(row, &EventListRow::opened, this, [this, row] {
        if (actions_.open && row->day()) actions_.open(row->day());
    });
    connect(row, &EventListRow::pinToggled, this, [this, row] {
        if (actions_.togglePin && row->day()) actions_.togglePin(row->day());
    });
    connect(row, &EventListRow::menuRequested, this, [this, row](const QPoint& position) {
        if (actions_.menu && row->day()) actions_.menu(row->day(), position);
    });
    return row;
}

void EventListRows::updateVisibleRows() {
    // Hiding a row that holds the focus makes Qt focus the next one and scroll to it, which asks for
    // an update from inside this one: it runs once this one is done.
    if (updating_) {
        updateAgain_ = true;
        return;
    }
    updating_ = true;
    for (int pass = 0; pass < maximumPasses; ++pass) {
        updateAgain_ = false;
        bindVisibleRows();
        if (!updateAgain_) break;
    }
    updating_ = false;
}

void EventListRows::bindVisibleRows() {
    // Without a viewport, what of the column is on screen.
    const QRect shown = visibleRegion().boundingRect();
    int top = shown.top();
    int bottom = shown.isEmpty() ? top : shown.bottom() + 1;
    if (viewport_) {
        const int viewTop = mapFrom(viewport_, QPoint(0, 0)).y();
        const int screen = viewport_->height();
        top = viewTop - screen;
        bottom = viewTop + 2 * screen;
    }
    // Rows whose span meets [top, bottom).
    const auto first = static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(0, std::upper_bound(offsets_.begin(), offsets_.end(), top) - offsets_.begin() - 1));
    const auto last = static_cast<std::size_t>(
        std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(days_.size()),
                                 std::lower_bound(offsets_.begin(), offsets_.end(), bottom) - offsets_.begin()));

    std::vector<EventListRow*> released;
    for (auto entry = bound_.begin(); entry != bound_.end();) {
        if (rebindAll_ || entry->first < first || entry->first >= last) {
            released.push_back(entry->second);
            entry = bound_.erase(entry);
        } else {
            ++entry;
        }
    }
    if (rebindAll_) {
        for (const auto& [day, row] : reusable_) released.push_back(row);
        reusable_.clear();
    }
    rebindAll_ = false;
    for (EventListRow* row : released) {
        row->hide();
        spare_.push_back(row);
    }
    for (std::size_t index = first; index < last; ++index) {
        const int rowTop = offsets_[index];
        const int rowSpan = offsets_[index + 1] - rowTop - (index + 1 < days_.size() ? 1 : 0);
        EventListRow*& row = bound_[index];
        if (!row) {
            const EventReference& day = days_[index];
            const bool pinned = pinnedID_ == day->id();
            row = reusableRow(day, pinned);
            if (!row) {
                row = takeRow();
                row->bind(day, now_, pinned);
            }
        }
        row->setGeometry(0, rowTop, width(), rowSpan);
        row->show();
    }
    // Hidden last: hiding the row with the focus may scroll, which asks for another pass.
    std::vector<EventListRow*> unused;
    for (const auto& [day, row] : reusable_) unused.push_back(row);
    reusable_.clear();
    for (EventListRow* row : unused) {
        row->hide();
        spare_.push_back(row);
    }
}

QSize EventListRows::sizeHint() const { return {preferredWidth, offsets_.back()}; }

QSize EventListRows::minimumSizeHint() const { return {0, offsets_.back()}; }

void EventListRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateVisibleRows();
}

void EventListRows::paintEvent(QPaintEvent* event) {
    if (days_.empty()) return;
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), cornerRadius,
                    themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor divider = themeColor(env.theme, ThemeColorSlot::divider, env.dark);
    const QRect exposed = event->rect();
    auto index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
        0, std::upper_bound(offsets_.begin(), offsets_.end(), exposed.top()) - offsets_.begin() - 1));
    for (; index + 1 < days_.size() && offsets_[index] <= exposed.bottom(); ++index) {
        const int y = offsets_[index + 1] - 1;
        painter.fillRect(QRectF(separatorInset, y, width() - 2 * separatorInset, 1), divider);
    }
}

}  // namespace kelvo
