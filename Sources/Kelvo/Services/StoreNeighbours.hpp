#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Kelvo/Services/CloudSyncMode.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"

namespace kelvo {

// What the store owner reads of the account guard, which settles the account and the store's
// location before the store opens.
class AccountGuardAccess {
public:
    virtual ~AccountGuardAccess() = default;

    // Why preparing the account or its folder failed; while present no store may be opened.
    virtual std::optional<std::string> preparationError() const = 0;
    virtual CloudSyncMode preparedMode() const = 0;
    virtual std::filesystem::path storeURL() const = 0;
    virtual std::filesystem::path localDirectory() const = 0;
    // The write guard every write a user starts passes first: returns when writes are allowed,
    // else throws EventValidationError with the sentence the user reads.
    virtual void requireWritableSession() const = 0;
};

// The part of the pin store that the store owner uses: adopting the pin of a legacy store and
// pinning the preview's first sample day.
class PinStoreAccess {
public:
    virtual ~PinStoreAccess() = default;

    // No pin held and no pin file written yet.
    virtual bool needsLegacyAdoption() const = 0;
    // Pins `keeper` when it is one of `pinnedIDs` and nothing is pinned yet; no data-changed signal.
    virtual void adoptLegacy(const std::vector<UUID>& pinnedIDs, const std::optional<UUID>& keeper) = 0;
    virtual void pin(const std::optional<UUID>& eventID, bool notify) = 0;
};

// The part of the custom icon store that the store owner uses.
class IconStoreAccess {
public:
    virtual ~IconStoreAccess() = default;

    // The folder of the custom icon files.
    virtual std::filesystem::path directory() const = 0;
    // Writes the file of every day that holds image bytes and names a missing file; never throws.
    virtual void materializeMissing(ModelContext& context) = 0;
};

}  // namespace kelvo
