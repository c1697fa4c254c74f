/*
 * Turns the settings and the trash into what the footer shows, and its actions into settings
 * writes or router flags. Both sources feed one `changed` signal, on which a listener reads the
 * values again; no result is cached here.
 */
#include "Kelvo/Views/List/FooterModel.hpp"

#include "Kelvo/Views/List/ListTexts.hpp"

namespace kelvo {
namespace {

constexpr const char* sortModeKey = "sortMode";
constexpr const char* viewModeKey = "mainViewMode";

// Every mode but daysAsc reads as farthest, so sortItems has to leave out manual before it asks
// for a title.
QString sortTitle(SortMode mode) {
    return QString::fromUtf8(mode == SortMode::daysAsc ? ListTexts::sortNearest : ListTexts::sortFarthest);
}

}  // namespace

FooterModel::FooterModel(ViewServices& services, EventQuery& query, QObject* parent)
    : QObject(parent), services_(services), query_(query) {
    connect(&query_, &EventQuery::changed, this, &FooterModel::changed);
    connect(&services_.defaults, &UserDefaults::didChange, this, &FooterModel::changed);
}

// Anything but "calendar", a missing value included, shows the menu.
bool FooterModel::showsSortMenu() const { return services_.defaults.string(viewModeKey) != "calendar"; }

std::vector<SortMenuItem> FooterModel::sortItems() const { return sortItems(services_.defaults.string(sortModeKey)); }

// Emits nothing itself; `changed` comes only from the two connections in the constructor.
void FooterModel::chooseSort(SortMode mode) { services_.defaults.set(sortModeKey, std::string(mode.rawValue())); }

void FooterModel::showFestivals() { services_.router.setShowingFestivals(true); }

void FooterModel::showTrash() { services_.router.setShowingTrash(true); }

QString FooterModel::countText(int count) { return ListTexts::dayCount(count); }

QString FooterModel::trashTitle(std::size_t trashed) {
    if (trashed == 0) return QString::fromUtf8(ListTexts::trashTitle);
    return ListTexts::trashTitleWithCount(trashed);
}

std::vector<SortMenuItem> FooterModel::sortItems(const std::optional<std::string>& stored) {
    std::vector<SortMenuItem> items;
    for (const SortMode mode : SortMode::allCases()) {
        if (mode == SortMode::manual) continue;
        items.push_back({sortTitle(mode), mode, stored == mode.rawValue()});
    }
    return items;
}

}  // namespace kelvo
