#pragma once

#include <optional>

#include <QString>

#include "Kelvo/Services/AccountGuard.hpp"
#include "Kelvo/Services/DataController.hpp"
#include "Kelvo/Services/PinStore.hpp"
#include "Kelvo/Views/ViewServices.hpp"

namespace kelvo {

// The views' interfaces on the application's own services.

class LiveViewStore : public ViewStore {
public:
    explicit LiveViewStore(DataController& controller) : controller_(controller) {}

    ModelContext& mainContext() override { return controller_.container().mainContext(); }
    std::optional<std::string> startupError() const override { return controller_.startupError(); }
    void remove(const std::shared_ptr<ModelObject>& row, ModelContext& context, QUndoStack& undo) override {
        controller_.remove(row, context, &undo);
    }

private:
    DataController& controller_;
};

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
    std::optional<QString> identityCheckMessage() const override { return shown_; }
    void retryAccountVerificationIfNeeded(std::function<void()> done) override;

private:
    void reread();

    AccountGuard& guard_;
    std::optional<QString> shown_;
};

// Until the sync repairs are plugged in: nothing to repair.
class NoViewConflicts : public ViewConflicts {
public:
    int groupCount() const override { return 0; }
    int duplicateGroupCount() const override { return 0; }
    int unsupportedCount() const override { return 0; }
};

}  // namespace kelvo
