#pragma once

#include <memory>
#include <string>

#include <QObject>

#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoPlatform/FolderCloud/CloudAccount.hpp"
#include "KelvoPlatform/FolderCloud/CloudKeyValueStore.hpp"
#include "KelvoPlatform/FolderCloud/StoreMirror.hpp"
#include "KelvoPlatform/ModelStore/ModelContainer.hpp"
#include "KelvoPlatform/QtScheduler.hpp"

namespace kelvo {

// One computer of a folder-cloud test: its store with the mirror, its account and its key-value
// store, driven by one JSON command per line; every answer is one JSON line.
class SyncPeer : public QObject {
    Q_OBJECT

public:
    SyncPeer(const std::filesystem::path& storeFile, const CloudDatabase& database);

    // Answers through `answer` (at once or on a later turn).
    void handle(const json::Value& command, std::function<void(json::Value)> answer);

private:
    json::Value addDay(const json::Value& command);
    json::Value renameDay(const json::Value& command);
    json::Value deleteDay(const json::Value& command);
    json::Value addDays(const json::Value& command);
    json::Value dump();
    // Day states the reconciliation after sync meets, and its run (SyncPeerHistory.cpp).
    json::Value insertRow(const json::Value& command);
    json::Value insertRevision(const json::Value& command);
    json::Value purgeDay(const json::Value& command);
    json::Value reconcile(const json::Value& command);
    json::Value takeNotices();
    // Many commands in one line, for tests that make thousands of changes.
    struct Batch;
    void runBatch(const std::shared_ptr<Batch>& batch);
    // The writes a user starts, through the store owner (SyncPeerWrites.cpp).
    struct Writer;
    Writer& writer();
    json::Value saveDay(const json::Value& command);
    json::Value trashDay(const json::Value& command);
    json::Value restoreDay(const json::Value& command);
    json::Value trashedDays();
    json::Value emptyTrash();
    json::Value conflicts();
    json::Value resolve(const json::Value& command);
    json::Value checkDays();
    // Full archives and the legacy-store move, for tests that stop the process midway (SyncPeerArchive.cpp).
    json::Value archiveCommand(const json::Value& command);
    std::int64_t outboxCount();

    QtScheduler scheduler_;
    FolderCloudConfiguration configuration_;
    std::filesystem::path iconDirectory_;
    std::unique_ptr<ModelContainer> container_;
    std::unique_ptr<CloudAccount> account_;
    std::unique_ptr<StoreMirror> mirror_;
    std::unique_ptr<CloudKeyValueStore> keyValueStore_;
    json::Value notices_ = json::Value::array();
    std::shared_ptr<Writer> writer_;
    // This computer's wall clock, when a test sets it off the real one.
    std::unique_ptr<Clock::ScopedOverride> clock_;
};

}  // namespace kelvo
