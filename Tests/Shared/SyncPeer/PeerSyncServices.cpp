// The peer's sync status and conflict center, for tests of two computers settling a conflict.

#include "PeerSyncServices.hpp"

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"

namespace kelvo {

// Parts holds references, so copying it into parts_ copies no service: the store, the guard and
// the rest must outlive this object. The lambdas below capture this for the same reason.
PeerSyncServices::PeerSyncServices(Parts parts)
    : parts_(parts),
      account_(parts.configuration, parts.scheduler),
      notifications_(parts.mirror),
      conflicts_(parts.store) {
    center_ = std::make_unique<ConflictCenter>(ConflictCenter::Neighbours{
        .scheduler = parts_.scheduler,
        .store = conflicts_,
        .icons = parts_.icons,
        .defaults = parts_.defaults,
        .application = nullptr,
        .scopedKey = [this](std::string_view key) { return parts_.guard.scopedKey(key); },
        .timeZone = [] { return TimeZone::system(); },
    });
    // The status is built after the center because its dataChanged callback calls
    // center_->refresh().
    status_ = std::make_unique<SyncStatusService>(SyncStatusService::Neighbours{
        .scheduler = parts_.scheduler,
        .account = account_,
        .notifications = notifications_,
        .defaults = parts_.defaults,
        .verifiedAccount = [this] { return parts_.guard.verifiedAccount(); },
        .accountDidChange = [this] { parts_.guard.accountDidChange(); },
        .mainContext = [this]() -> ModelContext& { return parts_.store.container().mainContext(); },
        .reconcileSyncedState = [this](ModelContext& context, Date now) { parts_.store.reconcileSyncedState(context, now); },
        .dataChanged =
            [this] {
                // The count tells a test how often the signal came, even when the refresh leaves
                // the groups as they were.
                ++dataChanges_;
                center_->refresh();
            },
        .now = [] { return Clock::now(); },
    });
    // Nothing starts until both objects exist, so a data-changed signal raised while the status
    // starts already finds a center to refresh.
    status_->start(parts_.store.syncMode());
    center_->start(parts_.store.syncMode());
}

PeerSyncServices::~PeerSyncServices() {
    // The status goes first: while it lives, its callback can still reach the center.
    status_.reset();
    center_.reset();
}

std::optional<json::Value> PeerSyncServices::handle(const json::Value& command) {
    const std::string name = command.value("cmd", "");
    if (name == "syncServices") return shown();
    if (name == "editDay") return editDay(command);
    return std::nullopt;
}

json::Value PeerSyncServices::shown() const {
    json::Value groups = json::Value::array();
    for (const ConflictGroup& group : center_->groups()) {
        groups.push_back({{"id", group.eventID.uuidString()}, {"candidates", group.candidates.size()}});
    }
    return {
        {"status", status_->state().label()},
        {"line", status_->displayText()},
        {"groups", groups},
        {"duplicates", center_->duplicateCount()},
        {"unsupported", center_->unsupportedCount()},
        {"dataChanges", dataChanges_},
    };
}

// With an "id" this edits the first row that has it, otherwise it inserts a new day. Both paths
// then share the naming, the revision and the save, and answer with the row's id. The guard is
// asked before any row is read or changed.
json::Value PeerSyncServices::editDay(const json::Value& command) {
    parts_.guard.requireWritableSession();
    ModelContext& context = parts_.store.container().mainContext();
    std::shared_ptr<ModelObject> day;
    if (command.contains("id")) {
        const auto rows = context.fetch(EventEntity::withID(*UUID::parse(command.at("id").get<std::string>())));
        if (rows.empty()) return {{"error", "no such day"}};
        day = rows.front();
    } else {
        // The event supplies the remaining fields of a new row; its name is set below, as for an
        // existing day.
        Event event(Clock::now());
        event.setTargetDate(Date(800'000'000.0));
        day = ModelObject::make(EventEntity::description());
        EventRowMapping::write(event, *day, ImageBytes::included);
        context.insert(day);
    }
    day->set(EventEntity::name, command.at("name").get<std::string>());
    try {
        // The name is already set when the store gets the row for its revision. Row and revision
        // share one save, and a failure in either step rolls the context back before the error
        // goes on, so no half-made edit waits for a later save.
        parts_.store.insertRevision(*day, false, context);
        context.save();
    } catch (...) {
        context.rollback();
        throw;
    }
    return {{"id", day->get(EventEntity::id).uuidString()}};
}

}  // namespace kelvo
