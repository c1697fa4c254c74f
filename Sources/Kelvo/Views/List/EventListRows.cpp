#include "Kelvo/Views/List/EventListRows.hpp"

#include <algorithm>

#include "Kelvo/Theme/Days/KEventCard.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/List/EventListRow.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"

namespace kelvo {

EventListRows::EventListRows(Actions actions, QWidget* parent) : KRowColumn(parent), actions_(std::move(actions)) {}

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
    std::vector<int> heights;
    heights.reserve(days_.size());
    for (const EventReference& day : days_) heights.push_back(rowHeight(*day));
    setRowHeights(heights);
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

void EventListRows::bindRows(std::size_t first, std::size_t last) {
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
        row->setGeometry(rowRect(index));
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

QSize EventListRows::sizeHint() const { return {preferredWidth, offsets().back()}; }

}  // namespace kelvo
