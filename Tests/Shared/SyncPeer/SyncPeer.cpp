/*
 * Turns JSON commands into work on one store, its mirror, its account and its key-value store, and
 * hands each result to the caller's answer function. Handle picks the command by name; store
 * commands answer at once, while exchanges, account queries and waits answer from a later
 * callback. The day commands here write through the container's main context and save before they
 * answer. Signals from the account, the mirror and the key-value store gather in notices_ until a
 * "notices" command takes them. A batch feeds its commands back through handle one at a time, so
 * it can hold whatever handle knows.
 */
#include "SyncPeer.hpp"

#include <chrono>

#include <QTimer>

#include "Kelvo/Services/Sync/SyncStatusService.hpp"
#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/Clock.hpp"
#include "KelvoCore/Support/Digest.hpp"
#include "KelvoPlatform/FolderCloud/MirrorBookkeeping.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventAttachmentEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventEntity.hpp"
#include "KelvoPlatform/ModelStore/Entities/EventRevisionEntity.hpp"
#include "KelvoPlatform/ModelStore/KelvoSchemas.hpp"
#include "MirrorImports.hpp"

namespace kelvo {
namespace {

// Bytes that differ by seed, like an image would.
std::string imageBytes(std::size_t size, std::uint32_t seed) {
    // The same size and seed give the same bytes on each computer, so their digests can be
    // compared. The arithmetic wraps at 32 bits, and the top byte is taken because the low bits of
    // such a generator repeat quickly. Seed 0 starts the state at 1; the first step makes it
    // 1015568748, whose top byte is 60. Size 0 gives an empty string, which addDay takes as no
    // image.
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

const char* typeName(CloudExchangeEvent::Type type) {
    switch (type) {
    case CloudExchangeEvent::Type::setup: return "setup";
    case CloudExchangeEvent::Type::importChanges: return "import";
    case CloudExchangeEvent::Type::exportChanges: return "export";
    }
    // Reached only by a value outside the three cases; leaving out a default lets the compiler
    // warn when a type is added.
    return "?";
}

json::Value eventJson(const CloudExchangeEvent& event) {
    // An exchange that has only begun has no end date: "ended" is false and "succeeded" is left
    // out, since it isn't known yet. "waiting" and "newDeviceID" are likewise present only when
    // they apply, so a reader takes a missing key as zero or false.
    json::Value value = {{"notice", "exchange"}, {"type", typeName(event.type)}, {"ended", event.endDate.has_value()}};
    if (event.endDate) value["succeeded"] = event.succeeded;
    if (event.waitingFiles > 0) value["waiting"] = event.waitingFiles;
    if (event.tookNewDeviceID) value["newDeviceID"] = true;
    if (event.error) {
        value["code"] = event.error->code;
        json::Value partial = json::Value::array();
        // Only the codes are kept, not the items they belong to.
        for (const auto& [item, error] : event.error->partialErrors) partial.push_back(error.code);
        value["partial"] = partial;
        value["reason"] = SyncStatusService::sanitized(*event.error);
    }
    return value;
}

// A row as both computers must hold it: every attribute, bytes by their digest.
json::Value rowJson(const ModelObject& object) {
    json::Value row = json::Value::object();
    const auto& attributes = object.entity().attributes();
    for (std::size_t index = 0; index < attributes.size(); ++index) {
        // Stored values are read by the attribute's position, so the index must run over the
        // entity's own attribute list.
        const StoreValue& value = object.storedValue(index);
        json::Value& field = row[attributes[index].name];
        // A digest keeps the line short however large the image is, and still differs when the
        // bytes do. A value that holds none of the four types is written as null, so the
        // attribute's name stays in the row.
        if (const auto* blob = std::get_if<Blob>(&value)) field = "sha256:" + sha256Hex(blob->bytes);
        else if (const auto* integer = std::get_if<std::int64_t>(&value)) field = *integer;
        else if (const auto* real = std::get_if<double>(&value)) field = *real;
        else if (const auto* text = std::get_if<std::string>(&value)) field = *text;
        else field = nullptr;
    }
    return row;
}

std::shared_ptr<ModelObject> newRevision(ModelContext& context, const UUID& eventID, const std::string& label) {
    // Inserts without saving: the caller saves, so that the day's change and its revision are
    // stored together.
    auto revision = ModelObject::make(EventRevisionEntity::description());
    revision->set(EventRevisionEntity::revisionID, UUID::random());
    revision->set(EventRevisionEntity::eventID, eventID);
    revision->set(EventRevisionEntity::deviceID, std::string("peer"));
    revision->set(EventRevisionEntity::createdAt, Clock::now());
    revision->set(EventRevisionEntity::payloadData, Blob{"{\"name\":\"" + label + "\"}"});
    context.insert(revision);
    return revision;
}

std::shared_ptr<ModelObject> dayWithID(ModelContext& context, const std::string& text) {
    const auto id = UUID::parse(text);
    // A malformed id and an unknown one both give null, which callers answer as "no such day". If
    // several rows share the id, as insertRow can arrange, only the first one fetched is returned.
    if (!id) return nullptr;
    const auto rows = context.fetch(EventEntity::withID(*id));
    return rows.empty() ? nullptr : rows.front();
}

}  // namespace

SyncPeer::SyncPeer(const std::filesystem::path& storeFile, const CloudDatabase& database)
    : configuration_(FolderCloudConfiguration::fromEnvironment()), iconDirectory_(storeFile.parent_path() / "Icons") {
    ModelConfiguration storeConfiguration = ModelConfiguration::file(storeFile);
    // The database has to be set before the container is built from this configuration.
    storeConfiguration.cloudDatabase = database;
    container_ = std::make_unique<ModelContainer>(KelvoSchemaV8(), std::nullopt, storeConfiguration);
    account_ = std::make_unique<CloudAccount>(configuration_, scheduler_);
    // The handlers only queue what happened. All three sources append to one array, so a test sees
    // the notices in the order they arrived.
    connect(account_.get(), &CloudAccount::accountChanged, this, [this] { notices_.push_back({{"notice", "accountChanged"}}); });
    mirror_ = std::make_unique<StoreMirror>(*container_, configuration_, scheduler_);
    connect(mirror_.get(), &StoreMirror::eventChanged, this,
            [this](const CloudExchangeEvent& event) { notices_.push_back(eventJson(event)); });
    connect(mirror_.get(), &StoreMirror::remoteChange, this, [this] { notices_.push_back({{"notice", "remoteChange"}}); });
    keyValueStore_ = std::make_unique<CloudKeyValueStore>(configuration_, scheduler_);
    connect(keyValueStore_.get(), &CloudKeyValueStore::didChangeExternally, this,
            [this](const std::vector<std::string>& keys, int reason) {
                notices_.push_back({{"notice", "keyValueChange"}, {"keys", keys}, {"reason", reason}});
            });
}

// A batch's progress, held by shared pointer because a command may answer long after runBatch has
// returned. The number of answers is also the index of the next command.
struct SyncPeer::Batch {
    json::Value commands;
    std::function<void(json::Value)> answer;
    json::Value answers = json::Value::array();
};

// Required fields are read with at(), which throws out of this method when one is missing; inside
// a batch, runBatch turns that into the command's error answer.
void SyncPeer::handle(const json::Value& command, std::function<void(json::Value)> answer) {
    const std::string name = command.value("cmd", "");
    ModelContext& context = container_->mainContext();
    if (name == "addDay") return answer(addDay(command));
    if (name == "renameDay") return answer(renameDay(command));
    if (name == "deleteDay") return answer(deleteDay(command));
    if (name == "addDays") return answer(addDays(command));
    if (name == "dump") return answer(dump());
    if (name == "clockOffset") {
        const double seconds = command.at("seconds").get<double>();
        // The old override must end before the new one begins. Plain assignment would build the
        // new one first and destroy the old one after it.
        clock_.reset();
        clock_ = std::make_unique<Clock::ScopedOverride>([seconds] {
            // Shifts the system clock from seconds since 1970 to seconds since 2001, then adds the
            // offset: a system time of 978307300 with an offset of 5 gives 105. The clock is read
            // on each call, so time keeps running.
            return Date(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() -
                        978307200.0 + seconds);
        });
        return answer({{"ok", true}});
    }
    if (name == "writeArchive" || name == "moveLegacyStore") return answer(archiveCommand(command));
    if (name == "insertRow") return answer(insertRow(command));
    if (name == "insertRevision") return answer(insertRevision(command));
    if (name == "purgeDay") return answer(purgeDay(command));
    if (name == "reconcile") return answer(reconcile(command));
    if (name == "outbox") return answer({{"count", outboxCount()}});
    if (name == "saveDay") return answer(saveDay(command));
    if (name == "trashDay") return answer(trashDay(command));
    if (name == "restoreDay") return answer(restoreDay(command));
    if (name == "trashed") return answer(trashedDays());
    if (name == "batch") return runBatch(std::make_shared<Batch>(Batch{command.at("commands"), std::move(answer)}));
    if (name == "emptyTrash") return answer(emptyTrash());
    if (name == "conflicts") return answer(conflicts());
    if (name == "resolve") return answer(resolve(command));
    if (name == "checkDays") return answer(checkDays());
    if (name == "export" || name == "import") {
        if (name == "export") mirror_->exportNow();
        else mirror_->importNow();
        // The "ok" carries no outcome. Whether the exchange succeeded, and its error codes, come
        // through the mirror's notices.
        return testing::whenImportsEnd(*mirror_, [answer] { answer({{"ok", true}}); });
    }
    if (name == "kvsSet") {
        keyValueStore_->set(command.at("key").get<std::string>(), DefaultsValue::fromJson(command.at("value")));
        return answer({{"ok", true}});
    }
    if (name == "kvsSync") {
        // Synchronize runs before lastError is read, so the reason reflects the state after this
        // attempt.
        json::Value result = {{"ok", keyValueStore_->synchronize()}};
        if (const auto& error = keyValueStore_->lastError()) result["reason"] = SyncStatusService::sanitized(*error);
        return answer(result);
    }
    if (name == "kvsDump") {
        json::Value values = json::Value::object();
        for (const auto& [key, value] : keyValueStore_->dictionaryRepresentation()) values[key] = value.toJson();
        return answer(values);
    }
    if (name == "account") {
        // Shared, because both callbacks may run after handle has returned. The record is asked
        // for inside the first callback, even if the status failed, so the one answer holds both
        // results with their own error codes.
        auto result = std::make_shared<json::Value>(json::Value::object());
        account_->accountStatus("iCloud.com.kelvo.app", [this, result, answer](CloudAccountStatus status, std::optional<CloudError> error) {
            (*result)["status"] = static_cast<int>(status);
            if (error) (*result)["statusError"] = error->code;
            account_->userRecordID("iCloud.com.kelvo.app", [result, answer](std::optional<std::string> record, std::optional<CloudError> error) {
                (*result)["recordName"] = record ? json::Value(*record) : json::Value(nullptr);
                if (error) (*result)["recordError"] = error->code;
                answer(*result);
            });
        });
        return;
    }
    if (name == "notices") return answer(takeNotices());
    if (name == "wait") {
        // Lets watches, polls and posted notices run before answering.
        QTimer::singleShot(command.value("ms", 0), this, [answer] { answer({{"ok", true}}); });
        return;
    }
    (void)context;
    // Branches that answer later must return before this point, or their command would be answered
    // twice.
    answer({{"error", "unknown command"}});
}

json::Value SyncPeer::addDay(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const UUID id = UUID::random();
    // Without "imageBytes" the size is 0 and the day gets neither icon data nor an attachment row.
    const std::string image = imageBytes(command.value("imageBytes", 0), command.value("seed", 1u));
    auto day = ModelObject::make(EventEntity::description());
    day->set(EventEntity::id, id);
    day->set(EventEntity::name, command.value("name", std::string("日子")));
    day->set(EventEntity::targetDate, Date(800'000'000.0));
    day->set(EventEntity::createdAt, Clock::now());
    if (!image.empty()) day->set(EventEntity::iconImageData, std::optional<Blob>(Blob{image}));
    context.insert(day);
    newRevision(context, id, day->get(EventEntity::name));
    if (!image.empty()) {
        auto attachment = ModelObject::make(EventAttachmentEntity::description());
        // The hash is taken from the same bytes as the row's icon data, so the attachment can be
        // matched to the day by content. No earlier attachment with that hash is looked for.
        attachment->set(EventAttachmentEntity::contentHash, sha256Hex(image));
        attachment->set(EventAttachmentEntity::content, Blob{image});
        context.insert(attachment);
    }
    context.save();
    return {{"id", id.uuidString()}};
}

json::Value SyncPeer::renameDay(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const auto day = dayWithID(context, command.at("id").get<std::string>());
    if (!day) return {{"error", "no such day"}};
    const std::string name = command.at("name").get<std::string>();
    day->set(EventEntity::name, name);
    // The new name goes into both the row and a revision, and the save below stores them together.
    newRevision(context, day->get(EventEntity::id), name);
    context.save();
    return {{"ok", true}};
}

json::Value SyncPeer::deleteDay(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const auto day = dayWithID(context, command.at("id").get<std::string>());
    if (!day) return {{"error", "no such day"}};
    // Removes the row and writes no revision about it, unlike purgeDay, which adds a tombstone
    // revision and leaves the rows in place.
    context.deleteObject(day);
    context.save();
    return {{"ok", true}};
}

json::Value SyncPeer::addDays(const json::Value& command) {
    ModelContext& context = container_->mainContext();
    const int count = command.value("count", 1);
    // At least 1, so the remainder below never divides by zero. By default everything goes into
    // one save. With a count of 5 and a perSave of 2, saves come after the second and fourth day,
    // and the one after the loop stores the fifth.
    const int perSave = std::max(1, command.value("perSave", count));
    for (int index = 0; index < count; ++index) {
        const UUID id = UUID::random();
        auto day = ModelObject::make(EventEntity::description());
        day->set(EventEntity::id, id);
        day->set(EventEntity::name, "日子 " + std::to_string(index));
        day->set(EventEntity::createdAt, Clock::now());
        context.insert(day);
        newRevision(context, id, "r" + std::to_string(index));
        if ((index + 1) % perSave == 0) context.save();
    }
    context.save();
    return {{"ok", true}};
}

json::Value SyncPeer::dump() {
    ModelContext& context = container_->mainContext();
    json::Value result = json::Value::object();
    // Goes through the whole schema, so an entity without rows still appears, with an empty list.
    for (const EntityDescription* entity : container_->schema().models()) {
        std::vector<std::string> rows;
        for (const auto& object : context.fetch(FetchDescriptor{entity})) rows.push_back(json::writeCompact(rowJson(*object)));
        // Fetch order may differ between computers. Sorting the rows by their compact text gives
        // equal stores equal dumps; the text is then parsed back so that the answer holds objects,
        // not strings.
        std::sort(rows.begin(), rows.end());
        json::Value list = json::Value::array();
        for (const std::string& row : rows) list.push_back(json::parse(row));
        result[entity->name()] = list;
    }
    return result;
}

// {"commands": [...]}: runs the commands in order, each once the one before has answered; one that
// fails answers its error and the rest still run. Answers {"answers": [...]}.
void SyncPeer::runBatch(const std::shared_ptr<Batch>& batch) {
    const std::size_t next = batch->answers.size();
    // An empty batch ends here at once. The answers can be moved out because no command is left to
    // add to them.
    if (next == batch->commands.size()) return batch->answer({{"answers", std::move(batch->answers)}});
    const auto answerThis = [this, batch, next](json::Value value) {
        // If the third command answers and then throws, the count has already gone from 2 to 3, so
        // the catch below adds no second answer and doesn't start the next command again.
        if (batch->answers.size() != next) return;  // answered already, then failed
        batch->answers.push_back(std::move(value));
        runBatch(batch);
    };
    try {
        handle(batch->commands[next], answerThis);
    } catch (const std::exception& error) {
        answerThis({{"error", error.what()}});
    }
}

json::Value SyncPeer::takeNotices() {
    json::Value notices = std::move(notices_);
    // Notices are handed out once. The fresh array keeps the next answer an empty list, not null,
    // when nothing has happened since.
    notices_ = json::Value::array();
    return {{"notices", notices}};
}

std::int64_t SyncPeer::outboxCount() {
    // Stays -1 if the callback doesn't run, which a test can tell from an empty outbox, 0.
    std::int64_t count = -1;
    container_->mainContext().performBookkeeping(
        [&count](SqliteConnection& connection) { count = static_cast<std::int64_t>(MirrorBookkeeping::outbox(connection).size()); });
    return count;
}

}  // namespace kelvo
