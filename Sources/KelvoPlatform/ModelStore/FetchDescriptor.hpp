#pragma once

#include <cstddef>

#include "KelvoPlatform/ModelStore/AttributeKey.hpp"
#include "KelvoPlatform/ModelStore/EntityDescription.hpp"

namespace kelvo {

// The closed set of row filters: every row, an attribute equal to a value (bound, never spliced
// into SQL), an optional attribute with or without a value.
class Predicate {
public:
    enum class Kind { all, equals, isNull, isNotNull };

    static Predicate all() { return Predicate(Kind::all, 0, {}); }

    template <typename Value>
    static Predicate equals(AttributeKey<Value> key, const Value& value) {
        return Predicate(Kind::equals, key.index, AttributeCoding<Value>::encode(value));
    }

    template <typename Value>
    static Predicate isNull(AttributeKey<std::optional<Value>> key) {
        return Predicate(Kind::isNull, key.index, {});
    }

    template <typename Value>
    static Predicate isNotNull(AttributeKey<std::optional<Value>> key) {
        return Predicate(Kind::isNotNull, key.index, {});
    }

    Kind kind() const { return kind_; }
    std::size_t attributeIndex() const { return attributeIndex_; }
    const StoreValue& operand() const { return operand_; }

private:
    Predicate(Kind kind, std::size_t attributeIndex, StoreValue operand)
        : kind_(kind), attributeIndex_(attributeIndex), operand_(std::move(operand)) {}

    Kind kind_;
    std::size_t attributeIndex_;
    StoreValue operand_;
};

// Rows of one entity that match a predicate, always in store order (the order rows were inserted).
struct FetchDescriptor {
    const EntityDescription* entity;
    Predicate predicate = Predicate::all();
};

}  // namespace kelvo
