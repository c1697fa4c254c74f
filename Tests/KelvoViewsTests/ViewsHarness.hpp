/*
 * Gives view tests a full set of ViewServices in which pins, write guard, conflicts and store are
 * fakes, while router, clock, defaults and undo stack are real. Tests set public fields on the
 * fakes to choose answers or refusals, let the view or model run, then read what was recorded. The
 * store keeps real rows in an in-memory container, so fetches and saves behave as they would on a
 * store. Moving a day to the trash through remove() also reaches the shared router and pins, and
 * the undo stack can reverse it.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QUndoCommand>
#include <QUndoStack>

#include "Kelvo/Views/MainWindow/ViewServices.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/EventValidationError.hpp"
#include "KelvoCore/Support/CivilDate.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ActivationPolicy.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/SystemEvents/SystemEvents.hpp"

namespace kelvo::testing {

// Handling one queued event may queue another, so a single pass could stop halfway through a
// chain. Four passes cover a few such steps without waiting on a timer.
inline void settle() {
    for (int turn = 0; turn < 4; ++turn) QApplication::processEvents();
}

// A wall time in Shanghai (UTC+8 all year).
inline Date shanghaiDate(int year, int month, int day, int hour = 0) {
    // The hour is shifted back by 8 to reach UTC: 09:00 on 5 March becomes 01:00 UTC the same day,
    // and 00:00 becomes 16:00 UTC on 4 March.
    return Date::fromSecondsSince1970(static_cast<double>(daysFromCivil(year, month, day) * 86400 + (hour - 8) * 3600));
}

// A solar day at `target`; a target outside the supported range gives a day without next date.
inline Event day(std::string name, Date target, Recurrence recurrence = Recurrence::none, std::string note = "",
                 DisplayStyle style = DisplayStyle::text) {
    // Each call draws a new id, so two calls with equal arguments make two different days. Rows of
    // one day have to be copied from a single event.
    return Event({
        .id = UUID::random(),
        .name = std::move(name),
        .calendarKind = CalendarKind::solar,
        .targetDate = target,
        .lunarMonth = std::nullopt,
        .lunarDay = std::nullopt,
        .isLeapMonth = std::nullopt,
        .recurrence = recurrence,
        .startDate = std::nullopt,
        .reminderEnabled = false,
        .reminderHour = 9,
        .reminderMinute = 0,
        .reminderAdvanceDays = 0,
        .note = std::move(note),
        .iconFile = std::nullopt,
        .presetIcon = std::nullopt,
        .dateTimeZoneID = std::string("Asia/Shanghai"),
        .displayUnit = DisplayUnit::day,
        .displayStyle = style,
        .createdAt = shanghaiDate(2020, 1, 1),
        .deletedAt = std::nullopt,
    });
}

class FakeViewPins : public ViewPins {
public:
    // Assigning this field changes the pin silently; set() also emits the signal that views listen
    // to.
    std::optional<UUID> pinned;

    std::optional<UUID> pinnedID() const override { return pinned; }
    // Toggling the pinned day clears the pin, and toggling another day moves the pin to it, so at
    // most one day is pinned.
    void toggle(const UUID& id) override { set(pinned == id ? std::nullopt : std::optional<UUID>(id)); }
    void set(std::optional<UUID> id) {
        pinned = id;
        emit pinnedIDChanged();
    }
};

class FakeViewWriteGuard : public ViewWriteGuard {
public:
    std::optional<std::string> refusal;
    std::optional<QString> message;
    int retries = 0;

    // Passes silently unless a refusal is set, in which case the caller gets it as an exception.
    void requireWritableSession() const override {
        if (refusal) throw EventValidationError(*refusal);
    }
    std::optional<QString> identityCheckMessage() const override { return message; }
    // Calls back before returning, so a caller sees the verification finish within its own call.
    void retryAccountVerificationIfNeeded(std::function<void()> done) override {
        ++retries;
        if (done) done();
    }
    // Stores the text before signalling, so a listener that asks for the message gets the new one.
    void setMessage(std::optional<QString> text) {
        message = std::move(text);
        emit identityCheckMessageChanged();
    }
};

class FakeViewConflicts : public ViewConflicts {
public:
    int groups = 0;
    int duplicates = 0;
    int unsupported = 0;

    // What the repair views list; the counts above stay the banners' own.
    std::vector<ConflictGroup> conflictList;
    std::vector<std::vector<Event>> duplicateList;
    std::vector<std::vector<Event>> dismissed;
    int refreshes = 0;

    int groupCount() const override { return groups; }
    int duplicateGroupCount() const override { return duplicates; }
    int unsupportedCount() const override { return unsupported; }
    const std::vector<ConflictGroup>& conflictGroups() const override { return conflictList; }
    const std::vector<std::vector<Event>>& duplicateGroups() const override { return duplicateList; }
    // Records the group but leaves duplicateList as it is. A test that expects the group to
    // disappear has to change the list itself.
    void dismissDuplicates(const std::vector<Event>& group) override { dismissed.push_back(group); }
    void refresh() override { ++refreshes; }
    // Changing the counts or lists sends no signal, so call this afterwards to let the views know.
    void announce() { emit changed(); }
};

// An in-memory store whose trash does what the store owner's does for the views: the day goes to
// the trash with an undo step "删除日子", loses its pin and, when selected, the selection.
class FakeViewStore : public ViewStore {
public:
    FakeViewStore(AppRouter& router, FakeViewPins& pins) : router_(router), pins_(pins) {}

    std::optional<std::string> error;
    std::optional<std::string> trashRefusal;

    ModelContext& mainContext() override { return container_.mainContext(); }
    std::optional<std::string> startupError() const override { return error; }

    // The refusal is thrown before anything is pushed, so the undo stack stays as it was.
    // QUndoStack::push() runs redo() at once, which does the actual trashing, and the stack then
    // owns the command.
    void remove(const std::shared_ptr<ModelObject>& row, ModelContext& context, QUndoStack& undo) override {
        if (trashRefusal) throw EventValidationError(*trashRefusal);
        undo.push(new Trash(*this, row, context));
    }

    // The repair views' writes: each refusal, when set, is thrown as the store's sentence; each
    // write is recorded in `writes` ("trash <name>", "restore <name>", "empty", "resolve <revision>",
    // "insert <name>").
    std::optional<std::string> restoreRefusal;
    std::optional<std::string> emptyRefusal;
    std::optional<std::string> resolveRefusal;
    std::vector<std::string> writes;
    std::vector<std::set<UUID>> expectedSets;
    std::map<std::string, std::string> images;
    std::string device = "this-computer";

    // The festival library's write: the day stored and saved, recorded as "insert <name>"; nothing
    // kept when refused or when the save fails.
    std::optional<std::string> insertRefusal;
    void insert(const Event& event, ModelContext& context) override {
        if (insertRefusal) throw EventValidationError(*insertRefusal);
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *row, ImageBytes::included);
        // A row that was inserted but failed to save would stay in the context and show up in
        // later fetches, so it is rolled back before the error is passed on.
        try {
            context.insert(row);
            context.save();
        } catch (...) {
            context.rollback();
            throw;
        }
        writes.push_back("insert " + event.name());
    }
    // Unlike remove(), this adds no undo step and leaves pin and selection alone.
    void trash(const std::shared_ptr<ModelObject>& row, ModelContext& context) override {
        if (trashRefusal) throw EventValidationError(*trashRefusal);
        row->set(EventEntity::deletedAt, std::optional<Date>(Clock::now()));
        context.save();
        writes.push_back("trash " + row->get(EventEntity::name));
    }
    // Works on the given row alone. Another trashed row with the same id stays in the trash, and
    // the pin is not touched.
    void restore(const std::shared_ptr<ModelObject>& row, ModelContext& context) override {
        if (restoreRefusal) throw EventValidationError(*restoreRefusal);
        row->set(EventEntity::deletedAt, std::optional<Date>());
        context.save();
        writes.push_back("restore " + row->get(EventEntity::name));
    }
    // Like the store owner's: a day with a row outside the trash keeps its trashed rows.
    void emptyTrash(ModelContext& context) override {
        if (emptyRefusal) throw EventValidationError(*emptyRefusal);
        // The active ids are gathered first because the decision is made per day, not per row. If
        // P is active and P′ has the same id, P′ is kept while a trashed Q is deleted.
        std::set<UUID> active;
        for (const auto& row : context.fetch(EventEntity::notDeleted())) active.insert(row->get(EventEntity::id));
        for (const auto& row : context.fetch(EventEntity::trashed())) {
            if (!active.contains(row->get(EventEntity::id))) context.deleteObject(row);
        }
        context.save();
        writes.push_back("empty");
    }
    void resolveConflict(const UUID&, const UUID& adoptRevisionID, const std::set<UUID>& expectedRevisionIDs,
                         ModelContext&) override {
        // Recorded before the refusal check, so a test can see which revisions were expected even
        // when the call is refused; `writes` gets an entry only on success.
        expectedSets.push_back(expectedRevisionIDs);
        if (resolveRefusal) throw EventValidationError(*resolveRefusal);
        writes.push_back("resolve " + adoptRevisionID.uuidString());
    }
    std::optional<std::string> attachmentData(const EventSyncPayload& payload, ModelContext&) override {
        if (!payload.iconImageHash) return std::nullopt;
        // A hash without a stored image gives the same empty answer as a payload without a hash.
        const auto found = images.find(*payload.iconImageHash);
        return found == images.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::string deviceID() const override { return device; }

    // Setup for tests: it ignores the refusals and leaves `writes` empty, so the log holds just
    // what the tested code did. A second event with the same id becomes a second row.
    std::shared_ptr<ModelObject> add(const Event& event) {
        auto row = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *row, ImageBytes::included);
        mainContext().insert(row);
        mainContext().save();
        return row;
    }

private:
    // Holds the row by shared pointer, so the row object lives as long as its undo step. Store and
    // context are plain references and must outlive the stack's use of the command.
    class Trash : public QUndoCommand {
    public:
        Trash(FakeViewStore& store, std::shared_ptr<ModelObject> row, ModelContext& context)
            : QUndoCommand(QStringLiteral("删除日子")), store_(store), row_(std::move(row)), context_(context) {}

        void redo() override {
            const UUID id = row_->get(EventEntity::id);
            // Read on each redo, not once at construction, because the pin may have moved between
            // an undo and the next redo.
            wasPinned_ = store_.pins_.isPinned(id);
            row_->set(EventEntity::deletedAt, std::optional<Date>(Date(800'000'000)));
            // Saved before pin and selection change, so whoever reacts to those signals already
            // finds the day in the trash.
            context_.save();
            if (wasPinned_) store_.pins_.set(std::nullopt);
            if (store_.router_.selectedID() == id) store_.router_.setSelectedID(std::nullopt);
        }
        void undo() override {
            row_->set(EventEntity::deletedAt, std::optional<Date>());
            context_.save();
            // The pin returns only if this command took it away, and it replaces whatever was
            // pinned since. The selection is not brought back.
            if (wasPinned_) store_.pins_.set(row_->get(EventEntity::id));
        }

    private:
        FakeViewStore& store_;
        std::shared_ptr<ModelObject> row_;
        ModelContext& context_;
        bool wasPinned_ = false;
    };

    AppRouter& router_;
    FakeViewPins& pins_;
    // Each store has its own container in memory, so tests share no rows.
    ModelContainer container_{KelvoSchemaV8(), std::nullopt, ModelConfiguration::inMemory()};
};

// The views' services, faked, on a real router and clock, the list in Shanghai time.
struct ViewsHarness {
    // The clock starts in UTC and the body then sets the Shanghai zone in the defaults, so the two
    // differ until the clock picks the setting up.
    explicit ViewsHarness(Date now = shanghaiDate(2026, 3, 5, 9)) : fixedClock(now), clock(now, TimeZone::utc(), defaults, events) {
        defaults.set("timeZoneIdentifier", DefaultsValue(std::string("Asia/Shanghai")));
    }

    // Members are built in the order declared, and this order matters: the time is fixed first,
    // then come defaults and events, which the router and clock need, then the pins that the store
    // refers to.
    Clock::ScopedOverride fixedClock;
    UserDefaults defaults;
    SystemEvents events;
    ActivationPolicy policy{ActivationPolicy::Kind::accessory};
    MainWindowController windows;
    AppRouter router{defaults, policy, windows};
    AppClock clock;
    QUndoStack undo;
    FakeViewPins pins;
    FakeViewWriteGuard guard;
    FakeViewConflicts conflicts;
    FakeViewStore store{router, pins};
    int newDays = 0;
    // Has to stay after the members it hands out, since its initializer passes them on while the
    // harness is still being built.
    ViewServices services = servicesOn(store, pins);

    // The harness's services on another store and pin (a real store owner's, say).
    ViewServices servicesOn(ViewStore& dayStore, ViewPins& dayPins) {
        return ViewServices{.store = dayStore,
                            .pins = dayPins,
                            .guard = guard,
                            .conflicts = conflicts,
                            .router = router,
                            .clock = clock,
                            .defaults = defaults,
                            .undo = undo,
                            .newDay =
                                [this] {
                                    // Counts the request and still forwards it to the real router,
                                    // so a test can check either. The lambda captures this
                                    // harness, so the services must not be used after it is gone.
                                    ++newDays;
                                    router.create(std::nullopt);
                                },
                            .closeTrayPanel = {},
                            .contents = {}};
    }
};

}  // namespace kelvo::testing
