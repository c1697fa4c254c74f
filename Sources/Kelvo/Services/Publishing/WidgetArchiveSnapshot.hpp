#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "KelvoCore/Model/Event.hpp"
#include "KelvoCore/Model/SortMode.hpp"
#include "KelvoCore/Support/Date.hpp"
#include "KelvoCore/Themes/ThemeTokens.hpp"
#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"

namespace kelvo {

// Everything one widget archive is made of, taken on the main thread in one go: the days as the
// store owner shares them (immutable) and copies of the rest. Building from it reads nothing
// else, so it may run on any thread.
struct WidgetArchiveSnapshot {
    // The day's icon as a rounded thumbnail, or absent; callable on the building thread.
    using Thumbnail = std::function<std::optional<QImage>(const std::string& iconFile)>;

    std::shared_ptr<const std::vector<EventReference>> days;
    // One flag per day, in the order of `days`.
    std::vector<bool> pinned;
    Thumbnail thumbnail;
    Date generatedAt;
    std::optional<std::string> configuredTimeZoneID;
    std::string systemTimeZoneID;
    SortMode sortMode = SortMode::daysAsc;
    ThemeTokens lightTheme;
    ThemeTokens darkTheme;

    // The records sorted by id text, each icon picture a PNG while WidgetIconBudget has room.
    // Throws what `thumbnail` throws.
    WidgetArchive build() const;
};

}  // namespace kelvo
