// Writes one small seed corpus per fuzzer: FuzzSeeds <corpus folder> <festivals.json>.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "KelvoCore/Model/Event.hpp"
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

namespace {

using namespace kelvo;

const Date created(760'000'000);  // 2025-01-31

Event day(int number, std::string name, CalendarKind kind, Date target, std::string recurrence) {
    Event event({
        .id = *UUID::parse("0F8FAD5B-D9CB-469F-A165-70867728950" + std::to_string(number % 10)),
        .name = std::move(name),
        .calendarKind = kind,
        .targetDate = target,
        .lunarMonth = kind == CalendarKind::lunar ? std::optional<std::int64_t>(8) : std::nullopt,
        .lunarDay = kind == CalendarKind::lunar ? std::optional<std::int64_t>(15) : std::nullopt,
        .isLeapMonth = kind == CalendarKind::lunar ? std::optional<bool>(false) : std::nullopt,
        .recurrence = Recurrence::none,
        .startDate = number % 2 ? std::optional<Date>(created) : std::nullopt,
        .reminderEnabled = number % 2 == 0,
        .reminderHour = 9,
        .reminderMinute = 30,
        .reminderAdvanceDays = 1,
        .note = "备注 \"引号\" / 斜线",
        .iconFile = std::nullopt,
        .presetIcon = EventIcon::birthday,
        .dateTimeZoneID = number % 3 ? std::optional<std::string>("Asia/Shanghai") : std::nullopt,
        .displayUnit = DisplayUnit::month,
        .displayStyle = DisplayStyle::ring,
        .createdAt = created,
        .deletedAt = std::nullopt,
    });
    event.setRecurrenceRaw(std::move(recurrence));
    return event;
}

std::vector<Event> days() {
    return {
        day(1, "生日", CalendarKind::solar, Date(770'000'000), "yearly:februaryEnd"),
        day(2, "中秋", CalendarKind::lunar, Date(780'000'000), "lunarYearly"),
        day(3, "还款", CalendarKind::solar, Date(765'000'000), "monthly:monthEnd"),
        day(4, "母亲节", CalendarKind::solar, Date(768'000'000), "yearlyWeekday:5:2:1"),
        day(5, "清明", CalendarKind::solar, Date(765'500'000), "solarTerm:qingming"),
        day(6, "每周", CalendarKind::solar, Date(761'000'000), "weekly"),
    };
}

void write(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: FuzzSeeds <corpus folder> <festivals.json>\n";
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    const TimeZone utc = TimeZone::utc();

    BackupFile backup;
    backup.exportedAt = created;
    backup.settings = std::map<std::string, std::string>{{"sortMode", "daysAsc"}, {"showLunar", "true"}};
    std::vector<WidgetEvent> widgetEvents;
    int index = 0;
    for (const Event& event : days()) {
        backup.events.emplace_back(event, std::nullopt, index == 0, index);
        widgetEvents.emplace_back(event, index == 0, index, index == 1 ? std::optional<std::string>(base64Encode("png")) : std::nullopt);
        write(corpus / "SyncPayloadDecode", "day-" + std::to_string(++index), EventSyncPayload::encode(EventSyncPayload(event, false, utc)));
    }
    write(corpus / "BackupDecode", "six-days", BackupCodec::encode(backup));
    backup.events.resize(1);
    backup.settings.reset();
    write(corpus / "BackupDecode", "one-day", BackupCodec::encode(backup));

    const WidgetArchive archive(widgetEvents, created, std::string("Asia/Shanghai"), "UTC", SortMode::daysAsc,
                                ThemeTokens::fallback(), ThemeTokens::fallback());
    write(corpus / "WidgetArchiveDecode", "six-days", json::writeCompact(archive.toJson()));

    ThemeTokens mist = ThemeTokens::fallback();
    mist.id = "mist";
    mist.name = "薄雾";
    mist.accent = "#3A7CA5";
    mist.background = "#F4F7F9CC";
    CustomThemeLibrary themes;
    themes.update("mist", mist, created, *UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    themes.update("gone", std::nullopt, created, *UUID::parse("7C9E6679-7425-40DE-944B-E07FC1F90AE7"));
    write(corpus / "CustomThemeLibraryDecode", "two-records", themes.encoded());
    write(corpus / "ThemeTokensDecode", "fallback", json::writePretty(ThemeTokens::fallback().toJson()));
    write(corpus / "ThemeTokensDecode", "mist", json::writePretty(mist.toJson()));

    write(corpus / "JsonParse", "document", json::writePretty(archive.toJson(), true));
    write(corpus / "JsonParse", "scalars", R"([1, -2.5e10, "\u4e2d\ud83d\ude00", true, null, {"a": {}}])");

    std::ifstream festivals(argv[2], std::ios::binary);
    write(corpus / "FestivalDecode", "festivals", std::string(std::istreambuf_iterator<char>(festivals), {}));

    write(corpus / "DefaultsFileDecode", "settings",
          R"({"sortMode": "daysAsc", "showLunar": true, "count": 3, "fontScale": 1.1, "blob": {"$data": "AAEC"},)"
          R"( "limit": {"$double": "inf"}, "window": {"$map": {"x": 1, "y": [2, "3"]}}})");

    write(corpus / "Base64Decode", "icon", base64Encode("\x89PNG\r\n\x1a\n"));
    write(corpus / "Base64Decode", "padded", base64Encode("ab"));
    int seed = 0;
    for (const char* raw : {"none", "weekly", "monthly:monthEnd", "yearly:februaryEnd", "lunarYearly",
                            "yearlyWeekday:5:2:1", "yearlyWeekday:11:-1:5", "solarTerm:dongzhi"}) {
        write(corpus / "RecurrenceParse", "recurrence-" + std::to_string(++seed), raw);
    }
    seed = 0;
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
    return 0;
}
