/*
 * Keeps objects in memory in step with their rows in SQLite. A change goes to the database at
 * once, inside a transaction opened by the first write, and is noted in the lists of inserted,
 * changed and deleted objects. Saving commits and rolling back discards; both end by emptying
 * those lists, so pending entries and an open transaction belong together, and entries without a
 * transaction mean that SQLite dropped it. Fetches go through a map of weak references by row key,
 * so a live object is handed out again instead of being doubled.
 */
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

#include <algorithm>
#include <stdexcept>

#include "KelvoPlatform/ModelStore/Sqlite/SqliteConnection.hpp"

namespace kelvo {

namespace {

// An external attribute has a table of its own, with the columns pk and bytes, and is left out of
// the entity's row.
bool isExternal(const EntityDescription& entity, std::size_t index) { return entity.attributes()[index].isExternal; }

// The key comes first and the row's attributes follow in entity order; fetchRows counts columns by
// that. With name, photo (external) and age, the list is pk, name, age.
std::string selectColumns(const EntityDescription& entity) {
    std::string columns = "pk";
    for (const AttributeDescription& attribute : entity.attributes()) {
        if (!attribute.isExternal) columns += ", " + quotedIdentifier(attribute.name);
    }
    return columns;
}

// The WHERE clause of a predicate; its one operand, if any, is parameter 1.
std::string whereClause(const EntityDescription& entity, const Predicate& predicate) {
    // An empty clause matches all rows, and the paged fetch tests for it to choose between WHERE
    // and AND.
    if (predicate.kind() == Predicate::Kind::all) return {};
    const std::size_t index = predicate.attributeIndex();
    if (index >= entity.attributes().size() || isExternal(entity, index)) {
        throw std::logic_error("fetches filter on attributes kept in the entity's own table");
    }
    const std::string column = quotedIdentifier(entity.attributes()[index].name);
    switch (predicate.kind()) {
    // In SQL a comparison with NULL is never true, so rows without a value are found through
    // isNull, not through equals with an empty operand.
    case Predicate::Kind::equals: return " WHERE " + column + " = ?1";
    case Predicate::Kind::isNull: return " WHERE " + column + " IS NULL";
    case Predicate::Kind::isNotNull: return " WHERE " + column + " IS NOT NULL";
    case Predicate::Kind::all: break;
    }
    return {};
}

// Belongs to no schema: the first setLocalList that changes something creates it, so localList has
// to look for it before reading.
constexpr std::string_view localListTable = "kelvo_local_list";

// A savepoint around a write of several statements, so that a failure leaves none of them behind.
class WriteSavepoint {
public:
    // Needs an open transaction. SQLite treats a savepoint set outside one as the start of a
    // transaction, and its RELEASE would then commit.
    explicit WriteSavepoint(SqliteConnection& connection) : connection_(connection) {
        connection_.execute("SAVEPOINT kelvo_write");
    }
    ~WriteSavepoint() {
        if (released_) return;
        try {
            // ROLLBACK TO undoes the writes but leaves the savepoint in place, so it has to be
            // released as well.
            connection_.execute("ROLLBACK TO kelvo_write; RELEASE kelvo_write");
        } catch (...) {
            // The enclosing transaction has ended; the context's own rollback restores the objects.
        }
    }
    void release() {
        // The flag is set after the statement: if RELEASE throws, the destructor still takes the
        // writes back.
        connection_.execute("RELEASE kelvo_write");
        released_ = true;
    }
    // The enclosing transaction was committed with the savepoint in it.
    void endedByCommit() { released_ = true; }

private:
    SqliteConnection& connection_;
    bool released_ = false;
};

}  // namespace

ModelContext::ModelContext(SqliteConnection& connection, const VersionedSchema& schema)
    : connection_(connection), schema_(schema) {}

// Objects may outlive the context, since the map holds them weakly. They are detached here so that
// none keeps a pointer to a context that is gone.
ModelContext::~ModelContext() {
    try {
        connection_.rollback();
    } catch (...) {
        // Unsaved changes are discarded either way.
    }
    // Comes before the loop because it puts deleted objects back into the map, where the loop then
    // finds them.
    restoreObjectsToLastSave();
    for (auto& [entity, objects] : registered_) {
        for (auto& [key, weak] : objects) {
            if (auto object = weak.lock()) makeTransient(*object);
        }
    }
}

void ModelContext::insert(const std::shared_ptr<ModelObject>& object) {
    ownerThread_.check();
    if (object->context_ == this) {
        if (object->state_ == ModelObject::State::deleted) {
            throw std::logic_error("a deleted object cannot be inserted again before the context is saved");
        }
        return;
    }
    if (object->context_) throw std::logic_error("the object belongs to another context");
    const EntityDescription& entity = object->entity();
    requireEntity(entity);
    // An attribute that is not loaded has its bytes in a store this object can no longer reach;
    // going on would write a placeholder as if it were the value.
    if (std::find(object->loaded_.begin(), object->loaded_.end(), false) != object->loaded_.end()) {
        throw std::logic_error("the object lost its bytes with the context it came from");
    }

    std::string columns;
    std::string parameters;
    // Maps parameter positions to attribute indexes. With name (0), photo (1, external) and age
    // (2) it holds 0 and 2, so ?2 is bound to the value at index 2.
    std::vector<std::size_t> rowAttributes;
    for (std::size_t index = 0; index < entity.attributes().size(); ++index) {
        if (isExternal(entity, index)) continue;
        if (!rowAttributes.empty()) {
            columns += ", ";
            parameters += ", ";
        }
        rowAttributes.push_back(index);
        columns += quotedIdentifier(entity.attributes()[index].name);
        parameters += "?" + std::to_string(rowAttributes.size());
    }

    // The transaction comes first, so that the savepoint nests in it and its release does not
    // commit.
    beginTransactionIfNeeded();
    WriteSavepoint savepoint(connection_);
    auto statement = connection_.statement("INSERT INTO " + quotedIdentifier(entity.name()) + " (" + columns +
                                            ") VALUES (" + parameters + ")");
    for (std::size_t position = 0; position < rowAttributes.size(); ++position) {
        statement->bind(static_cast<int>(position + 1), object->values_[rowAttributes[position]]);
    }
    statement->run();
    // Read before the external values are written: those are inserts too and would change SQLite's
    // last row id. writeColumn also needs the key to be set.
    object->persistentID_ = connection_.lastInsertRowID();
    for (std::size_t index = 0; index < entity.attributes().size(); ++index) {
        if (isExternal(entity, index)) writeColumn(*object, index, object->values_[index]);
    }
    savepoint.release();

    // The object joins the context after all its statements have succeeded, so a failed insert
    // leaves no entry in the map or the list.
    object->context_ = this;
    object->state_ = ModelObject::State::inserted;
    registered_[&entity][*object->persistentID_] = object;
    inserted_.push_back(object);
}

void ModelContext::deleteObject(const std::shared_ptr<ModelObject>& object) {
    ownerThread_.check();
    if (!object->context_) return;
    if (object->context_ != this) throw std::logic_error("the object belongs to another context");
    if (object->state_ == ModelObject::State::deleted) return;
    const EntityDescription& entity = object->entity();
    // A deleted object keeps its values, bytes included, for the save hook and a rollback.
    loadExternalValues(*object);

    beginTransactionIfNeeded();
    WriteSavepoint savepoint(connection_);
    connection_.statement("DELETE FROM " + quotedIdentifier(entity.name()) + " WHERE pk = ?1")
        ->bind(1, *object->persistentID_)
        .run();
    for (std::size_t index = 0; index < entity.attributes().size(); ++index) {
        if (!isExternal(entity, index)) continue;
        connection_.statement("DELETE FROM " + quotedIdentifier(entity.externalTableName(index)) + " WHERE pk = ?1")
            ->bind(1, *object->persistentID_)
            .run();
    }
    savepoint.release();

    // With the row gone, the key must not lead to this object any more. A rollback enters it
    // again.
    registered_[&entity].erase(*object->persistentID_);
    // An insert and a delete within one save cancel out: the object leaves the inserted list
    // without entering the deleted one, so the hook and the observers do not see it.
    if (object->state_ == ModelObject::State::inserted) {
        inserted_.erase(std::find(inserted_.begin(), inserted_.end(), object));
        makeTransient(*object);
    } else {
        object->state_ = ModelObject::State::deleted;
        // The list holds the object strongly, so a rollback can bring it back even if its caller
        // has let go of it.
        deleted_.push_back(object);
    }
}

std::vector<std::shared_ptr<ModelObject>> ModelContext::fetch(const FetchDescriptor& descriptor) {
    ownerThread_.check();
    const EntityDescription& entity = *descriptor.entity;
    requireEntity(entity);
    // Of the predicate kinds, equals alone puts ?1 into the clause, so the operand is passed on
    // for that kind only.
    const bool hasOperand = descriptor.predicate.kind() == Predicate::Kind::equals;
    return fetchRows(entity, whereClause(entity, descriptor.predicate), hasOperand ? &descriptor.predicate.operand() : nullptr);
}

std::shared_ptr<ModelObject> ModelContext::fetch(const EntityDescription& entity, std::int64_t rowKey) {
    ownerThread_.check();
    requireEntity(entity);
    const StoreValue key(rowKey);
    auto rows = fetchRows(entity, " WHERE pk = ?1", &key);
    return rows.empty() ? nullptr : rows.front();
}

std::vector<std::shared_ptr<ModelObject>> ModelContext::fetch(const FetchDescriptor& descriptor, std::int64_t afterKey,
                                                              std::size_t limit) {
    ownerThread_.check();
    const EntityDescription& entity = *descriptor.entity;
    requireEntity(entity);
    const bool hasOperand = descriptor.predicate.kind() == Predicate::Kind::equals;
    std::string condition = whereClause(entity, descriptor.predicate);
    // The key is ?2 even when the clause has no ?1, so that fetchRows can bind it at a fixed
    // position. For keys 3, 7, 8 and 12 and a limit of 2, starting after 0 gives 3 and 7, and
    // starting after 7 gives 8 and 12.
    condition += condition.empty() ? " WHERE pk > ?2" : " AND pk > ?2";
    const StoreValue after(afterKey);
    return fetchRows(entity, condition, hasOperand ? &descriptor.predicate.operand() : nullptr, &after, limit);
}

std::vector<std::shared_ptr<ModelObject>> ModelContext::fetchRows(const EntityDescription& entity,
                                                                  const std::string& condition,
                                                                  const StoreValue* operand, const StoreValue* afterKey,
                                                                  std::size_t limit) {
    // A limit of 0 leaves the clause out, because LIMIT 0 would return no rows.
    auto statement = connection_.statement("SELECT " + selectColumns(entity) + " FROM " + quotedIdentifier(entity.name()) +
                                            condition + " ORDER BY pk" + (limit ? " LIMIT " + std::to_string(limit) : ""));
    if (operand) statement->bind(1, *operand);
    if (afterKey) statement->bind(2, *afterKey);

    IdentityMap& objects = registered_[&entity];
    const std::size_t attributeCount = entity.attributes().size();
    std::vector<std::shared_ptr<ModelObject>> result;
    while (statement->step()) {
        const std::int64_t key = statement->columnInteger(0);
        // Creates an empty slot for a key not seen before. A slot whose object has died looks the
        // same, and both are filled below.
        auto& slot = objects[key];
        // A live object is returned as it is and the row's columns are not copied into it, so
        // callers share one object and its unsaved state.
        if (auto existing = slot.lock()) {
            result.push_back(std::move(existing));
            continue;
        }
        std::vector<StoreValue> values(attributeCount);
        std::vector<bool> loaded(attributeCount, true);
        // Column 0 is the key. The counter moves on for row attributes only: with name, photo
        // (external) and age, age is attribute 2 and also column 2, while photo is marked as not
        // loaded.
        int column = 1;
        for (std::size_t index = 0; index < attributeCount; ++index) {
            if (isExternal(entity, index)) {
                loaded[index] = false;
            } else {
                values[index] = statement->column(column++);
            }
        }
        std::shared_ptr<ModelObject> object(new ModelObject(entity, std::move(values), std::move(loaded)));
        object->persistentID_ = key;
        object->context_ = this;
        object->state_ = ModelObject::State::stored;
        // The slot is a weak reference: a fetched object lives as long as its callers hold it, or
        // until the next save or rollback once it is in the changed list.
        slot = object;
        result.push_back(std::move(object));
    }
    return result;
}

// Covers the entity's own table; the tables of external attributes are not read.
void ModelContext::readEveryRow(const EntityDescription& entity) {
    ownerThread_.check();
    requireEntity(entity);
    // Stepping reads each selected column, overflow pages included.
    connection_.statement("SELECT " + selectColumns(entity) + " FROM " + quotedIdentifier(entity.name()))->run();
}

// Runs on the connection that holds the open transaction, so unsaved inserts and deletions are
// counted as they stand.
std::int64_t ModelContext::fetchCount(const FetchDescriptor& descriptor) {
    ownerThread_.check();
    const EntityDescription& entity = *descriptor.entity;
    requireEntity(entity);
    auto statement = connection_.statement("SELECT count(*) FROM " + quotedIdentifier(entity.name()) +
                                            whereClause(entity, descriptor.predicate));
    if (descriptor.predicate.kind() == Predicate::Kind::equals) statement->bind(1, descriptor.predicate.operand());
    statement->step();
    return statement->columnInteger(0);
}

// A key can go stale when its row is deleted during the walk; fetch(entity, rowKey) then returns
// null.
std::vector<std::int64_t> ModelContext::fetchRowKeys(const FetchDescriptor& descriptor) {
    ownerThread_.check();
    const EntityDescription& entity = *descriptor.entity;
    requireEntity(entity);
    auto statement = connection_.statement("SELECT pk FROM " + quotedIdentifier(entity.name()) +
                                            whereClause(entity, descriptor.predicate) + " ORDER BY pk");
    if (descriptor.predicate.kind() == Predicate::Kind::equals) statement->bind(1, descriptor.predicate.operand());
    std::vector<std::int64_t> keys;
    while (statement->step()) keys.push_back(statement->columnInteger(0));
    return keys;
}

bool ModelContext::hasChanges() const {
    ownerThread_.check();
    if (!inserted_.empty() || !deleted_.empty() || localListsDifferFromSave()) return true;
    // Being in the changed list is not enough. A value taken from 5 to 6 and back to 5 leaves its
    // object listed, with 5 both saved and current, and that is no change.
    return std::any_of(changed_.begin(), changed_.end(), [this](const auto& object) {
        return object->state_ == ModelObject::State::stored && differsFromSave(*object);
    });
}

SaveChanges ModelContext::unsavedChanges() const {
    ownerThread_.check();
    SaveChanges changes;
    changes.inserted = inserted_;
    for (const auto& object : changed_) {
        // An object that was changed and then deleted stays in the changed list; the state test
        // reports it as deleted only.
        if (object->state_ == ModelObject::State::stored && differsFromSave(*object)) changes.updated.push_back(object);
    }
    changes.deleted = deleted_;
    return changes;
}

std::int64_t ModelContext::otherConnectionsVersion() {
    ownerThread_.check();
    auto statement = connection_.statement("PRAGMA data_version");
    statement->step();
    return statement->columnInteger(0);
}

void ModelContext::save() {
    ownerThread_.check();
    // No transaction normally means that nothing was written. If changes are still noted, SQLite
    // has dropped them, and the call below throws.
    if (!connection_.isInTransaction()) {
        throwIfTransactionWasLost();
        return;
    }
    // Holds its own references to the objects, so the observers can be given them after the
    // tracking lists have been emptied.
    const SaveChanges changes = unsavedChanges();
    const bool localListsChanged = localListsDifferFromSave();
    if (changes.isEmpty() && !localListsChanged) {
        // Every value written since the last save has been written back: commit nothing, so the
        // file stays exactly as it was.
        connection_.rollback();
        // Nothing is inserted or deleted here and the changed values equal the saved ones, so this
        // ends up clearing the tracking along with the transaction.
        restoreObjectsToLastSave();
        return;
    }

    // When the hook or the commit fails, the hook's writes are taken back, so that a later save
    // does not commit them twice or half.
    WriteSavepoint hookWrites(connection_);
    // The hook is skipped when local lists alone have changed. If it throws, the savepoint undoes
    // its writes, while the transaction and the objects' changes stay pending.
    if (saveHook_ && !changes.isEmpty()) saveHook_(changes, connection_);
    try {
        connection_.commit();
    } catch (...) {
        // If the transaction survived the failed commit, the changes stay pending and save can be
        // called again. If SQLite ended it, the rows are back at the last save and the objects
        // must follow.
        if (!connection_.isInTransaction()) restoreObjectsToLastSave();
        throw;
    }
    hookWrites.endedByCommit();

    // New states are set before bytes are released, so that inserted objects count as stored in
    // the loop below and deleted ones, now transient, keep their bytes.
    for (const auto& object : inserted_) object->state_ = ModelObject::State::stored;
    for (const auto& object : deleted_) makeTransient(*object);
    for (const auto* objects : {&inserted_, &changed_}) {
        for (const auto& object : *objects) {
            if (object->state_ == ModelObject::State::stored) releaseExternalValues(*object);
        }
    }
    forgetTracking();
    if (changes.isEmpty()) return;
    // Iterates over a copy, so an observer may add or remove observers while it runs. One removed
    // in this round is still called in it.
    const auto observers = observers_;
    for (const auto& [token, observer] : observers) observer(changes);
}

std::set<std::string> ModelContext::localList(const std::string& name) const {
    ownerThread_.check();
    auto exists = connection_.statement("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    exists->bind(1, std::string(localListTable));
    // No table means that no list was ever stored here, which reads the same as an empty list.
    if (!exists->step()) return {};
    auto statement = connection_.statement("SELECT entry FROM " + quotedIdentifier(localListTable) + " WHERE list = ?1");
    statement->bind(1, name);
    std::set<std::string> entries;
    while (statement->step()) entries.insert(statement->columnText(0));
    return entries;
}

void ModelContext::setLocalList(const std::string& name, const std::set<std::string>& entries) {
    ownerThread_.check();
    std::set<std::string> current = localList(name);
    // Writing what is already there opens no transaction, so hasChanges and the file are not
    // affected.
    if (current == entries) return;
    const std::string table = quotedIdentifier(localListTable);
    beginTransactionIfNeeded();
    WriteSavepoint savepoint(connection_);
    // Created inside the transaction, so a rollback removes a new table together with its entries.
    connection_.execute("CREATE TABLE IF NOT EXISTS " + table +
                        " (list TEXT NOT NULL, entry TEXT NOT NULL, PRIMARY KEY (list, entry))");
    // The list is replaced as a whole, so entries missing from the new set disappear.
    connection_.statement("DELETE FROM " + table + " WHERE list = ?1")->bind(1, name).run();
    for (const std::string& entry : entries) {
        connection_.statement("INSERT INTO " + table + " (list, entry) VALUES (?1, ?2)")->bind(1, name).bind(2, entry).run();
    }
    savepoint.release();
    // Keeps the first entry for a name: going from {a} to {b} to {c} leaves {a} on record, the
    // state at the last save, and going back to {a} then counts as no change.
    savedLocalLists_.try_emplace(name, std::move(current));
}

void ModelContext::rollback() {
    ownerThread_.check();
    connection_.rollback();
    restoreObjectsToLastSave();
}

bool ModelContext::performBookkeeping(const std::function<void(SqliteConnection&)>& work) {
    ownerThread_.check();
    if (connection_.isInTransaction()) {
        if (hasChanges()) return false;
        // Values written back to what was saved: end the empty transaction as a save would.
        save();
    }
    // Changes whose transaction was lost must be reported now; the new transaction below would
    // otherwise make them look pending again.
    throwIfTransactionWasLost();
    connection_.begin();
    try {
        work(connection_);
        connection_.commit();
    } catch (...) {
        // SQLite may have ended the transaction itself. Rolling back without one could throw and
        // replace the error that matters.
        if (connection_.isInTransaction()) connection_.rollback();
        throw;
    }
    return true;
}

int ModelContext::addChangeObserver(ChangeObserver observer) {
    // Tokens start at 1 and count up without reuse, so an old token cannot remove a later
    // observer.
    observers_.emplace_back(nextObserverToken_, std::move(observer));
    return nextObserverToken_++;
}

void ModelContext::removeChangeObserver(int token) {
    std::erase_if(observers_, [token](const auto& entry) { return entry.first == token; });
}

StoreValue ModelContext::readExternalValue(const ModelObject& object, std::size_t index) {
    ownerThread_.check();
    const EntityDescription& entity = object.entity();
    auto statement =
        connection_.statement("SELECT bytes FROM " + quotedIdentifier(entity.externalTableName(index)) + " WHERE pk = ?1");
    statement->bind(1, *object.persistentID_);
    if (statement->step()) {
        StoreValue bytes = statement->column(0);
        // A value that is present but no blob is reported as unreadable, not passed off as
        // missing.
        if (std::holds_alternative<Blob>(bytes)) return bytes;
        throwUnreadableValue("bytes");
    }
    // A null value is stored as the absence of a row, so no row reads as null for an optional
    // attribute and as empty bytes for a required one.
    return entity.attributes()[index].isOptional ? StoreValue() : StoreValue(Blob{});
}

std::optional<std::int64_t> ModelContext::externalByteCount(const ModelObject& object, std::size_t index) {
    ownerThread_.check();
    // length() of a blob comes from the record's header: the bytes are not read.
    auto statement = connection_.statement("SELECT length(bytes) FROM " +
                                           quotedIdentifier(object.entity().externalTableName(index)) + " WHERE pk = ?1");
    statement->bind(1, *object.persistentID_);
    // No row gives nullopt, while stored empty bytes give 0, so callers can tell the two apart.
    if (!statement->step()) return std::nullopt;
    return statement->columnInteger(0);
}

std::unordered_map<std::int64_t, std::int64_t> ModelContext::storedByteCounts(const EntityDescription& entity,
                                                                              AttributeKey<std::optional<Blob>> key) {
    ownerThread_.check();
    requireEntity(entity);
    auto statement =
        connection_.statement("SELECT pk, length(bytes) FROM " + quotedIdentifier(entity.externalTableName(key.index)));
    std::unordered_map<std::int64_t, std::int64_t> counts;
    while (statement->step()) counts.emplace(statement->columnInteger(0), statement->columnInteger(1));
    return counts;
}

std::unordered_map<UUID, std::int64_t> ModelContext::rowCounts(const EntityDescription& entity, AttributeKey<UUID> key) {
    ownerThread_.check();
    requireEntity(entity);
    const std::string column = quotedIdentifier(entity.attributes().at(key.index).name);
    auto statement = connection_.statement("SELECT " + column + ", count(*) FROM " + quotedIdentifier(entity.name()) +
                                           " GROUP BY " + column);
    std::unordered_map<UUID, std::int64_t> counts;
    // Adds up because two groups can decode to one id: two spellings with 2 and 1 rows give 3.
    while (statement->step()) {
        // Texts that differ in case name the same id.
        counts[AttributeCoding<UUID>::decode(statement->column(0))] += statement->columnInteger(1);
    }
    return counts;
}

void ModelContext::writeValue(ModelObject& object, std::size_t index, StoreValue value) {
    ownerThread_.check();
    // Reading through storedValue also loads an external value that is not in memory yet, so the
    // old value kept for a rollback below is the real one.
    if (object.storedValue(index) == value) return;
    // A deleted object's row is gone: its values change in memory only, for a rollback to restore.
    const bool hasRow = object.state_ != ModelObject::State::deleted;
    if (hasRow) beginTransactionIfNeeded();
    // An inserted object has no saved values to return to: a rollback removes its row and makes it
    // transient.
    const bool isTracked = object.state_ != ModelObject::State::inserted;
    // The first change since the save alone records the old value, so going from 1 to 2 to 3 keeps
    // 1.
    if (isTracked && !object.savedValues_.contains(index)) {
        // No saved values means that the object is not in the changed list yet, so it is added
        // once however many attributes change.
        if (object.savedValues_.empty()) changed_.push_back(object.shared_from_this());
        object.savedValues_.emplace(index, object.values_[index]);
    }
    // The row is written before the object: if the write throws, the object still holds its old
    // value.
    if (hasRow) writeColumn(object, index, value);
    object.replaceValue(index, std::move(value));
}

void ModelContext::requireEntity(const EntityDescription& entity) const {
    const auto& models = schema_.models();
    // Compares addresses, not names, so an entity of the same name from another schema version is
    // refused.
    if (std::find(models.begin(), models.end(), &entity) == models.end()) {
        throw std::logic_error("the entity " + entity.name() + " is not part of this store's schema version");
    }
}

void ModelContext::beginTransactionIfNeeded() {
    if (connection_.isInTransaction()) return;
    // Checked before a new transaction begins; otherwise a later save would commit the new writes
    // and report the lost ones as saved.
    throwIfTransactionWasLost();
    connection_.begin();
}

void ModelContext::throwIfTransactionWasLost() {
    // With nothing noted as changed, a closed transaction is the normal state between saves.
    if (inserted_.empty() && changed_.empty() && deleted_.empty() && savedLocalLists_.empty()) return;
    // SQLite ends a transaction by itself after some I/O failures; the objects must follow it.
    restoreObjectsToLastSave();
    throw ModelStoreError(ModelStoreError::Kind::storage, "数据存储出错，未保存的更改已丢失。");
}

void ModelContext::writeColumn(const ModelObject& object, std::size_t index, const StoreValue& value) {
    const EntityDescription& entity = object.entity();
    const std::int64_t key = *object.persistentID_;
    if (!isExternal(entity, index)) {
        connection_
            .statement("UPDATE " + quotedIdentifier(entity.name()) + " SET " +
                       quotedIdentifier(entity.attributes()[index].name) + " = ?1 WHERE pk = ?2")
            ->bind(1, value)
            .bind(2, key)
            .run();
        return;
    }
    const std::string table = quotedIdentifier(entity.externalTableName(index));
    // Null is stored by removing the row. Other values insert it or replace its bytes, so the same
    // call serves first and later writes, each as one statement.
    if (std::holds_alternative<std::monostate>(value)) {
        connection_.statement("DELETE FROM " + table + " WHERE pk = ?1")->bind(1, key).run();
    } else {
        connection_
            .statement("INSERT INTO " + table +
                       " (pk, bytes) VALUES (?1, ?2) ON CONFLICT (pk) DO UPDATE SET bytes = excluded.bytes")
            ->bind(1, key)
            .bind(2, value)
            .run();
    }
}

void ModelContext::releaseExternalValues(ModelObject& object) {
    for (std::size_t index = 0; index < object.loaded_.size(); ++index) {
        if (!isExternal(object.entity(), index)) continue;
        object.values_[index] = StoreValue();
        object.loaded_[index] = false;
    }
}

void ModelContext::loadExternalValues(const ModelObject& object) {
    // Called for its effect: storedValue brings missing bytes into memory, and the result is
    // dropped.
    for (std::size_t index = 0; index < object.loaded_.size(); ++index) object.storedValue(index);
}

bool ModelContext::differsFromSave(const ModelObject& object) const {
    return std::any_of(object.savedValues_.begin(), object.savedValues_.end(),
                       [&object](const auto& entry) { return object.values_[entry.first] != entry.second; });
}

bool ModelContext::localListsDifferFromSave() const {
    // Reads each list written since the last save from the store again, so the answer costs
    // queries when lists were touched.
    return std::any_of(savedLocalLists_.begin(), savedLocalLists_.end(),
                       [this](const auto& entry) { return localList(entry.first) != entry.second; });
}

void ModelContext::restoreObjectsToLastSave() {
    // Inserted objects go first because a new row may have taken a deleted row's key. If both used
    // key 5, the new object gives up the slot here and the deleted one takes it below; the other
    // way round, the erase would drop the restored object.
    for (const auto& object : inserted_) {
        // Needs the key, so it runs before makeTransient clears it.
        registered_[&object->entity()].erase(*object->persistentID_);
        makeTransient(*object);
    }
    for (const auto& object : deleted_) {
        object->state_ = ModelObject::State::stored;
        registered_[&object->entity()][*object->persistentID_] = object;
    }
    for (const auto& object : changed_) {
        for (auto& [index, value] : object->savedValues_) {
            object->replaceValue(index, std::move(value));
            // The old value is in memory again, so it counts as loaded even if it is external.
            object->loaded_[index] = true;
        }
    }
    forgetTracking();
}

void ModelContext::forgetTracking() {
    // Saved values are cleared while the list still leads to their objects. Left behind, they
    // would keep writeValue from listing the object at its next change.
    for (const auto& object : changed_) object->savedValues_.clear();
    inserted_.clear();
    changed_.clear();
    deleted_.clear();
    savedLocalLists_.clear();
}

// Clears the key, so callers that need it for the map or a statement use it first. Attributes that
// were not loaded stay so, and insert refuses such an object.
void ModelContext::makeTransient(ModelObject& object) {
    object.context_ = nullptr;
    object.persistentID_.reset();
    object.state_ = ModelObject::State::transient;
}

}  // namespace kelvo
