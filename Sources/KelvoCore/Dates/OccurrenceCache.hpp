#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "KelvoCore/Support/Date.hpp"

namespace kelvo {

// Remembered occurrences by key, including the finding that there is none. Safe from any thread;
// the lock is held for one lookup or one insertion only. It is bounded by emptying it completely
// once it holds more than `capacity` entries, never by evicting single entries.
//
// A key is a string of at most `maximumKeySize` bytes, kept in place so that remembering an
// answer allocates no text; a longer key is never remembered.
class OccurrenceCache {
public:
    static constexpr std::size_t capacity = 4000;
    static constexpr std::size_t maximumKeySize = 160;

    // The one cache of the process, shared by every caller of the date engine.
    static OccurrenceCache& shared();

    // The outer optional tells whether the key is known; the inner one is the stored result.
    std::optional<std::optional<Date>> lookup(std::string_view key) const;
    void insert(std::string_view key, std::optional<Date> result);
    std::size_t count() const;

private:
    struct Key {
        std::array<char, maximumKeySize> bytes{};
        std::size_t size = 0;

        std::string_view view() const { return {bytes.data(), size}; }
        bool operator==(const Key& other) const { return view() == other.view(); }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const { return std::hash<std::string_view>()(key.view()); }
    };
    static std::optional<Key> keyOf(std::string_view text);

    mutable std::mutex mutex_;
    std::unordered_map<Key, std::optional<Date>, KeyHash> entries_;
};

}  // namespace kelvo
