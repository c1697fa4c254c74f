#pragma once

#include <optional>
#include <string>

#include "KelvoPlatform/BundleInfo.hpp"
#include "KelvoPlatform/UserDefaults.hpp"

namespace kelvo {

// Whether the day store is mirrored to the private database of a cloud container.
class CloudSyncMode {
public:
    static CloudSyncMode disabled() { return CloudSyncMode(std::nullopt); }
    static CloudSyncMode privateDatabase(std::string containerID) { return CloudSyncMode(std::move(containerID)); }

    // The mode the account is prepared with: disabled in the preview, after an explicit Boolean
    // false under syncUserEnabled (any other kind of value counts as on), while a recovery store
    // is named (it is never synced), and without a container in the bundle.
    static CloudSyncMode current(const BundleInfo& bundle, const UserDefaults& defaults, bool isPreview);

    bool isDisabled() const { return !containerID_; }
    // The container of the private database; absent when disabled.
    const std::optional<std::string>& containerID() const { return containerID_; }

    bool operator==(const CloudSyncMode&) const = default;

private:
    explicit CloudSyncMode(std::optional<std::string> containerID) : containerID_(std::move(containerID)) {}

    std::optional<std::string> containerID_;
};

}  // namespace kelvo
