#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>

#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "KelvoCore/Support/UUID.hpp"

namespace kelvo {

// The one pinned day of this local copy, kept in local-pin.json in the account's folder as
// {"pinnedEventID":"<UUID>"}, or {} without a pin. The file is read once, when the store is made;
// afterwards memory is the truth and the file follows each change. A file that cannot be read,
// made or written costs the pin only its persistence: nothing is reported. Main thread only.
class PinStore : public QObject, public PinStoreAccess {
    Q_OBJECT

public:
    static constexpr const char* fileName = "local-pin.json";
    // The file holds one UUID; anything far larger is not ours.
    static constexpr std::size_t readLimit = 64 * 1024;

    // In memory only when `file` is absent. `dataChanged` is raised after a change the caller
    // asks to announce.
    PinStore(std::optional<std::filesystem::path> file, std::function<void()> dataChanged, QObject* parent = nullptr);

    // The process's own: in memory in the preview, else in the account guard's folder as it is at
    // first use (after the start-up gate has settled the account).
    static PinStore& shared();

    const std::optional<UUID>& pinnedID() const { return pinnedID_; }
    const std::optional<std::filesystem::path>& url() const { return file_; }

    bool isPinned(const UUID& eventID) const override { return pinnedID_ == eventID; }
    // Nothing happens when the pin is already this.
    void pin(const std::optional<UUID>& eventID, bool notify) override;
    void toggle(const UUID& eventID);
    void releaseIfPinned(const UUID& eventID) override;

    bool needsLegacyAdoption() const override;
    void adoptLegacy(const std::vector<UUID>& pinnedIDs, const std::optional<UUID>& keeper) override;

signals:
    void pinnedIDChanged();

private:
    void load();
    void setPinned(const std::optional<UUID>& eventID);
    void persist() const;

    std::optional<std::filesystem::path> file_;
    std::function<void()> dataChanged_;
    std::optional<UUID> pinnedID_;
};

}  // namespace kelvo
