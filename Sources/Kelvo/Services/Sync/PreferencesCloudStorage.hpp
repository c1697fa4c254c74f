#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KelvoPlatform/DefaultsValue.hpp"

class QObject;

namespace kelvo {

// The key-value store preference sync exchanges through, so that the service can run against
// another store than the folder cloud's.
class PreferencesCloudStorage {
public:
    // The changed keys and the store's reason (0 server change, 1 initial sync, 2 quota violation,
    // 3 account change); a notice may come without a reason.
    using ExternalChange = std::function<void(const std::vector<std::string>& keys, std::optional<int> reason)>;

    virtual ~PreferencesCloudStorage() = default;

    virtual DefaultsValue::Map dictionaryRepresentation() const = 0;
    virtual std::optional<DefaultsValue> object(std::string_view key) const = 0;
    virtual void set(const std::string& key, DefaultsValue value) = 0;
    // Asks the store to exchange with the other computers soon.
    virtual void synchronize() = 0;
    // Calls `handler` for every change that came from elsewhere, until `context` is destroyed.
    virtual void observeExternalChanges(QObject* context, ExternalChange handler) = 0;
};

}  // namespace kelvo
