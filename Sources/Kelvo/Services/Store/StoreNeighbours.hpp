#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "Kelvo/Services/Account/CloudSyncMode.hpp"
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

// The part of the pin store that the store owner uses: adopting the pin of a legacy store, pinning
// the preview's first sample day, and moving the pin with the days its writes change.
class PinStoreAccess {
public:
    virtual ~PinStoreAccess() = default;

    virtual bool isPinned(const UUID& eventID) const = 0;
    // Unpins, persisting and announcing the change, only when `eventID` is the pinned day.
    virtual void releaseIfPinned(const UUID& eventID) = 0;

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
    // The same, for a caller whose days have named the same files since its last call: it may
    // do nothing when the folder has not changed either.
    virtual void materializeMissingAgain(ModelContext& context) { materializeMissing(context); }
    // Writes the image as a new PNG file and gives its name; throws FileError.
    virtual std::string savePNG(const QImage& image) = 0;
    // Removes the named file; never throws.
    virtual void remove(const std::optional<std::string>& name) = 0;
    // Removes the files of the names that no day of the context, trashed ones included, names.
    virtual void deleteUnreferenced(const std::vector<std::string>& names, ModelContext& context) = 0;
};

// What the store owner's writes tell the rest of the application once they have saved.
class StoreShellAccess {
public:
    virtual ~StoreShellAccess() = default;

    // The one data-changed signal every write a user starts ends with.
    virtual void dataChanged() = 0;
    // The day selected in the main window.
    virtual std::optional<UUID> selectedID() const = 0;
    virtual void setSelectedID(std::optional<UUID> eventID) = 0;
    // The sentence the main window shows in its error alert.
    virtual void showError(const std::string& message) = 0;
};

}  // namespace kelvo
