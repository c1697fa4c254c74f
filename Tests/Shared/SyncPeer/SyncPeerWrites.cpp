// The peer's commands for the writes a user starts, run by the store owner on the peer's own store,
// and the checks a test makes of that store afterwards.

#include <random>

#include <QImage>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Store/DataController.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"
#include "KelvoPlatform/ModelStore/Sqlite/SqliteStatement.hpp"
#include "SyncPeer.hpp"

namespace kelvo {
namespace {

// Lets the store owner work with no account behind it: there is no preparation error, cloud sync
// counts as disabled, and requireWritableSession returns without throwing, so it refuses no write.
class OpenGuard : public AccountGuardAccess {
public:
    std::optional<std::string> preparationError() const override { return std::nullopt; }
    CloudSyncMode preparedMode() const override { return CloudSyncMode::disabled(); }
    std::filesystem::path storeURL() const override { return {}; }
    std::filesystem::path localDirectory() const override { return {}; }
    void requireWritableSession() const override {}
};

// Holds at most one pinned day, in memory only, so the pin ends with the Writer that owns it.
class MemoryPin : public PinStoreAccess {
public:
    bool needsLegacyAdoption() const override { return false; }
    void adoptLegacy(const std::vector<UUID>&, const std::optional<UUID>&) override {}
    // A new pin replaces the one before, and nullopt clears it; the flag makes no difference here.
    void pin(const std::optional<UUID>& eventID, bool) override { pinned_ = eventID; }
    // With nothing pinned the comparison is false for every id, because an empty optional equals
    // no value.
    bool isPinned(const UUID& eventID) const override { return pinned_ == eventID; }
    void releaseIfPinned(const UUID& eventID) override {
        if (isPinned(eventID)) pinned_.reset();
    }

private:
    std::optional<UUID> pinned_;
};

// Stands in for the window: no day is selected, and messages given to showError are dropped. A
// failure reaches the test only if it is thrown.
class QuietShell : public StoreShellAccess {
public:
    void dataChanged() override {}
    std::optional<UUID> selectedID() const override { return std::nullopt; }
    void setSelectedID(std::optional<UUID>) override {}
    void showError(const std::string&) override {}
};

// Merges nothing and reports a default summary.
class NoBackups : public BackupMergeAccess {
public:
    ImportSummary merge(const BackupFile&, ModelContext&, bool, const std::filesystem::path&) override { return {}; }
};

// Passes the icon work on to a real IconStore, so the pictures of saved days become files in the
// peer's own folder.
class FolderIcons : public IconStoreAccess {
public:
    // The closure keeps its own copy of the path, so it depends neither on this object's address
    // nor on the order of its members.
    explicit FolderIcons(std::filesystem::path folder) : folder_(folder), files_([folder] { return folder; }) {}
    std::filesystem::path directory() const override { return folder_; }
    void materializeMissing(ModelContext& context) override { files_.materializeMissing(context); }
    std::string savePNG(const QImage& image) override { return files_.savePNG(image); }
    void remove(const std::optional<std::string>& name) override { files_.remove(name); }
    void deleteUnreferenced(const std::vector<std::string>& names, ModelContext& context) override {
        files_.deleteUnreferenced(names, context);
    }

private:
    std::filesystem::path folder_;
    IconStore files_;
};

// Noise compresses badly, so a PNG of it is about as large as its pixels: side² × 4 bytes.
QImage noiseImage(int side, unsigned seed) {
    QImage image(side, side, QImage::Format_ARGB32);
    // The standard fixes this generator's sequence, so the same side and seed give the same pixels
    // in every run.
    std::mt19937 random(seed);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        // The mask sets the alpha byte to 255, so each pixel is opaque and the noise lies in the
        // three colour bytes.
        for (int x = 0; x < side; ++x) line[x] = random() | 0xFF000000u;
    }
    return image;
}

// Finds the row for the command's "id". A malformed or unknown id throws before the caller has
// written anything.
std::shared_ptr<ModelObject> rowOf(ModelContext& context, const json::Value& command) {
    const auto id = UUID::parse(command.at("id").get<std::string>());
    if (!id) throw std::runtime_error("not a day id");
    const auto rows = context.fetch(EventEntity::withID(*id));
    if (rows.empty()) throw std::runtime_error("no such day");
    return rows.front();
}

}  // namespace

// The store owner's writes take the context they work on, so the peer's own store is written
// through an owner opened on the preview's in-memory store, which it never touches.
struct SyncPeer::Writer {
    // The fixed date is the one saveDay starts a new draft from, so neither depends on the clock.
    explicit Writer(const std::filesystem::path& iconDirectory)
        : icons(iconDirectory),
          store(DataController::Environment{guard, pins, icons, UserDefaults::standard(), BundleInfo::main(),
                                            AppPaths::current(), true, Date(800'000'000)},
                DataController::WriteNeighbours{shell, backups}) {}

    OpenGuard guard;
    MemoryPin pins;
    FolderIcons icons;
    QuietShell shell;
    NoBackups backups;
    // Declared last because members are built in this order: the neighbours above exist when the
    // store is given them, and they outlive it.
    DataController store;
};

SyncPeer::Writer& SyncPeer::writer() {
    // Built at the first command that needs it and then kept, so a pin lasts from one command to
    // the next. The icon folder is read at that moment only.
    if (!writer_) writer_ = std::make_shared<Writer>(iconDirectory_);
    return *writer_;
}

// {"id"?: day, "name", "side"?: pixels of a new noise image, "seed"?, "lunar"?: {"month", "day"} of a
// day repeating every lunar year, "reminder"?: {"hour", "minute", "advance"}, "note"?}: saves through
// the editor's way.
json::Value SyncPeer::saveDay(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const TimeZone zone = TimeZone::utc();
    std::shared_ptr<ModelObject> row;
    std::optional<EventDraft> draft;
    if (command.contains("id")) {
        row = rowOf(context, command);
        // An edit starts from the stored day with its image bytes. The name is required and
        // replaced each time; the note, lunar date and reminder are set only if the command has
        // them.
        draft.emplace(EventRowMapping::event(*row, ImageBytes::included), zone, TimeZone::system(), false);
    } else {
        // A new day starts from a fixed date in UTC, so the result does not depend on when or
        // where the test runs.
        draft.emplace(Date(800'000'000), zone);
    }
    draft->setName(command.at("name").get<std::string>());
    if (command.contains("note")) draft->setNote(command.at("note").get<std::string>());
    if (command.contains("lunar")) {
        const json::Value& lunar = command.at("lunar");
        draft->setCalendarKind(CalendarKind::lunar);
        // The command chooses only the lunar month and day; the year is fixed and the month is not
        // a leap month.
        draft->setLunarSolarYear(2026);
        draft->setLunarMonth(lunar.at("month").get<std::int64_t>());
        draft->setLunarDay(lunar.at("day").get<std::int64_t>());
        draft->setIsLeapMonth(false);
        draft->setRecurrence(Recurrence::lunarYearly);
    }
    if (command.contains("reminder")) {
        const json::Value& reminder = command.at("reminder");
        draft->setReminderEnabled(true);
        draft->setReminderHour(reminder.at("hour").get<std::int64_t>());
        draft->setReminderMinute(reminder.at("minute").get<std::int64_t>());
        draft->setReminderAdvanceDays(reminder.at("advance").get<std::int64_t>());
    }
    std::optional<QImage> image;
    // A missing, zero or negative side leaves the image empty. The seed defaults to 1, so a second
    // save of the same side needs another seed to bring a different picture.
    if (const int side = command.value("side", 0); side > 0) image = noiseImage(side, command.value("seed", 1u));
    // The new row is found by comparing the rows before and after the save: with A and B before
    // and A, B and C after, it is C. The comparison is of pointers, so it relies on the context
    // giving the same object for the same row; holding this list keeps those objects alive
    // meanwhile.
    const auto before = context.fetch(EventEntity::all());
    writer().store.save(*draft, row, context, image);
    if (!row) {
        for (const auto& candidate : context.fetch(EventEntity::all())) {
            if (std::find(before.begin(), before.end(), candidate) == before.end()) row = candidate;
        }
    }
    return {{"id", row->get(EventEntity::id).uuidString()}};
}

json::Value SyncPeer::trashDay(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    // The row is looked up before the store owner is called, so "ok" means that the id was found
    // and the removal did not throw.
    writer().store.remove(rowOf(context, command), context, nullptr);
    return {{"ok", true}};
}

json::Value SyncPeer::restoreDay(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    // The day is in the trash at this point, so rowOf has to find trashed rows as well as active
    // ones.
    writer().store.restore(rowOf(context, command), context, false);
    return {{"ok", true}};
}

json::Value SyncPeer::trashedDays() {
    json::Value ids = json::Value::array();
    for (const auto& row : writer().store.trashedEvents(container_->mainContext())) ids.push_back(row->get(EventEntity::id).uuidString());
    return {{"ids", ids}};
}

json::Value SyncPeer::emptyTrash() {
    return {{"count", writer().store.emptyTrash(container_->mainContext())}};
}

// Per day in conflict, its candidates' revision ids.
json::Value SyncPeer::conflicts() {
    json::Value result = json::Value::object();
    // Days without a conflict are left out, so an empty object means that none is pending.
    for (const ConflictGroup& group : DataController::pendingConflicts(container_->mainContext())) {
        json::Value candidates = json::Value::array();
        for (const ConflictCandidate& candidate : group.candidates) candidates.push_back(candidate.revisionID.uuidString());
        result[group.eventID.uuidString()] = candidates;
    }
    return result;
}

json::Value SyncPeer::resolve(const json::Value& command) {
    const auto eventID = UUID::parse(command.at("id").get<std::string>());
    const auto adopt = UUID::parse(command.at("adopt").get<std::string>());
    // Both ids are parsed before anything is written. "adopt" is one of the revision ids that
    // conflicts() lists for the day.
    if (!eventID || !adopt) throw std::runtime_error("not an id");
    writer().store.resolveConflict(*eventID, *adopt, std::nullopt, container_->mainContext());
    return {{"ok", true}};
}

// The ids of the active days, and whether every day row shows its history's one current version.
json::Value SyncPeer::checkDays() {
    ModelContext& context = container_->mainContext();
    json::Value active = json::Value::array();
    for (const auto& row : writer().store.activeEvents(context)) active.push_back(row->get(EventEntity::id).uuidString());
    const TimeZone systemTimeZone = TimeZone::system();
    json::Value mismatched = json::Value::array();
    // Goes through all rows, not just the active ones reported above.
    for (const auto& row : context.fetch(EventEntity::all())) {
        const UUID eventID = row->get(EventEntity::id);
        const auto tips = RevisionGraph::effectiveTips(writer().store.revisionStore().readableHistory(eventID, context));
        // Puts the row into the form the revisions carry, image bytes included, so that like is
        // compared with like.
        const EventSyncPayload content(EventRowMapping::event(*row, ImageBytes::included), false, systemTimeZone);
        // The order of the tests matters: the count comes first because front() needs an element,
        // and the payload is checked before it is dereferenced. No tip, or two tips from a
        // conflict, counts as a mismatch.
        if (tips.size() != 1 || !tips.front().payload() || !tips.front().payload()->sameContent(content)) {
            mismatched.push_back(eventID.uuidString());
        }
    }
    std::string integrity;
    container_->mainContext().performBookkeeping([&integrity](SqliteConnection& connection) {
        auto statement = connection.statement("PRAGMA integrity_check");
        // SQLite answers a sound database with the single row "ok" and otherwise describes the
        // problems. Only the first row is read, and the text stays empty if there is none.
        if (statement->step()) integrity = statement->columnText(0);
        // The statement may have more rows to give, so it is reset to end its read of the
        // database.
        statement->reset();
    });
    return {{"active", active}, {"mismatched", mismatched}, {"integrity", integrity}};
}

}  // namespace kelvo
