#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Kelvo/Services/Store/StoreNeighbours.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoPlatform/ModelStore/ModelContext.hpp"
#include "KelvoPlatform/ModelStore/ModelObject.hpp"

namespace kelvo {

// What keeps older data usable when a store opens, and the one way a synced version is written onto
// a day row. None of it passes the write guard, records a revision or signals a change.
class StoreMaintenance {
public:
    StoreMaintenance() = delete;

    // Carries the per-day pin marks of a store of version 1 to 4 over to the pin store, before the
    // store is opened at the current version (which drops the marks). The store file itself is never
    // changed: a version 4 file is only read, an older one is migrated in a private copy. Every
    // failure ends it silently.
    static void exportLegacyPins(const std::filesystem::path& storeURL, PinStoreAccess& pins, Date now,
                                 const TimeZone& timeZone);

    // Gives the zone to every row without one whose day has no history (a day with a history takes
    // its zone from it). Saves only when it stamped a row; a failed save is rolled back and thrown.
    static void anchorLegacyDates(ModelContext& context, const TimeZone& timeZone);

    // Fills the image bytes of rows that name an icon file but hold no bytes, from that file in
    // `iconDirectory`; files that could never become an attachment are left out. Failures are dropped.
    static void backfillIconContent(ModelContext& context, const std::filesystem::path& iconDirectory);

    // Writes a version's content and image onto a day row; the row's id stays. A version that names
    // its image by hash names the file after it. The icon name is kept as received: it is data here,
    // and becomes a path only through IconFiles.
    static void applyArchivedPayload(const EventSyncPayload& payload, const std::optional<std::string>& image,
                                     ModelObject& row);
};

}  // namespace kelvo
