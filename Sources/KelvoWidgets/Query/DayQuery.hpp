#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "KelvoCore/WidgetArchive/WidgetArchive.hpp"
#include "KelvoWidgets/Query/DayEntity.hpp"

namespace kelvo::widgets {

// The days the one-day widget may be configured with, read afresh from the archive by every
// call. Each call throws what WidgetArchiveStore throws (FileError, json::DecodingError). Any thread.
class DayQuery {
public:
    // The archive of the app group's shared location.
    static DayQuery shared(std::optional<std::string> appGroupIdentifier);
    // The archive file in `directory`.
    explicit DayQuery(std::filesystem::path directory);

    // The days the identifiers name, in their order, repeats kept; an identifier that is no
    // UUID or names no archived day is skipped.
    std::vector<DayEntity> entities(const std::vector<std::string>& identifiers) const;
    // Every day: the pinned first, then by name in code-point order of the composed form.
    std::vector<DayEntity> suggestedEntities() const;
    // The suggested days whose names hold the text, without regard to case; an empty text finds none.
    std::vector<DayEntity> entities(const std::string& matching) const;

private:
    DayQuery() = default;
    WidgetArchive read() const;

    std::optional<std::filesystem::path> directory_;
    std::optional<std::string> appGroupIdentifier_;
};

}  // namespace kelvo::widgets
