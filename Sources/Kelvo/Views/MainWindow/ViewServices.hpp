#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Kelvo/Services/Publishing/ShareCardStyle.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppRouter.hpp"
#include "KelvoCore/Engine/EventShareSnapshot.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/ConflictGroup.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

class QUndoStack;
class QWidget;

namespace kelvo {

class FileDialogs;
class ViewBackups;

// The store owner as the main window's views use it.
class ViewStore {
public:
    virtual ~ViewStore() = default;

    virtual ModelContext& mainContext() = 0;
    virtual std::optional<std::string> startupError() const = 0;
    // Stores a new day with its first revision after the recovery check and the write guard, saves
    // and raises the data change; throws with the sentence the user reads, keeping nothing.
    virtual void insert(const Event& day, ModelContext& context) = 0;
    // Moves the day to the trash, with its undo step on `undo`; throws with the sentence the user reads.
    virtual void remove(const std::shared_ptr<ModelObject>& row, ModelContext& context, QUndoStack& undo) = 0;
    // The same with no undo step: the trash is where the day comes back from.
    virtual void trash(const std::shared_ptr<ModelObject>& row, ModelContext& context) = 0;
    // Takes the day out of the trash, never pinned again; throws with the sentence the user reads.
    virtual void restore(const std::shared_ptr<ModelObject>& row, ModelContext& context) = 0;
    // Purges every trashed day that has no row outside the trash; throws with the sentence the user reads.
    virtual void emptyTrash(ModelContext& context) = 0;
    // Adopts one of a day's competing versions, refused when the competing set is no longer
    // `expectedRevisionIDs`; throws with the sentence the user reads.
    virtual void resolveConflict(const UUID& eventID, const UUID& adoptRevisionID,
                                 const std::set<UUID>& expectedRevisionIDs, ModelContext& context) = 0;
    // A version's image bytes when this computer holds them; none when it does not or the lookup fails.
    virtual std::optional<std::string> attachmentData(const EventSyncPayload& payload, ModelContext& context) = 0;
    // This computer's id in the days' revisions.
    virtual std::string deviceID() const = 0;
};

// The one pinned day.
class ViewPins : public QObject {
    Q_OBJECT

public:
    virtual std::optional<UUID> pinnedID() const = 0;
    bool isPinned(const UUID& id) const { return pinnedID() == id; }
    // Pins the day, or clears the pin when it is the pinned one.
    virtual void toggle(const UUID& id) = 0;

signals:
    void pinnedIDChanged();
};

// The write guard and the account check the main window shows.
class ViewWriteGuard : public QObject {
    Q_OBJECT

public:
    // Throws EventValidationError with the sentence the user reads while writes are paused.
    virtual void requireWritableSession() const = 0;
    virtual std::optional<QString> identityCheckMessage() const = 0;
    virtual void retryAccountVerificationIfNeeded(std::function<void()> done) = 0;

signals:
    void identityCheckMessageChanged();
};

// What the sync repairs hold for the main window: days with competing versions, groups of
// suspected duplicates, and days with unreadable history.
class ViewConflicts : public QObject {
    Q_OBJECT

public:
    virtual int groupCount() const = 0;
    virtual int duplicateGroupCount() const = 0;
    virtual int unsupportedCount() const = 0;
    // The days with competing versions, in the center's order.
    virtual const std::vector<ConflictGroup>& conflictGroups() const = 0;
    // Groups of two or more suspected duplicates, oldest member first, without dismissed groups.
    virtual const std::vector<std::vector<Event>>& duplicateGroups() const = 0;
    // Stops suggesting this group, all its members at once, until its membership changes.
    virtual void dismissDuplicates(const std::vector<Event>& group) = 0;
    virtual void refresh() = 0;

signals:
    void changed();
};

// The contents the main window shows but other views provide; each builds a new widget.
struct ViewContents {
    // The editor for a route, with the day it edits (none for a new day or a day that has gone).
    std::function<QWidget*(const EditorRoute& route, const EventReference& day)> editor;
    std::function<QWidget*()> settings;
    // The share dialog of a day's page, opened on a style, with or without the note.
    std::function<QWidget*(const EventShareSnapshot& snapshot, ShareCardStyle style, bool includeNote)> share;
    // The bar under the list with the number of days it shows.
    std::function<QWidget*(int count)> footer;
    // The page shown while the store failed to open, with the failure's text.
    std::function<QWidget*(const QString& error)> recovery;
};

// Everything the main window's views take; each reference outlives the views.
struct ViewServices {
    ViewStore& store;
    ViewPins& pins;
    ViewWriteGuard& guard;
    ViewConflicts& conflicts;
    AppRouter& router;
    AppClock& clock;
    UserDefaults& defaults;
    QUndoStack& undo;
    // Triggers the window's one new-day command.
    std::function<void()> newDay;
    std::function<void()> closeTrayPanel;
    ViewContents contents;
    // With both, the window makes its own footer and recovery page, which export, import and
    // recover through them; without, those come from `contents`.
    ViewBackups* backups = nullptr;
    FileDialogs* dialogs = nullptr;
};

}  // namespace kelvo
