/*
 * Produces the notification, widget archive and icon seeds. The first two are written by the
 * application's own stores into separate subfolders of a scratch folder and read back as bytes, so
 * the seeds have the exact form found on disk. One picture generator serves both the widget
 * archive and the icon seeds. Pixels, dates and IDs are computed or fixed, never random.
 */
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QImage>

#include "Kelvo/Services/Publishing/PNGEncoding.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoPlatform/Notifications/NotificationFile.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"
#include "SeedDays.hpp"
#include "SeedFiles.hpp"
#include "Seeds.hpp"

namespace kelvo::seeds {
namespace {

// A picture with an alpha channel and no two rows alike, as a cropped icon is.
std::string png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        // At x = 40 red is 280 % 256 = 24 and alpha is 255 - 40 = 215. Alpha runs from 255 down to
        // 192 and starts again every 64 columns, so no pixel is fully transparent. Green steps by
        // 5 per row and repeats only after 256 rows, far more than the tallest picture here.
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(x * 7 % 256, y * 5 % 256, 128, 255 - x % 64));
    }
    const std::optional<QByteArray> bytes = PNGEncoding::encode(image);
    if (!bytes) throw std::runtime_error("cannot encode a PNG");
    return bytes->toStdString();
}

// The pending reminders of two days, one delivered, as the application and a timer's delivery keep them.
std::string notifications(const std::filesystem::path& scratch) {
    const NotificationFile file(scratch / "notifications" / "pending.json");
    file.update([](NotificationFile::State& state) {
        state.status = NotificationAuthorizationStatus::authorized;
        // 27 May 2025, 09:30 in Shanghai, a full date that can match once.
        CalendarNotificationTrigger birthday;
        birthday.components.year = 2025;
        birthday.components.month = 5;
        birthday.components.day = 27;
        birthday.components.hour = 9;
        birthday.components.minute = 30;
        birthday.timeZoneIdentifier = "Asia/Shanghai";
        // The copy keeps the hour, minute and zone. Clearing the year leaves the 15th day of the
        // 8th month of the Chinese calendar, which comes round again each lunar year, in keeping
        // with the repeat flag.
        CalendarNotificationTrigger lunar = birthday;
        lunar.calendar = CalendarIdentifier::chinese;
        lunar.components.year.reset();
        lunar.components.month = 8;
        lunar.components.day = 15;
        lunar.repeats = true;
        // The event ID equals that of the first seed day. This request alone carries user data;
        // the other two hold an empty object.
        state.pending.push_back({NotificationRequest{"day-1", "生日", "还有 1 天", true,
                                                     {{"eventID", "0F8FAD5B-D9CB-469F-A165-708677289501"}}, birthday},
                                 Date(770'000'000)});
        state.pending.push_back({NotificationRequest{"day-2", "中秋", "就是今天", false, json::Value::object(), lunar},
                                 Date(780'000'000)});
        // The third request has an empty body and an interval trigger; its date is seedCreated
        // plus the same 5 seconds.
        state.pending.push_back({NotificationRequest{"test", "测试", "", false, json::Value::object(),
                                                     TimeIntervalNotificationTrigger{5, false}},
                                 Date(760'000'005)});
        state.delivered.push_back({"day-0", seedCreated});
        return true;
    });
    return readWhole(file.path());
}

// The archive the application writes for the widgets, a day with its own picture among them.
std::string widgetArchive(const std::filesystem::path& scratch) {
    std::vector<WidgetEvent> events;
    int index = 0;
    for (const Event& event : seedDays()) {
        // Only the first day gets a picture, a real PNG of 48 by 48, so the archive holds events
        // with and without one.
        events.emplace_back(event, index == 0, index, index == 0 ? std::optional(png(48, 48)) : std::nullopt);
        ++index;
    }
    const WidgetArchive archive(events, seedCreated, std::string("Asia/Shanghai"), "UTC", SortMode::daysAsc,
                                ThemeTokens::fallback(), ThemeTokens::fallback());
    // The store chooses the file name, so reading back goes through its constant instead of a
    // literal.
    WidgetArchiveStore::write(archive, scratch / "widgets");
    return readWhole(scratch / "widgets" / WidgetArchiveStore::filename);
}

}  // namespace

void writeDesktopSeeds(const std::filesystem::path& corpus) {
    const ScratchFolder scratch;
    write(corpus / "NotificationFileRead", "three-pending", notifications(scratch.path()));
    write(corpus / "WidgetBundleRead", "six-days", widgetArchive(scratch.path()));
    write(corpus / "IconDecode", "square.png", png(24, 24));
    // Wider than 256 pixels, so the red and alpha patterns repeat along a row, and far from
    // square, unlike the seed above.
    write(corpus / "IconDecode", "wide.png", png(600, 40));
}

}  // namespace kelvo::seeds
