#pragma once

#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "KelvoPlatform/ModelStore/AttributeKey.hpp"
#include "KelvoPlatform/ModelStore/EntityDescription.hpp"

namespace kelvo {

class ModelContext;

// One row of an entity. Objects are shared: a context hands out at most one object per stored row.
// An object that belongs to no context (transient) is a plain bag of values.
class ModelObject : public std::enable_shared_from_this<ModelObject> {
public:
    // A transient object holding the entity's declared defaults.
    static std::shared_ptr<ModelObject> make(const EntityDescription& entity);

    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;

    const EntityDescription& entity() const { return *entity_; }
    // The row's key in its table; absent while the object is not in a store.
    std::optional<std::int64_t> persistentID() const { return persistentID_; }
    ModelContext* context() const { return context_; }
    // Deleted from its context, and the deletion not yet saved.
    bool isDeleted() const { return state_ == State::deleted; }

    // External bytes not read yet are read from the store at each call and not kept: rows live as
    // long as their readers hold them, and a list holding every row would keep every image.
    template <typename Value>
    Value get(AttributeKey<Value> key) const {
        const std::size_t index = checkedIndex(key.index, key.name);
        if (!loaded_[index]) return AttributeCoding<Value>::decode(readExternalValue(index));
        return AttributeCoding<Value>::decode(values_[index]);
    }

    // The length of optional bytes without reading them; absent when there are none.
    std::optional<std::int64_t> byteCount(AttributeKey<std::optional<Blob>> key) const;

    template <typename Value>
    void set(AttributeKey<Value> key, const Value& value) {
        setStoredValue(checkedIndex(key.index, key.name), AttributeCoding<Value>::encode(value));
    }

    // What `read` makes of the row's values, shared by every reader that asks for the same kind while
    // the values stay as they are: readers holding many rows then hold one reading of each. A row keeps
    // one reading, of the last kind asked for.
    template <typename Reading, typename Read>
    std::shared_ptr<const Reading> reading(Read read) const {
        if (reading_ && readingKind_ == typeid(Reading)) return std::static_pointer_cast<const Reading>(reading_);
        auto made = std::make_shared<const Reading>(read(*this));
        reading_ = made;
        readingKind_ = typeid(Reading);
        return made;
    }

    // Untyped access for code that copies rows as they stand (migration checks, the cloud mirror).
    // External bytes are read from the store at the first access and kept.
    const StoreValue& storedValue(std::size_t index) const;
    // Refuses a value of the wrong storage class, and none for a required attribute; UUID text in
    // either case is kept upper-case.
    void setStoredValue(std::size_t index, StoreValue value);

private:
    friend class ModelContext;
    enum class State { transient, inserted, stored, deleted };

    ModelObject(const EntityDescription& entity, std::vector<StoreValue> values, std::vector<bool> loaded);
    StoreValue readExternalValue(std::size_t index) const;
    // Every change of a value goes through here.
    void replaceValue(std::size_t index, StoreValue value) {
        values_[index] = std::move(value);
        reading_.reset();
    }
    std::size_t checkedIndex(std::size_t index, std::string_view name) const {
        assert(index < entity_->attributes().size() && entity_->attributes()[index].name == name);
        (void)name;
        return index;
    }

    const EntityDescription* entity_;
    mutable std::vector<StoreValue> values_;
    // False for an external attribute whose bytes have not been read yet.
    mutable std::vector<bool> loaded_;
    std::optional<std::int64_t> persistentID_;
    ModelContext* context_ = nullptr;
    State state_ = State::transient;
    mutable std::shared_ptr<const void> reading_;
    mutable std::type_index readingKind_ = typeid(void);
    // The value each changed attribute had at the last save, for rollback and change detection.
    std::map<std::size_t, StoreValue> savedValues_;
};

}  // namespace kelvo
