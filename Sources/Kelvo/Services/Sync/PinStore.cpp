/*
 * Holds one pinned event in memory and mirrors it to a small JSON file. Changes made by callers go
 * through pin, which updates memory, signals, writes the file and then raises the data-changed
 * callback if asked. Adoption from the old store takes the same path without that callback, and
 * only while neither a pin nor a file exists.
 */
#include "Kelvo/Services/Sync/PinStore.hpp"

#include <algorithm>

#include "Kelvo/Services/Account/AccountGuard.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppRuntime.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoFiles/AtomicFile.hpp"
#include "KelvoFiles/PrivateFolders.hpp"
#include "KelvoFiles/RegularFile.hpp"

namespace kelvo {

PinStore::PinStore(std::optional<std::filesystem::path> file, std::function<void()> dataChanged, QObject* parent)
    : QObject(parent), file_(std::move(file)), dataChanged_(std::move(dataChanged)) {
    load();
}

PinStore& PinStore::shared() {
    static PinStore* const instance = [] {
        std::optional<std::filesystem::path> file;
        if (!AppRuntime::isPreview()) file = AccountGuard::shared().localDirectory() / fileName;
        return new PinStore(std::move(file), [] { AppClock::shared().dataChanged(); });
    }();
    return *instance;
}

void PinStore::pin(const std::optional<UUID>& eventID, bool notify) {
    if (pinnedID_ == eventID) return;
    setPinned(eventID);
    persist();
    if (notify && dataChanged_) dataChanged_();
}

void PinStore::toggle(const UUID& eventID) {
    pin(isPinned(eventID) ? std::nullopt : std::optional<UUID>(eventID), true);
}

void PinStore::releaseIfPinned(const UUID& eventID) {
    if (isPinned(eventID)) pin(std::nullopt, true);
}

bool PinStore::needsLegacyAdoption() const {
    if (pinnedID_) return false;
    std::error_code ignored;
    // The link itself is examined, not its target, so even a dangling link counts as a file and
    // rules out adoption.
    return !file_ || !std::filesystem::exists(std::filesystem::symlink_status(*file_, ignored));
}

void PinStore::adoptLegacy(const std::vector<UUID>& pinnedIDs, const std::optional<UUID>& keeper) {
    // A pin of this copy, or its file even when it says nothing is pinned, wins over the old store's flags.
    if (file_ && !needsLegacyAdoption()) return;
    // The keeper must be among the flagged events: with A and B flagged, keeper B is pinned, while
    // keeper C changes nothing and writes no file, so adoption stays possible later.
    if (pinnedID_ || !keeper || std::find(pinnedIDs.begin(), pinnedIDs.end(), *keeper) == pinnedIDs.end()) return;
    setPinned(keeper);
    persist();
}

void PinStore::load() {
    if (!file_) return;
    const RegularFile::Contents contents = RegularFile::read(*file_, readLimit);
    if (contents.error) return;
    try {
        const json::Value document = json::parse(contents.bytes);
        if (!document.is_object()) return;
        const auto member = document.find("pinnedEventID");
        if (member == document.end()) return;
        if (!member->is_string()) return;
        // Assigned directly rather than through setPinned, so loading emits no signal and writes
        // nothing back.
        pinnedID_ = UUID::parse(member->get<std::string>());
    } catch (const std::exception&) {
        // Not JSON: no pin, and the file stays as it is until the pin changes.
    }
}

void PinStore::setPinned(const std::optional<UUID>& eventID) {
    pinnedID_ = eventID;
    emit pinnedIDChanged();
}

void PinStore::persist() const {
    if (!file_) return;
    if (PrivateFolders::create(file_->parent_path())) return;
    json::Value document = json::Value::object();
    // Unpinning writes an empty object instead of deleting the file, because the file's presence
    // is what keeps old flags from being adopted again.
    if (pinnedID_) document["pinnedEventID"] = pinnedID_->uuidString();
    (void)AtomicFile::write(*file_, json::writeCompact(document));
}

}  // namespace kelvo
