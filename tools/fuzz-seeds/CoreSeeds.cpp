/*
 * Writes the seeds for the core decoders and text parsers. The seed days feed three formats in one
 * loop: sync payloads are written at once, while backup and widget events are gathered and encoded
 * afterwards. Some of the encoded documents are written again with their keys reordered. The
 * remaining seeds are a theme library, a copy of the festivals file and short literal texts chosen
 * for their different forms.
 */
#include <map>
#include <string>
#include <vector>

#include "KelvoCore/Support/Base64.hpp"
#include "KelvoCore/Support/Json.hpp"
#include "KelvoCore/Support/TimeZone.hpp"
#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Sync/BackupCodec.hpp"
#include "KelvoCore/Sync/EventSyncPayload.hpp"
#include "KelvoCore/Themes/CustomThemeLibrary.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoCore/WidgetArchive/WidgetDeepLink.hpp"
#include "KeyOrders.hpp"
#include "SeedDays.hpp"
#include "SeedFiles.hpp"
#include "Seeds.hpp"

namespace kelvo::seeds {

void writeCoreSeeds(const std::filesystem::path& corpus, const std::filesystem::path& festivals) {
    const TimeZone utc = TimeZone::utc();

    BackupFile backup;
    backup.exportedAt = seedCreated;
    backup.settings = std::map<std::string, std::string>{{"sortMode", "daysAsc"}, {"showLunar", "true"}};
    std::vector<WidgetEvent> widgetEvents;
    int index = 0;
    // The index counts from 0 for the backup and widget events and is raised inside the last
    // statement, so the files are named day-1 to day-6. Moving that increment up would shift the
    // flag for the first day and the order numbers. The second widget event carries an image
    // string, "cG5n", that is valid Base64 but no picture.
    for (const Event& event : seedDays()) {
        backup.events.emplace_back(event, std::nullopt, index == 0, index);
        widgetEvents.emplace_back(event, index == 0, index, index == 1 ? std::optional<std::string>(base64Encode("png")) : std::nullopt);
        write(corpus / "SyncPayloadDecode", "day-" + std::to_string(++index), EventSyncPayload::encode(EventSyncPayload(event, false, utc)));
    }
    const std::string firstPayload = EventSyncPayload::encode(EventSyncPayload(seedDays().front(), false, utc));
    write(corpus / "SyncPayloadDecode", "day-1-reversed", reordered(firstPayload, KeyOrder::reversed));
    write(corpus / "SyncPayloadDecode", "day-1-rotated", reordered(firstPayload, KeyOrder::rotated));

    const std::string sixDays = BackupCodec::encode(backup);
    write(corpus / "BackupDecode", "six-days", sixDays);
    write(corpus / "BackupDecode", "six-days-reversed", reordered(sixDays, KeyOrder::reversed));
    // The same backup is cut down to its first day and loses its settings altogether, so the
    // reader also meets a backup without them. This has to come after the six-day encoding.
    backup.events.resize(1);
    backup.settings.reset();
    const std::string oneDay = BackupCodec::encode(backup);
    write(corpus / "BackupDecode", "one-day", oneDay);
    write(corpus / "BackupDecode", "one-day-rotated", reordered(oneDay, KeyOrder::rotated));

    const WidgetArchive archive(widgetEvents, seedCreated, std::string("Asia/Shanghai"), "UTC", SortMode::daysAsc,
                                ThemeTokens::fallback(), ThemeTokens::fallback());
    write(corpus / "WidgetArchiveDecode", "six-days", json::writeCompact(archive.toJson()));

    // A copy of the fallback with one six-digit and one eight-digit colour, so both lengths reach
    // the theme decoder.
    ThemeTokens mist = ThemeTokens::fallback();
    mist.id = "mist";
    mist.name = "薄雾";
    mist.accent = "#3A7CA5";
    mist.background = "#F4F7F9CC";
    CustomThemeLibrary themes;
    // One record holds tokens and the other none, which gives the library decoder both shapes.
    themes.update("mist", mist, seedCreated, *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    themes.update("gone", std::nullopt, seedCreated, *UUID::parse("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    write(corpus / "CustomThemeLibraryDecode", "two-records", themes.encoded());
    write(corpus / "ThemeTokensDecode", "fallback", json::writePretty(ThemeTokens::fallback().toJson()));
    write(corpus / "ThemeTokensDecode", "mist", json::writePretty(mist.toJson()));

    write(corpus / "JsonParse", "document", json::writePretty(archive.toJson(), true));
    write(corpus / "JsonParse", "scalars", R"([1, -2.5e10, "\u4e2d\ud83d\ude00", true, null, {"a": {}}])");

    // The file is copied byte for byte. If it cannot be read this throws, and the seeds written
    // above stay on disk.
    write(corpus / "FestivalDecode", "festivals", readWhole(festivals));

    // The two raw literals join into one document. Plain values stand beside wrapped ones;
    // infinity needs a wrapper because JSON has no number for it.
    write(corpus / "DefaultsFileDecode", "settings",
          R"({"sortMode": "daysAsc", "showLunar": true, "count": 3, "fontScale": 1.1, "blob": {"$data": "AAEC"},)"
          R"( "limit": {"$double": "inf"}, "window": {"$map": {"x": 1, "y": [2, "3"]}}})");

    write(corpus / "Base64Decode", "icon", base64Encode("\x89PNG\r\n\x1a\n"));
    // Two bytes do not fill a group of three, so "ab" becomes "YWI=" with a padding sign.
    write(corpus / "Base64Decode", "padded", base64Encode("ab"));
    // Names come from the position in the list, recurrence-1 to recurrence-8, so a text inserted
    // in the middle renames those after it.
    int seed = 0;
    for (const char* raw : {"none", "weekly", "monthly:monthEnd", "yearly:februaryEnd", "lunarYearly",
                            "yearlyWeekday:5:2:1", "yearlyWeekday:11:-1:5", "solarTerm:dongzhi"}) {
        write(corpus / "RecurrenceParse", "recurrence-" + std::to_string(++seed), raw);
    }
    seed = 0;
    // The first and last days with four-digit years, a leap day, and two timestamps: one in UTC,
    // one with milliseconds and an offset, where 08:09:10.123 at +08:00 is 00:09:10.123 UTC.
    for (const char* text : {"2025-03-07", "0001-01-01", "9999-12-31", "2024-02-29", "2025-03-07T08:09:10Z",
                             "2025-03-07T08:09:10.123+08:00"}) {
        write(corpus / "DateRangeParse", "date-" + std::to_string(++seed), text);
    }
    write(corpus / "UUIDParse", "upper", "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    write(corpus / "UUIDParse", "lower", "0f8fad5b-d9cb-469f-a165-70867728950e");
    const auto day = UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    write(corpus / "DeepLinkParse", "day", WidgetDeepLink::url(day, false));
    write(corpus / "DeepLinkParse", "preview-day", WidgetDeepLink::url(day, true));
    write(corpus / "DeepLinkParse", "home", WidgetDeepLink::url(std::nullopt, false));
}

}  // namespace kelvo::seeds
