/*
 * Finds archived days and hands them out as pairs of id and name. Each lookup loads the archive
 * through read, from a fixed directory if one was given and otherwise from the app group's
 * location. The text search filters the sorted suggestions and so keeps their order.
 */
#include "KelvoWidgets/Query/DayQuery.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "KelvoCore/Support/UUID.hpp"
#include "KelvoCore/Support/Unicode.hpp"
#include "KelvoWidgetSupport/WidgetArchiveStore.hpp"

namespace kelvo::widgets {
namespace {

DayEntity entityOf(const WidgetEvent& event) { return DayEntity{event.id.uuidString(), event.name}; }

}  // namespace

DayQuery DayQuery::shared(std::optional<std::string> appGroupIdentifier) {
    DayQuery query;
    query.appGroupIdentifier_ = std::move(appGroupIdentifier);
    return query;
}

DayQuery::DayQuery(std::filesystem::path directory) : directory_(std::move(directory)) {}

WidgetArchive DayQuery::read() const {
    return WidgetArchiveStore::read(directory_ ? *directory_ : WidgetArchiveStore::directory(appGroupIdentifier_));
}

std::vector<DayEntity> DayQuery::entities(const std::vector<std::string>& identifiers) const {
    const WidgetArchive archive = read();
    // The pointers lead into the local archive's events, so that vector must stay unchanged while
    // the map is in use. If two events share an id, emplace keeps the first.
    std::unordered_map<UUID, const WidgetEvent*> byID;
    byID.reserve(archive.events.size());
    for (const WidgetEvent& event : archive.events) byID.emplace(event.id, &event);

    std::vector<DayEntity> found;
    for (const std::string& identifier : identifiers) {
        // Matching is by parsed UUID, not by text; the result carries the archive's spelling of
        // the id.
        const auto id = UUID::parse(identifier);
        if (!id) continue;
        const auto event = byID.find(*id);
        if (event != byID.end()) found.push_back(entityOf(*event->second));
    }
    return found;
}

std::vector<DayEntity> DayQuery::suggestedEntities() const {
    const WidgetArchive archive = read();
    struct Keyed {
        const WidgetEvent* event;
        // UTF-8 bytes compare in code-point order.
        std::string composedName;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(archive.events.size());
    // Composed once per event, not in every comparison, so that composed and decomposed spellings
    // of "é" sort alike.
    for (const WidgetEvent& event : archive.events) keyed.push_back({&event, unicode::nfc(event.name)});
    // Stable, so days with equal pinning and name keep their archive order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.event->pinned != b.event->pinned) return a.event->pinned;
        return a.composedName < b.composedName;
    });

    std::vector<DayEntity> suggested;
    suggested.reserve(keyed.size());
    for (const Keyed& entry : keyed) suggested.push_back(entityOf(*entry.event));
    return suggested;
}

std::vector<DayEntity> DayQuery::entities(const std::string& matching) const {
    std::vector<DayEntity> suggested = suggestedEntities();
    // Tested after the archive was read, so an unreadable archive throws even for an empty text.
    if (matching.empty()) return {};
    const unicode::CaselessSearch search(matching);
    std::erase_if(suggested, [&](const DayEntity& entity) { return !search.isFoundIn(entity.name); });
    return suggested;
}

}  // namespace kelvo::widgets
