// The peer's commands around the reconciliation after sync: day rows and revisions written as other
// computers would leave them, and the run itself with what two computers must agree on.

#include <iostream>
#include <map>
#include <set>

#include "Kelvo/Services/Store/DataController.hpp"
#include "Kelvo/Services/Store/RevisionStore.hpp"
#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/RevisionGraph.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionRowMapping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRowMapping.hpp"
#include "SyncPeer.hpp"

namespace kelvo {
namespace {

UUID dayID(const json::Value& command) {
    if (!command.contains("id")) return UUID::random();
    const auto id = UUID::parse(command.at("id").get<std::string>());
    if (!id) throw std::runtime_error("not a day id");
    return *id;
}

// Fixed dates unless given, so two computers can write the very same content.
Event dayOf(const json::Value& command) {
    Event day(Date(command.value("createdAt", 700'000'000.0)));
    day.setId(dayID(command));
    day.setName(command.value("name", std::string("日子")));
    day.setTargetDate(Date(command.value("targetDate", 800'000'000.0)));
    return day;
}

void insertRevisionRow(ModelContext& context, const EventRevision& revision) {
    auto row = ModelObject::make(EventRevisionEntity::description());
    EventRevisionRowMapping::write(revision, *row);
    context.insert(row);
}

}  // namespace

json::Value SyncPeer::insertRow(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const Event day = dayOf(command);
    auto row = ModelObject::make(EventEntity::description());
    EventRowMapping::write(day, *row, ImageBytes::included);
    context.insert(row);
    context.save();
    return {{"id", day.id().uuidString()}};
}

json::Value SyncPeer::insertRevision(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const Event day = dayOf(command);
    const EventRevision revision(UUID::random(), day.id(), std::nullopt, "peer", Clock::now(),
                                 EventSyncPayload(day, false, TimeZone::system()), {});
    insertRevisionRow(context, revision);
    context.save();
    return {{"id", day.id().uuidString()}, {"revision", revision.revisionID().uuidString()}};
}

// Deleting for good leaves a tombstone after the one current version; the rows are the
// reconciliation's to remove.
json::Value SyncPeer::purgeDay(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const UUID id = dayID(command);
    for (const auto& history : RevisionStore::histories(context)) {
        if (history.eventID != id) continue;
        const auto tips = RevisionGraph::effectiveTips(history.revisions);
        if (tips.size() != 1 || !tips.front().payload()) return {{"error", "no one current version"}};
        EventSyncPayload tombstone = *tips.front().payload();
        tombstone.purged = true;
        tombstone.deletedAt = Clock::now();
        const EventRevision revision(UUID::random(), id, tips.front().revisionID(), "peer", Clock::now(), tombstone, {});
        insertRevisionRow(context, revision);
        context.save();
        return {{"revision", revision.revisionID().uuidString()}};
    }
    return {{"error", "no such history"}};
}

// Answers per day the distinct revisions (id and device) and the rows' content, each sorted, the
// number of revision rows, and the days with pending conflicts.
json::Value SyncPeer::reconcile(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const Date now = command.contains("now") ? Date(command.at("now").get<double>()) : Clock::now();
    // As the app's own caller does: a failed run leaves nothing unsaved behind, which would hold back
    // every later exchange of this peer; the error is told where a test's log shows it.
    const bool startedClean = !context.hasChanges();
    try {
        RevisionStore(iconDirectory_).reconcileSyncedState(context, now);
    } catch (const std::exception& error) {
        if (startedClean) context.rollback();
        std::cerr << "kelvo-sync-peer: the reconciliation failed: " << error.what() << '\n';
        throw;
    }

    std::map<std::string, std::set<std::string>> revisions;
    std::size_t revisionRows = 0;
    for (const auto& history : RevisionStore::histories(context)) {
        for (const EventRevision& revision : history.revisions) {
            const json::Value entry = {{"id", revision.revisionID().uuidString()}, {"device", revision.deviceID()}};
            revisions[history.eventID.uuidString()].insert(json::writeCompact(entry));
            ++revisionRows;
        }
    }
    std::map<std::string, std::multiset<std::string>> rows;
    const TimeZone timeZone = TimeZone::system();
    for (const auto& row : context.fetch(EventEntity::all())) {
        const EventSyncPayload content(EventRowMapping::event(*row, ImageBytes::omitted), false, timeZone);
        rows[row->get(EventEntity::id).uuidString()].insert(json::writeCompact(content.toJson()));
    }

    const auto listed = [](const auto& byDay) {
        json::Value result = json::Value::object();
        for (const auto& [day, items] : byDay) {
            json::Value list = json::Value::array();
            for (const std::string& item : items) list.push_back(json::parse(item));
            result[day] = list;
        }
        return result;
    };
    return {{"revisions", listed(revisions)},
            {"revisionRows", revisionRows},
            {"rows", listed(rows)},
            {"conflicts", DataController::pendingConflicts(context).size()}};
}

}  // namespace kelvo
