/*
 * Turns store and clock notices into due flags and one zero-length timer, whose turn reads the
 * rows and emits the signal. A notice clears the cached lines, zone and deletion style at once,
 * while the listed entries stay until the next read replaces them. The lines run parallel to the
 * entries by index, so a read resizes both together. Restoring and purging do not touch the list:
 * they write to the store and wait for the notice of that save.
 */
#include "Kelvo/Views/Repair/TrashModel.hpp"

#include <algorithm>
#include <exception>

#include <QTimer>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Views/Repair/RepairTexts.hpp"
#include "KelvoCore/Model/EventIdentity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {

TrashModel::TrashModel(ViewStore& store, AppRouter& router, AppClock& clock, const UserDefaults& defaults,
                       QObject* parent)
    : QObject(parent), store_(store), router_(router), clock_(clock), defaults_(defaults) {
    // The fake and the live store both save the main context; only the live one raises data-changed.
    observer_ = store_.mainContext().addChangeObserver([this](const SaveChanges&) { noteChange(true); });
    connect(&clock, &AppClock::dataDidChange, this, [this] { noteChange(true); });
    // Time alone leaves the rows as they are, so a tick relabels without a fetch.
    connect(&clock, &AppClock::nowChanged, this, [this] { noteChange(false); });
    // Read directly, so the list is filled when the constructor returns and no signal is emitted
    // for it.
    read();
}

// The observer captures this object, so it has to go first; the store must outlive the model. The
// clock's connections end with the QObject.
TrashModel::~TrashModel() { store_.mainContext().removeChangeObserver(observer_); }

void TrashModel::noteChange(bool reread) {
    // Only raised here, never lowered: a tick that follows a save in the same turn must not cancel
    // the pending read.
    if (reread) readDue_ = true;
    // A new moment or zone relabels every day.
    lines_.assign(lines_.size(), QString());
    deletionStyle_.reset();
    zone_.reset();
    announceDue_ = true;
    // Three notices in one turn post one timer: the first gets past this line, the other two only
    // leave their flags.
    if (turnPosted_) return;
    turnPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the refresh, so a notice raised by a slot of the signal can post another
        // turn.
        turnPosted_ = false;
        refresh();
    });
}

void TrashModel::refresh() {
    readIfDue();
    if (!announceDue_) return;
    // Lowered before the signal, so a slot that calls refresh again returns above. A timer that
    // fires after a direct refresh also finds nothing to announce.
    announceDue_ = false;
    emit changed();
}

void TrashModel::readIfDue() {
    if (readDue_) read();
}

void TrashModel::read() {
    readDue_ = false;
    const auto rows = store_.mainContext().fetch(EventEntity::trashed());
    hasTrashedRows_ = !rows.empty();
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows) entries.push_back({row, EventRowMapping::sharedEvent(*row)});
    ordered_ = order(std::move(entries));
    lines_.assign(ordered_.size(), QString());
}

const std::vector<TrashModel::Entry>& TrashModel::ordered() const { return ordered_; }

bool TrashModel::hasTrashedRows() const { return hasTrashedRows_; }

std::vector<TrashModel::Entry> TrashModel::order(std::vector<Entry> rows) {
    // Duplicates go before the sort; afterwards the first of an id would be its latest deletion,
    // not the first row fetched.
    std::vector<Entry> kept = EventIdentity::unique(std::move(rows));
    std::stable_sort(kept.begin(), kept.end(), [](const Entry& left, const Entry& right) {
        const std::optional<Date> a = left->deletedAt();
        const std::optional<Date> b = right->deletedAt();
        // Two days without a date count as equal and keep their order, as the sort needs. Dates
        // none, 5, 9 become 9, 5, none.
        if (!b) return a.has_value();
        return a && *a > *b;
    });
    return kept;
}

QString TrashModel::infoLine(std::size_t index) {
    if (index >= ordered_.size()) return {};
    QString& line = lines_[index];
    if (line.isEmpty()) {
        // One lookup of zone and style serves all lines until the next notice drops them.
        if (!zone_) zone_ = AppTimeZone::current(defaults_);
        if (!deletionStyle_) {
            deletionStyle_ = AppTimeZone::dateStyle(DateFormatStyle::DateStyle::abbreviated,
                                                    DateFormatStyle::TimeStyle::shortened, defaults_);
        }
        line = infoLine(*ordered_[index], clock_.now(), *zone_, *deletionStyle_);
    }
    return line;
}

QString TrashModel::infoLine(const Event& day, Date now, const TimeZone& zone, const DateFormatStyle& deletionStyle) {
    const std::optional<Date> next = day.nextDate(now, zone);
    QString line = next ? QString::fromStdString(day.dateLabelOn(*next, zone)) : QString::fromUtf8(RepairTexts::noNextDate);
    if (const std::optional<Date> deleted = day.deletedAt()) {
        line += QString::fromUtf8(RepairTexts::deletedSeparator) + QString::fromStdString(deletionStyle.format(*deleted));
    }
    return line;
}

std::optional<EventIcon> TrashModel::rowIcon(const Event& day) { return day.shownPresetIcon(); }

QString TrashModel::restoreLabel(const Event& day) {
    return QString::fromUtf8(RepairTexts::restoreButton) + QString::fromStdString(day.name());
}

QString TrashModel::emptyMessage() const { return RepairTexts::emptyTrashMessage(static_cast<int>(ordered().size())); }

void TrashModel::setConfirmingEmpty(bool confirming) {
    // An unchanged value emits nothing, so a binding that writes back what it was just told does
    // not loop.
    if (confirming == confirmingEmpty_) return;
    confirmingEmpty_ = confirming;
    emit confirmingEmptyChanged();
}

void TrashModel::restore(const UUID& id) {
    const auto& listed = ordered_;
    const auto found = std::find_if(listed.begin(), listed.end(), [&id](const Entry& entry) { return entry->id() == id; });
    if (found == listed.end()) return;
    // Held here: the save's notice may read the list again.
    const std::shared_ptr<ModelObject> row = found->row;
    try {
        store_.restore(row, store_.mainContext());
    } catch (const std::exception& error) {
        router_.setError(QString::fromUtf8(error.what()));
    }
}

void TrashModel::emptyTrash() {
    // Closed first, so the question is gone even when the purge throws.
    setConfirmingEmpty(false);
    try {
        store_.emptyTrash(store_.mainContext());
    } catch (const std::exception& error) {
        router_.setError(QString::fromUtf8(error.what()));
    }
}

}  // namespace kelvo
