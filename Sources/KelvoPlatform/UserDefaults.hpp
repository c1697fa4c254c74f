#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "KelvoPlatform/DefaultsValue.hpp"

namespace kelvo {

// The application's settings and bookkeeping values: a persistent domain kept in a JSON file
// (or only in memory), and a registration domain of defaults that answers reads while a key has
// no stored value and is never written anywhere.
//
// Every write stores the whole persistent domain at once (atomically, mode 0600) and then emits
// `didChange` on the thread the object lives on. A settings file kept as a symbolic link (as
// dotfile managers keep them) stays one: the file it leads to takes the write. A file that cannot
// be read as the store's own, one over `maxFileBytes` included, is renamed aside
// ("defaults.json.damaged-<seconds since 1970>") and the store starts empty; a domain that would
// write a file over the limit stays in memory and leaves the last file as it was.
// Texts (keys and values) are UTF-8; a write that carries any other bytes is refused.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    // Settings and bookkeeping take kilobytes; far more means the file is not ours.
    static constexpr std::size_t maxFileBytes = 8 * 1024 * 1024;

    // Persistent in `file` (its folder is made, mode 0700, at the first write), or only in memory
    // when no file is given.
    explicit UserDefaults(std::optional<std::filesystem::path> file = std::nullopt, QObject* parent = nullptr);

    // The process's own store, in AppPaths::current().defaultsFile(), made on first use and kept
    // for the whole run. First use belongs on the main thread.
    static UserDefaults& standard();

    const std::optional<std::filesystem::path>& file() const { return file_; }

    // The stored value, else the registered one, else absent.
    std::optional<DefaultsValue> object(std::string_view key) const;

    // Readings with the platform's conversions:
    // - string: a text as it is, a number as its text (a Boolean as "1" or "0"); else absent.
    // - boolean: a Boolean; a number other than 0; a text "true" or "yes" in any case, or one
    //   that reads as a non-zero integer; false otherwise and when absent.
    // - integer: an integer; a double cut toward zero (when it fits); a Boolean as 1 or 0; a text
    //   that reads as an integer; 0 otherwise.
    // - number: a double or integer; a Boolean as 1 or 0; a text that reads as a number; 0 otherwise.
    // - stringArray: an array made only of texts; else absent.
    std::optional<std::string> string(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    double number(std::string_view key) const;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;

    // A value read as `string` reads it: a text as it is, a number as its text; else absent.
    static std::optional<std::string> text(const DefaultsValue& value);

    void set(std::string_view key, DefaultsValue value);
    void removeObject(std::string_view key);

    // Adds to the registration domain (a key registered again takes the new value).
    void registerDefaults(const DefaultsValue::Map& defaults);

signals:
    void didChange();

private:
    void load();
    void setAside();
    void persist() const;
    void announceChange();

    std::optional<std::filesystem::path> file_;
    mutable std::mutex mutex_;
    DefaultsValue::Map persistent_;
    DefaultsValue::Map registered_;
};

}  // namespace kelvo
