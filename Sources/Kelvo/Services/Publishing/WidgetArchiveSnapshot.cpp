/*
 * Turns the captured days into widget records, adds icon pictures while the byte budget lasts, and
 * puts the records in id order. The budget is spent in the order of `days`, before sorting, so
 * that order decides which days keep a picture when space runs short. `days` must not be null, and
 * `pinned` needs a flag for each of them.
 */
#include "Kelvo/Services/Publishing/WidgetArchiveSnapshot.hpp"

#include <algorithm>
#include <numeric>
#include <utility>

#include "Kelvo/Services/Publishing/PNGEncoding.hpp"
#include "Kelvo/Services/Publishing/WidgetIconBudget.hpp"

namespace kelvo {
namespace {

std::optional<std::string> iconPicture(const WidgetArchiveSnapshot::Thumbnail& thumbnail, const std::string& iconFile,
                                       WidgetIconBudget& budget) {
    const std::optional<QImage> image = thumbnail(iconFile);
    if (!image) return std::nullopt;
    const std::optional<QByteArray> png = PNGEncoding::encode(*image);
    // The budget is charged last, so an icon that fails to load or encode costs nothing.
    if (!png || !budget.take(static_cast<std::size_t>(png->size()))) return std::nullopt;
    return png->toStdString();
}

}  // namespace

WidgetArchive WidgetArchiveSnapshot::build() const {
    WidgetIconBudget budget;
    std::vector<WidgetEvent> records;
    records.reserve(days->size());
    for (std::size_t index = 0; index < days->size(); ++index) {
        const Event& day = *(*days)[index];
        std::optional<std::string> picture;
        // Once the budget is used up, no further thumbnails are made.
        if (day.iconFile() && budget.hasRoom()) picture = iconPicture(thumbnail, *day.iconFile(), budget);
        records.emplace_back(day, pinned[index], 0.0, std::move(picture));
    }
    // By id text, so the archive does not depend on the store's order.
    std::vector<std::string> keys;
    keys.reserve(records.size());
    for (const WidgetEvent& record : records) keys.push_back(record.id.uuidString());
    // Sorts positions instead of records, so each id text is made once and each record moves once.
    // Ids b, a, c give the order 1, 0, 2.
    std::vector<std::size_t> order(records.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<WidgetEvent> sorted;
    sorted.reserve(records.size());
    for (std::size_t index : order) sorted.push_back(std::move(records[index]));
    return WidgetArchive(std::move(sorted), generatedAt, configuredTimeZoneID, systemTimeZoneID, sortMode, lightTheme,
                         darkTheme);
}

}  // namespace kelvo
