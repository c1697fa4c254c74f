/*
 * Turns the suspected duplicate groups into row texts and settles a group in one of two ways.
 * Groups are read live from the conflict centre and addressed by index, so each public call taking
 * an index checks its range first. Keeping one member takes two steps: askToKeep stores the ids as
 * a pending confirmation, and keep later trashes the others from that stored copy. Keeping all
 * members skips the question and dismisses the group at once. Changes of the groups or of the
 * clock leave through one signal, changes of the pending confirmation through another.
 */
#include "Kelvo/Views/Repair/DuplicateResolutionModel.hpp"

#include <exception>

#include <unicode/locid.h>

#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Support/DateFormatStyle.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"

namespace kelvo {
namespace {

// The row of `id` outside the trash as it is now; none once it has been trashed or purged.
std::shared_ptr<ModelObject> activeRow(ModelContext& context, const UUID& id) {
    // Rows with deletedAt set are passed over, so a trashed row does not hide an active one that
    // comes after it.
    for (const auto& row : context.fetch(EventEntity::withID(id))) {
        if (!row->get(EventEntity::deletedAt)) return row;
    }
    return nullptr;
}

}  // namespace

DuplicateResolutionModel::DuplicateResolutionModel(ViewConflicts& conflicts, ViewStore& store, AppRouter& router,
                                                   AppClock& clock, QObject* parent)
    : QObject(parent), conflicts_(conflicts), store_(store), router_(router), clock_(clock) {
    // Both sources are forwarded to the same signal, because new groups and a new now both make
    // the shown rows stale.
    connect(&conflicts_, &ViewConflicts::changed, this, &DuplicateResolutionModel::changed);
    connect(&clock_, &AppClock::nowChanged, this, &DuplicateResolutionModel::changed);
}

std::vector<DuplicateMemberRow> DuplicateResolutionModel::rows(std::size_t groupIndex) const {
    std::vector<DuplicateMemberRow> result;
    // With two groups, index 2 gives an empty list instead of reading past the end.
    if (groupIndex >= groups().size()) return result;
    // The clock and both zones are read once, so the members of a group are labelled against the
    // same instant.
    const Date now = clock_.now();
    const TimeZone appZone = AppTimeZone::current();
    const TimeZone systemZone = TimeZone::system();
    for (const Event& event : groups()[groupIndex]) result.push_back(row(event, now, appZone, systemZone));
    return result;
}

DuplicateMemberRow DuplicateResolutionModel::row(const Event& event, Date now, const TimeZone& appZone,
                                                 const TimeZone& systemZone) {
    // The next occurrence is worked out and labelled in the app's zone, while the creation time
    // below uses the system zone.
    const std::optional<Date> next = event.nextDate(now, appZone);
    QString info = next ? QString::fromStdString(event.dateLabelOn(*next, appZone))
                        : QString::fromUtf8(RepairTexts::noNextDate);
    info += QString::fromUtf8(RepairTexts::createdSeparator);
    info += createdLabel(event.createdAt(), icu::Locale::getDefault().getName(), systemZone);
    return DuplicateMemberRow{
        .id = event.id(),
        .name = QString::fromStdString(event.name()),
        .info = info,
        // Spaces alone still count as a note.
        .hasNote = !event.note().empty(),
        .iconFile = event.iconFile(),
        .calendarKind = event.calendarKind(),
        .presetIcon = event.shownPresetIcon(),
    };
}

QString DuplicateResolutionModel::createdLabel(Date createdAt, const std::string& locale, const TimeZone& zone) {
    // The calendar and the style are given the same zone, so the day and the time of the label
    // belong to one local time.
    const DateFormatStyle style(DateFormatStyle::DateStyle::abbreviated, DateFormatStyle::TimeStyle::shortened, locale,
                                DateEngine::gregorianCalendar(zone), zone);
    return QString::fromStdString(style.format(createdAt));
}

void DuplicateResolutionModel::askToKeep(std::size_t groupIndex, const UUID& keptID) {
    if (groupIndex >= groups().size()) return;
    DuplicateConfirmation confirmation{.groupIDs = {}, .keptID = keptID, .keptName = {}};
    // Set at the first match, so the name comes from that member. An id that is not in the group
    // leaves it false, and a confirmation already pending then stays as it was.
    bool listed = false;
    for (const Event& member : groups()[groupIndex]) {
        // The kept id is stored too. For members A, B, C with B kept, the list is A, B, C and keep
        // skips B.
        confirmation.groupIDs.push_back(member.id());
        if (member.id() == keptID && !listed) {
            listed = true;
            confirmation.keptName = QString::fromStdString(member.name());
        }
    }
    if (listed) setConfirming(std::move(confirmation));
}

void DuplicateResolutionModel::cancel() { setConfirming(std::nullopt); }

QString DuplicateResolutionModel::confirmMessage() const {
    return RepairTexts::keepMessage(confirming_ ? confirming_->keptName : QString());
}

void DuplicateResolutionModel::keep() {
    // Works on a copy, so the loop does not depend on confirming_ staying unchanged while rows are
    // trashed.
    if (const std::optional<DuplicateConfirmation> confirmation = confirming_) {
        ModelContext& context = store_.mainContext();
        for (const UUID& id : confirmation->groupIDs) {
            if (id == confirmation->keptID) continue;
            // Looked up now: the day may have gone to the trash or been purged since the question.
            const std::shared_ptr<ModelObject> row = activeRow(context, id);
            if (!row) continue;
            // Caught inside the loop, so a refusal for one member does not stop the ones after it.
            try {
                store_.trash(row, context);
            } catch (const std::exception& error) {
                router_.setError(QString::fromUtf8(error.what()));
            }
        }
        conflicts_.refresh();
    }
    setConfirming(std::nullopt);
}

void DuplicateResolutionModel::keepAll(std::size_t groupIndex) {
    if (groupIndex >= groups().size()) return;
    // A copy: dismissing republishes the groups this one lives in.
    const std::vector<Event> group = groups()[groupIndex];
    conflicts_.dismissDuplicates(group);
}

void DuplicateResolutionModel::setConfirming(std::optional<DuplicateConfirmation> value) {
    // An equal value emits nothing, so cancelling twice, or calling keep with nothing pending,
    // does not notify the listeners.
    if (value == confirming_) return;
    confirming_ = std::move(value);
    emit confirmingChanged();
}

}  // namespace kelvo
