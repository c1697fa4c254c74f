#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "KelvoPlatform/DefaultsValue.hpp"
#include "KelvoPlatform/FolderCloud/CloudError.hpp"
#include "KelvoPlatform/FolderCloud/FolderCloudConfiguration.hpp"
#include "KelvoPlatform/FolderCloud/FolderWatch.hpp"
#include "KelvoPlatform/FolderCloud/HybridClock.hpp"
#include "KelvoPlatform/Scheduler.hpp"

namespace kelvo {

class ConfinedPath;

// The key-value store of the account signed in when it is made. Each computer writes its own
// kvs/<device id>.json; the store's view takes per key the latest write of all of them (by time,
// then device id). Changes from elsewhere are announced with the platform's reasons.
class CloudKeyValueStore : public QObject {
    Q_OBJECT

public:
    enum ChangeReason { serverChange = 0, initialSyncChange = 1, quotaViolationChange = 2, accountChange = 3 };
    static constexpr std::size_t quotaBytes = 1'000'000;
    static constexpr std::size_t maxFileBytes = 2 * 1024 * 1024;

    CloudKeyValueStore(FolderCloudConfiguration configuration, Scheduler& scheduler, QObject* parent = nullptr);
    ~CloudKeyValueStore() override;

    DefaultsValue::Map dictionaryRepresentation() const;
    std::optional<DefaultsValue> object(std::string_view key) const;
    // Texts, integers, doubles, Booleans and bytes; anything else is refused (invalid_argument).
    // The write waits for the next synchronize().
    void set(const std::string& key, DefaultsValue value);
    // Writes this computer's pending writes and reads the other computers'. False when nothing
    // could be exchanged (no account, another account, a root that is refused, a failed write).
    bool synchronize();
    // What the last synchronize could not do: this computer's file not written, or a link refused
    // in place of a computer's file, which is never followed.
    const std::optional<CloudError>& lastError() const { return lastError_; }

signals:
    void didChangeExternally(const std::vector<std::string>& keys, int reason);

private:
    struct Write {
        DefaultsValue value{false};
        double time = 0;
        std::string device;
    };
    using Writes = std::map<std::string, Write, std::less<>>;

    void followNewDeviceID();
    ConfinedPath keyValueFolder() const;
    Writes readOthers(const ConfinedPath& folder);
    static void mergeInto(Writes& merged, const Writes& writes);
    static DefaultsValue::Map viewOf(const Writes& writes);
    std::string watchSignature() const;
    void post(std::vector<std::string> keys, ChangeReason reason);
    void saveCache() const;

    FolderCloudConfiguration configuration_;
    Scheduler& scheduler_;
    std::optional<std::string> account_;
    std::string deviceID_;
    Writes own_;
    Writes pending_;
    Writes merged_;
    // Per other computer, its writes as last read whole.
    std::map<std::string, Writes> lastSeen_;
    HybridClock clock_;
    DefaultsValue::Map cache_;
    bool initialSyncPosted_ = false;
    bool accountChangePosted_ = false;
    std::optional<CloudError> lastError_;
    std::string lastSignature_;
    std::unique_ptr<FolderWatch> watch_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kelvo
