/*
 * Holds the editor's state around one draft and tells the views of changes through the single
 * signal changed(). Writes made through edit() are compared with the draft before them, and
 * dependent fields are then brought into line. Saving runs from the checks through permission, if
 * reminders are on, to store(), which closes the editor on success. saving_ refuses a second save
 * meanwhile, discarded_ silences late answers, and closed_ keeps dismiss_ from running twice.
 */
#include "Kelvo/Views/Editor/EditorModel.hpp"

#include <algorithm>
#include <limits>

#include <QPointer>

#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "Kelvo/Views/Editor/ReminderTimeText.hpp"
#include "KelvoCore/Dates/DateEngine.hpp"
#include "KelvoCore/Dates/EventDateRange.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {
namespace {

// A new day starts at initialDate, or now without one; an existing day ignores initialDate and is
// read with its image bytes.
EventDraft initialDraft(EditorServices& services, const std::shared_ptr<ModelObject>& event,
                        std::optional<Date> initialDate) {
    const TimeZone zone = services.timeZone();
    if (!event) return EventDraft(initialDate.value_or(Clock::now()), zone);
    const Event day = EventRowMapping::event(*event, ImageBytes::included);
    return EventDraft(day, zone, services.systemTimeZone(), services.isPinned(day.id()));
}

}  // namespace

// draft_ reads event_, and the reminder and start members read draft_. C++ initialises in
// declaration order, so the class must declare them in that order.
EditorModel::EditorModel(EditorServices& services, std::shared_ptr<ModelObject> event, std::optional<Date> initialDate,
                         std::function<void()> dismiss, QObject* parent)
    : QObject(parent),
      services_(services),
      event_(std::move(event)),
      dismiss_(std::move(dismiss)),
      draft_(initialDraft(services, event_, initialDate)),
      reminderOpen_(draft_.reminderEnabled()),
      hasStart_(draft_.startDate().has_value()),
      start_(draft_.startDate().value_or(Clock::now())),
      timeText_(ReminderTimeText::format(static_cast<int>(draft_.reminderHour()),
                                         static_cast<int>(draft_.reminderMinute()))),
      zoneIdentifier_(services.clock().timeZone().identifier()) {
    connect(&services.clock(), &AppClock::nowChanged, this, [this] { followTimeZone(); });
    // Read again at the next check, not at every change of a burst. The save's own change is left
    // out: the dialog closes with it, and a new day would meet its own name.
    connect(&services.clock(), &AppClock::dataDidChange, this, [this] {
        if (!storing_) existingNames_.reset();
    });
}

void EditorModel::edit(const std::function<void(EventDraft&)>& writes) {
    // The copy shows applyRules() what the callback changed, so several writes are settled in one
    // pass with one signal.
    const EventDraft before = draft_;
    writes(draft_);
    applyRules(before);
    emit changed();
}

void EditorModel::applyRules(const EventDraft& before) {
    const TimeZone zone = services_.timeZone();
    // The kind comes first because its branch may itself write the lunar date and the recurrence;
    // the comparisons further down then see those writes.
    if (draft_.calendarKind() != before.calendarKind()) {
        if (draft_.calendarKind() == CalendarKind::lunar) {
            const LunarComponents lunar = DateEngine::lunarComponents(draft_.solarDate(), zone);
            draft_.setLunarMonth(lunar.month);
            draft_.setLunarDay(lunar.day);
            draft_.setIsLeapMonth(lunar.isLeapMonth);
            // The year kept is the Gregorian one in which the lunar year begins: 10 January 2023
            // precedes that year's new year on 22 January, so it gives 2022. If no date is found,
            // the old year stays.
            if (const auto yearStart = DateEngine::gregorianDate(lunar.year, lunar.era, 1, 1, false, zone)) {
                if (const auto year = DateEngine::gregorianCalendar(zone).component(CalendarUnit::year, *yearStart)) {
                    draft_.setLunarSolarYear(*year);
                }
            }
            // A lunar draft keeps only none or lunarYearly, so yearly falls to none. The way back
            // turns lunarYearly into yearly.
            if (draft_.recurrence() != Recurrence::none && draft_.recurrence() != Recurrence::lunarYearly) {
                draft_.setRecurrence(Recurrence::none);
            }
        } else if (draft_.recurrence() == Recurrence::lunarYearly) {
            draft_.setRecurrence(Recurrence::yearly);
        }
    }
    const bool yearChanged = draft_.lunarSolarYear() != before.lunarSolarYear();
    // The limit applies only to a year changed in this edit, so touching another field leaves an
    // opened day's later year alone.
    if (yearChanged && draft_.lunarSolarYear() > EventDateRange::maximumYear) {
        draft_.setLunarSolarYear(EventDateRange::maximumYear);
    }
    const bool recurrenceChanged = draft_.recurrence() != before.recurrence();
    if (yearChanged || draft_.lunarMonth() != before.lunarMonth() || draft_.isLeapMonth() != before.isLeapMonth() ||
        (recurrenceChanged && draft_.calendarKind() == CalendarKind::lunar)) {
        normalizeLunarDay();
    }
}

void EditorModel::normalizeLunarDay() {
    const auto days = draft_.selectableLunarDays(services_.timeZone());
    // An empty list has no last entry to fall back on, so the day stays. Otherwise day 30 becomes
    // 29 when the list ends at 29.
    if (days.empty() || std::find(days.begin(), days.end(), draft_.lunarDay()) != days.end()) return;
    draft_.setLunarDay(days.back());
}

void EditorModel::followTimeZone() {
    const std::string identifier = services_.clock().timeZone().identifier();
    // Runs at every nowChanged, so it leaves at once unless the zone differs.
    if (identifier == zoneIdentifier_) return;
    const auto from = TimeZone::named(zoneIdentifier_);
    const auto to = TimeZone::named(identifier);
    // Stored before the names are resolved, so a zone that cannot be found is passed over once,
    // not tried again at each tick.
    zoneIdentifier_ = identifier;
    if (!from || !to) return;
    draft_.setSolarDate(DateEngine::preservingDay(draft_.solarDate(), *from, *to));
    // The remembered start moves even while switched off, so switching it on later still gives the
    // same calendar day.
    start_ = DateEngine::preservingDay(start_, *from, *to);
    if (const auto startDate = draft_.startDate()) draft_.setStartDate(DateEngine::preservingDay(*startDate, *from, *to));
    emit changed();
}

void EditorModel::setDetailsOpen(bool open) {
    detailsOpen_ = open;
    emit changed();
}

void EditorModel::setReminderOpen(bool open) {
    reminderOpen_ = open;
    emit changed();
}

void EditorModel::setExtrasOpen(bool open) {
    extrasOpen_ = open;
    emit changed();
}

// start_ survives switching off, so switching on again restores the date.
void EditorModel::setHasStart(bool hasStart) {
    hasStart_ = hasStart;
    draft_.setStartDate(hasStart ? std::optional<Date>(start_) : std::nullopt);
    emit changed();
}

void EditorModel::setStart(Date start) {
    start_ = start;
    if (hasStart_) draft_.setStartDate(start);
    emit changed();
}

// Text that does not parse is kept as typed while the draft keeps its last valid time. canSave()
// refuses that mismatch while the reminder is on.
void EditorModel::setTimeText(std::string text) {
    timeText_ = std::move(text);
    if (const auto time = ReminderTimeText::parse(timeText_)) {
        draft_.setReminderHour(time->hour);
        draft_.setReminderMinute(time->minute);
    }
    emit changed();
}

void EditorModel::setCropSource(std::optional<CropSource> source) {
    cropSource_ = std::move(source);
    emit changed();
}

// The picture replaces both stored icon fields, and clearing the source ends the crop in the same
// signal.
void EditorModel::cropped(const QImage& image) {
    croppedImage_ = image;
    draft_.setIconFile(std::nullopt);
    draft_.setPresetIcon(std::nullopt);
    cropSource_.reset();
    emit changed();
}

void EditorModel::chooseIcon(std::optional<EventIcon> icon) {
    // A crop left in place would outrank the chosen preset. It goes before edit(), whose signal
    // must already show the new choice.
    croppedImage_.reset();
    edit([icon](EventDraft& draft) {
        draft.setIconFile(std::nullopt);
        draft.setPresetIcon(icon);
    });
}

void EditorModel::cancelCrop() { setCropSource(std::nullopt); }

void EditorModel::setError(std::optional<std::string> error) {
    error_ = std::move(error);
    emit changed();
}

std::optional<std::string> EditorModel::duplicateName() const {
    // A new day opens blank: its check needs no day's name yet.
    if (ExistingNames::isBlank(draft_.name())) return std::nullopt;
    // Read on first need and reused until a data change or a failed save clears it, as the check
    // may run often.
    if (!existingNames_) existingNames_ = services_.existingNames();
    const std::optional<UUID> ownID = event_ ? std::optional<UUID>(event_->get(EventEntity::id)) : std::nullopt;
    return existingNames_->sameAs(draft_.name(), ownID);
}

bool EditorModel::validTime() const { return ReminderTimeText::parse(timeText_).has_value(); }

std::optional<std::string> EditorModel::validationMessage() const {
    return draft_.validationMessage(Clock::now(), services_.timeZone());
}

bool EditorModel::canSave() const {
    // An unreadable time blocks saving only while the reminder is on.
    return !validationMessage() && (!draft_.reminderEnabled() || validTime()) && !saving_ && !readOnly_;
}

bool EditorModel::leapAvailable() const {
    const std::int64_t solarYear = draft_.lunarSolarYear();
    const std::int64_t month = draft_.lunarMonth();
    // Checked before the casts, which could otherwise turn a 64-bit year into a different int.
    if (solarYear < std::numeric_limits<int>::min() || solarYear > std::numeric_limits<int>::max()) return false;
    if (month < 1 || month > 12) return false;
    const TimeZone zone = services_.timeZone();
    const auto year = DateEngine::lunarYear(static_cast<int>(solarYear), zone);
    if (!year) return false;
    // A leap month exists if its first day converts to a date: in 2023 leap month 2 does, leap
    // month 3 does not.
    return DateEngine::gregorianDate(year->year, year->era, static_cast<int>(month), 1, true, zone).has_value();
}

void EditorModel::appear() {
    if (!event_ || readOnly_) return;
    try {
        services_.requireSupportedHistory(event_->get(EventEntity::id));
    } catch (const std::exception& refusal) {
        // Nothing here lifts the read-only state again, so canSave() stays false.
        readOnly_ = true;
        error_ = refusal.what();
        emit changed();
    }
}

void EditorModel::save() {
    if (!canSave() || discarded_) return;
    // Set before permission is asked, so a second call is refused while the answer is pending.
    saving_ = true;
    error_.reset();
    emit changed();
    if (!draft_.reminderEnabled()) {
        store();
        return;
    }
    QPointer<EditorModel> self = this;
    services_.requestAuthorization([self](bool granted) {
        // The answer may arrive after the editor is closed or destroyed; it is then dropped.
        if (!self || self->discarded_) return;
        if (granted) {
            self->store();
            return;
        }
        self->error_ = EditorTexts::notificationPermissionRefused;
        // Cleared so that the user can try again with the draft intact.
        self->saving_ = false;
        emit self->changed();
    });
}

void EditorModel::store() {
    storing_ = true;
    try {
        services_.save(draft_, event_, croppedImage_);
        storing_ = false;
    } catch (const std::exception& failure) {
        // Both paths must clear storing_; left set, later data changes would no longer drop the
        // name list.
        storing_ = false;
        // The draft stays open, so whatever the failed save changed is checked against.
        existingNames_.reset();
        error_ = EditorTexts::saveFailure(failure.what());
        saving_ = false;
        emit changed();
        return;
    }
    saving_ = false;
    emit changed();
    // Comes last because dismiss_ may end the editor; nothing here follows it.
    close();
}

// Only marks the editor, without dismissing it: save() refuses and a pending answer is ignored,
// while close() can still run dismiss_.
void EditorModel::discard() { discarded_ = true; }

void EditorModel::close() {
    discarded_ = true;
    if (closed_) return;
    // Set before the callback, so a dismiss_ that leads back into close() returns at once.
    closed_ = true;
    if (dismiss_) dismiss_();
}

}  // namespace kelvo
