#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "KelvoPlatform/ModelStore/FetchDescriptor.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"
#include "KelvoPlatform/ModelStore/OwnerThread.hpp"
#include "KelvoPlatform/ModelStore/VersionedSchema.hpp"

namespace kelvo {

class SqliteConnection;

// What one save wrote: new rows, rows whose values differ from the last save, and removed rows
// (which keep their values; their former key only while the save hook runs).
struct SaveChanges {
    std::vector<std::shared_ptr<ModelObject>> inserted;
    std::vector<std::shared_ptr<ModelObject>> updated;
    std::vector<std::shared_ptr<ModelObject>> deleted;

    bool isEmpty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

// The objects of one store. Every change is written to the store at once inside one open
// transaction, so fetches see unsaved inserts, deletions and values; save() commits it and
// rollback() discards it and puts the objects back as they were at the last save.
class ModelContext {
public:
    // Runs inside the save's transaction, before the commit; it may write tables of its own through
    // the connection. An exception fails the save and leaves the changes pending; the hook's own
    // writes are undone then, and also when the commit that follows fails.
    using SaveHook = std::function<void(const SaveChanges&, SqliteConnection&)>;
    // Runs after a save that changed something.
    using ChangeObserver = std::function<void(const SaveChanges&)>;

    ModelContext(SqliteConnection& connection, const VersionedSchema& schema);
    ~ModelContext();
    ModelContext(const ModelContext&) = delete;
    ModelContext& operator=(const ModelContext&) = delete;

    const VersionedSchema& schema() const { return schema_; }

    // Adds a transient object as a new row; an object already in this context is left as it is.
    void insert(const std::shared_ptr<ModelObject>& object);
    // Removes the object's row. An inserted object that was never saved becomes transient again.
    void deleteObject(const std::shared_ptr<ModelObject>& object);

    // Matching rows in store order, one object per row; bytes kept outside the row are not read.
    std::vector<std::shared_ptr<ModelObject>> fetch(const FetchDescriptor& descriptor);
    std::int64_t fetchCount(const FetchDescriptor& descriptor);
    // The keys of the matching rows in store order, for walking a large store one row at a time
    // with fetch(entity, rowKey) instead of holding every row at once.
    std::vector<std::int64_t> fetchRowKeys(const FetchDescriptor& descriptor);
    // The row with this key, or none.
    std::shared_ptr<ModelObject> fetch(const EntityDescription& entity, std::int64_t rowKey);
    // At most `limit` (0: any number of) matching rows with keys above `afterKey`, in store order: a
    // long read made a part at a time, each part going on from the last key of the one before.
    std::vector<std::shared_ptr<ModelObject>> fetch(const FetchDescriptor& descriptor, std::int64_t afterKey,
                                                    std::size_t limit);
    // Reads every row as fetch does, without making objects of them: damage in their pages is met
    // now, as a ModelStoreError of kind damaged.
    void readEveryRow(const EntityDescription& entity);

    // The byte count of `key`'s value, by row key, for every row of `entity` in the file that holds
    // one (values written since the last save included): one read for all rows instead of one per
    // row, the bytes themselves not read.
    std::unordered_map<std::int64_t, std::int64_t> storedByteCounts(const EntityDescription& entity,
                                                                    AttributeKey<std::optional<Blob>> key);

    // How many rows of `entity` hold each value of `key`, as fetches see them now: one read for all.
    std::unordered_map<UUID, std::int64_t> rowCounts(const EntityDescription& entity, AttributeKey<UUID> key);

    // Whether anything differs from the last save; writing a value an attribute already holds is no change.
    bool hasChanges() const;
    // The rows the next save would write, as it would hand them to the observers.
    SaveChanges unsavedChanges() const;
    // Changes whenever another connection has committed to the store file; equal values mean that
    // everything since was written through this context, where the observers saw it.
    std::int64_t otherConnectionsVersion();
    // Commits; with nothing changed the file is not written. When the store itself has ended the
    // transaction (an I/O failure), the context is rolled back as well before the error is thrown.
    void save();
    // Discards everything since the last save: inserted objects become transient, deleted ones come
    // back, changed values return.
    void rollback();

    // Runs `work` on tables of the caller's own in a transaction of its own, committed when `work`
    // returns and undone when it throws. Refused (false, nothing run) while the context has unsaved
    // changes, so that bookkeeping never commits or loses them.
    bool performBookkeeping(const std::function<void(SqliteConnection&)>& work);

    // Lists of texts the store file keeps for this computer's own bookkeeping, by list name. They
    // belong to no entity, so a save shows them to neither the hook nor the observers and nothing
    // mirrors them; otherwise they change like rows do: pending until saved, undone by rollback(),
    // and counted by hasChanges() while they differ from the last save.
    std::set<std::string> localList(const std::string& name) const;
    void setLocalList(const std::string& name, const std::set<std::string>& entries);

    void setSaveHook(SaveHook hook) { saveHook_ = std::move(hook); }
    int addChangeObserver(ChangeObserver observer);
    void removeChangeObserver(int token);

private:
    friend class ModelObject;
    using IdentityMap = std::unordered_map<std::int64_t, std::weak_ptr<ModelObject>>;

    // The operand binds ?1 and the key after which rows start ?2; a limit of 0 is none.
    std::vector<std::shared_ptr<ModelObject>> fetchRows(const EntityDescription& entity, const std::string& condition,
                                                        const StoreValue* operand, const StoreValue* afterKey = nullptr,
                                                        std::size_t limit = 0);
    StoreValue readExternalValue(const ModelObject& object, std::size_t index);
    std::optional<std::int64_t> externalByteCount(const ModelObject& object, std::size_t index);
    void writeValue(ModelObject& object, std::size_t index, StoreValue value);

    void requireEntity(const EntityDescription& entity) const;
    void beginTransactionIfNeeded();
    void throwIfTransactionWasLost();
    void writeColumn(const ModelObject& object, std::size_t index, const StoreValue& value);
    void loadExternalValues(const ModelObject& object);
    // Drops the bytes of a saved object from memory; they are read from the store again when asked for.
    static void releaseExternalValues(ModelObject& object);
    bool differsFromSave(const ModelObject& object) const;
    bool localListsDifferFromSave() const;
    void restoreObjectsToLastSave();
    void forgetTracking();
    static void makeTransient(ModelObject& object);

    SqliteConnection& connection_;
    const VersionedSchema& schema_;
    OwnerThread ownerThread_;
    std::unordered_map<const EntityDescription*, IdentityMap> registered_;
    std::vector<std::shared_ptr<ModelObject>> inserted_;
    std::vector<std::shared_ptr<ModelObject>> changed_;
    std::vector<std::shared_ptr<ModelObject>> deleted_;
    // Each local list written since the last save, as it was then.
    std::map<std::string, std::set<std::string>> savedLocalLists_;
    SaveHook saveHook_;
    std::vector<std::pair<int, ChangeObserver>> observers_;
    int nextObserverToken_ = 1;
};

}  // namespace kelvo
