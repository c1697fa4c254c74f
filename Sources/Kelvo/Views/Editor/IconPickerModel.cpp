/*
 * Holds what the icon picker shows and turns it into tiles and an automatic entry on request.
 * Values enter through present, while the shown group is the model's own state, set by chooseGroup
 * or once by appear. Presses go out through the select callback and leave the marks alone until
 * the caller presents the new choice.
 */
#include "Kelvo/Views/Editor/IconPickerModel.hpp"

#include <algorithm>

#include "Kelvo/Views/Editor/IconPickerTexts.hpp"

namespace kelvo {

IconPickerModel::IconPickerModel(Select select, QObject* parent) : QObject(parent), select_(std::move(select)) {}

std::vector<EventIcon::Group> IconPickerModel::groups() {
    const auto all = EventIcon::Group::allCases();
    return {all.begin(), all.end()};
}

std::vector<QString> IconPickerModel::groupTitles() {
    std::vector<QString> titles;
    for (const EventIcon::Group group : groups()) titles.push_back(IconPickerTexts::title(group));
    return titles;
}

std::optional<EventIcon::Group> IconPickerModel::groupHolding(EventIcon icon) {
    for (const EventIcon::Group group : groups()) {
        const std::vector<EventIcon> icons = group.icons();
        if (std::find(icons.begin(), icons.end(), icon) != icons.end()) return group;
    }
    return std::nullopt;
}

void IconPickerModel::present(std::optional<EventIcon> selection, EventIcon automaticIcon, bool automaticMarked) {
    // Repeating the same values emits nothing, so callers may present after every model change
    // without causing a redraw.
    if (selection == selection_ && automaticIcon == automaticIcon_ && automaticMarked == automaticMarked_) return;
    selection_ = selection;
    automaticIcon_ = automaticIcon;
    automaticMarked_ = automaticMarked;
    emit changed();
}

void IconPickerModel::appear() {
    if (appeared_) return;
    // Set before the selection is checked, so a first show without a selection also uses up the
    // one automatic move.
    appeared_ = true;
    if (!selection_) return;
    // An icon found in no group leaves the current group showing.
    if (const auto holding = groupHolding(*selection_)) chooseGroup(*holding);
}

void IconPickerModel::chooseGroup(EventIcon::Group group) {
    if (group == group_) return;
    group_ = group;
    emit changed();
}

std::vector<IconPickerTile> IconPickerModel::tiles() const {
    std::vector<IconPickerTile> tiles;
    int position = 0;
    for (const EventIcon icon : group_.icons()) {
        // Counting from zero in rows of four, the sixth icon has position 5 and lands in row 1,
        // column 1. An empty selection_ equals no icon, so no tile is marked.
        tiles.push_back({icon, IconPickerTexts::title(icon), IconPickerTexts::tileName(icon), selection_ == icon,
                         position / columns, position % columns});
        ++position;
    }
    return tiles;
}

IconPickerAutomaticEntry IconPickerModel::automaticEntry() const {
    return {automaticIcon_, IconPickerTexts::automaticTitle(automaticIcon_),
            QString::fromUtf8(IconPickerTexts::automaticCaption), automaticMarked_};
}

void IconPickerModel::pressTile(EventIcon icon) const {
    if (select_) select_(icon);
}

void IconPickerModel::pressAutomatic() const {
    if (select_) select_(std::nullopt);
}

}  // namespace kelvo
