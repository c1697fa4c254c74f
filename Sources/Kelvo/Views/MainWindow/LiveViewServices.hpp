/*
 * Adapts the application's services to the interfaces the views are written against. Calls pass on
 * to the service, in places with an argument fixed or a count narrowed to int, and the write guard
 * keeps a copy of the message it reads so that it can notice a change. The adapters hold
 * references and own none of the services, so the services must outlive them.
 */
#pragma once

#include <optional>

#include <QString>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Sync/ConflictCenter.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "Kelvo/Views/MainWindow/ViewServices.hpp"

namespace kelvo {

// The views' interfaces on the application's own services.

class LiveViewStore : public ViewStore {
public:
    explicit LiveViewStore(DataController& controller) : controller_(controller) {}

    ModelContext& mainContext() override { return controller_.container().mainContext(); }
    std::optional<std::string> startupError() const override { return controller_.startupError(); }
    void insert(const Event& day, ModelContext& context) override { controller_.insert(day, context); }
    // Shares the controller's remove with trash(): here the caller's undo stack goes along, there
    // a null pointer does, so the choice between the two decides whether the controller gets a
    // stack to record on.
    void remove(const std::shared_ptr<ModelObject>& row, ModelContext& context, QUndoStack& undo) override {
        controller_.remove(row, context, &undo);
    }
    void trash(const std::shared_ptr<ModelObject>& row, ModelContext& context) override {
        controller_.remove(row, context, nullptr);
    }
    void restore(const std::shared_ptr<ModelObject>& row, ModelContext& context) override {
        controller_.restore(row, context, false);
    }
    void emptyTrash(ModelContext& context) override { controller_.emptyTrash(context); }
    // The expected ids are passed on unchanged; nothing here compares them with the day's present
    // revisions.
    void resolveConflict(const UUID& eventID, const UUID& adoptRevisionID, const std::set<UUID>& expectedRevisionIDs,
                         ModelContext& context) override {
        controller_.resolveConflict(eventID, adoptRevisionID, expectedRevisionIDs, context);
    }
    // Empty also when the lookup throws a standard exception, so a caller cannot tell a failed
    // lookup from an image that is not here.
    std::optional<std::string> attachmentData(const EventSyncPayload& payload, ModelContext& context) override;
    std::string deviceID() const override { return DataController::deviceID(); }

private:
    DataController& controller_;
};

// Nothing is cached: pinnedID() asks the pin store at each call, and the store's change signal is
// passed on as the views' own.
class LiveViewPins : public ViewPins {
public:
    explicit LiveViewPins(PinStore& pins);

    std::optional<UUID> pinnedID() const override { return pins_.pinnedID(); }
    void toggle(const UUID& id) override { pins_.toggle(id); }

private:
    PinStore& pins_;
};

// The guard announces no change of its message; it is read again at each tick and data change of
// the clock and after each retry.
class LiveViewWriteGuard : public ViewWriteGuard {
public:
    LiveViewWriteGuard(AccountGuard& guard, AppClock& clock);

    void requireWritableSession() const override { guard_.requireWritableSession(); }
    // The copy made at the last reread, so it can lag behind the guard until the next tick;
    // requireWritableSession() asks the guard itself.
    std::optional<QString> identityCheckMessage() const override { return shown_; }
    void retryAccountVerificationIfNeeded(std::function<void()> done) override;

private:
    void reread();

    AccountGuard& guard_;
    std::optional<QString> shown_;
};

// The conflict center, for the main window's banners and the repair views.
class LiveViewConflicts : public ViewConflicts {
public:
    explicit LiveViewConflicts(ConflictCenter& center);

    int groupCount() const override { return static_cast<int>(center_.conflictCount()); }
    int duplicateGroupCount() const override { return static_cast<int>(center_.duplicateCount()); }
    int unsupportedCount() const override { return static_cast<int>(center_.unsupportedCount()); }
    // Both lists are handed out by reference, not copied, so take a copy before calling something
    // that may change the center, such as refresh().
    const std::vector<ConflictGroup>& conflictGroups() const override { return center_.groups(); }
    const std::vector<std::vector<Event>>& duplicateGroups() const override { return center_.duplicateGroups(); }
    void dismissDuplicates(const std::vector<Event>& group) override { center_.dismissDuplicates(group); }
    void refresh() override { center_.refresh(); }

private:
    ConflictCenter& center_;
};

}  // namespace kelvo
