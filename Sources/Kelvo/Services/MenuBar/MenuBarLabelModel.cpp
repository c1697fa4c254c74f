/*
 * Computes what the tray item shows as one State value and announces it when it differs from the
 * last. refresh() reads the sources through computeState(), compares, stores and signals;
 * eventIcon() later turns the stored state into an image, so it reflects the latest refresh. The
 * sources are functions, so each refresh reads the current days, settings and pin.
 */
#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"

#include <QPainter>

#include "Kelvo/Services/Appearance/IconStore.hpp"
#include "Kelvo/Services/Shell/AppClock.hpp"
#include "Kelvo/Services/Shell/AppTimeZone.hpp"
#include "Kelvo/Services/Store/ActiveDays.hpp"
#include "Kelvo/Services/Sync/PinStore.hpp"
#include "KelvoCore/Engine/EventListSnapshot.hpp"
#include "KelvoCore/Model/SortMode.hpp"
#include "KelvoIconLibrary/IconLibrary.hpp"

namespace kelvo {
namespace {

// A missing or unknown setting falls back to daysAsc; an empty optional equals neither string.
SortMode sortModeOf(const std::optional<std::string>& raw) {
    if (raw == "daysDesc") return SortMode::daysDesc;
    if (raw == "manual") return SortMode::manual;
    return SortMode::daysAsc;
}

}  // namespace

MenuBarLabelModel::Sources MenuBarLabelModel::Sources::application() {
    return {
        .activeEvents = [] { return *ActiveDays::shared().current(); },
        .now = [] { return AppClock::shared().now(); },
        .sortMode = [] { return UserDefaults::standard().string("sortMode"); },
        .timeZone = [] { return AppTimeZone::current(); },
        .pinnedID = [] { return PinStore::shared().pinnedID(); },
        .thumbnail = [](const std::string& fileName, double pointSize, double cornerRadius) {
            return IconStore::shared().loadThumbnail(fileName, pointSize, cornerRadius);
        },
    };
}

MenuBarLabelModel::MenuBarLabelModel(Sources sources, QObject* parent) : QObject(parent), sources_(std::move(sources)) {}

MenuBarLabelModel& MenuBarLabelModel::shared() {
    static MenuBarLabelModel* const model = new MenuBarLabelModel(Sources::application());
    return *model;
}

void MenuBarLabelModel::refresh() {
    State next = computeState();
    if (next == state_) return;
    // Stored before the signal, so that a receiver reading state() or eventIcon() gets the new
    // value.
    state_ = std::move(next);
    emit stateChanged();
}

MenuBarLabelModel::State MenuBarLabelModel::computeState() const {
    std::vector<EventReference> days;
    try {
        days = sources_.activeEvents();
    } catch (...) {
        // The next refresh tries again; until then the item shows nothing featured.
        return State();
    }
    // Read once, so that the choice of the featured day and its countdown rest on the same moment.
    const Date now = sources_.now();
    const EventListSnapshot snapshot(days, sortModeOf(sources_.sortMode()), now, sources_.timeZone(),
                                     sources_.pinnedID());
    State state;
    // Set before the early returns: with two days falling on today and no presentation to show,
    // the state still carries a count of 2.
    state.todayCount = snapshot.todayCount();
    const EventReference& featured = snapshot.featured();
    if (!featured) return state;
    auto presentation = StatusItemPresentation::make(*featured, now, sources_.timeZone());
    if (!presentation) return state;
    state.presentation = std::move(presentation);
    state.iconFile = featured->iconFile();
    state.name = featured->name();
    state.calendarKind = featured->calendarKind();
    state.presetIcon = featured->shownPresetIcon();
    return state;
}

std::optional<StatusItemImage> MenuBarLabelModel::eventIcon() const {
    const QSizeF size(iconPointSize, iconPointSize);
    // A thumbnail that cannot be loaded is no end: the code goes on to the glyph, as if the day
    // had no custom icon.
    if (state_.iconFile) {
        if (auto thumbnail = sources_.thumbnail(*state_.iconFile, iconPointSize, thumbnailCornerRadius))
            return StatusItemImage{*thumbnail, size, false};
    }
    if (!state_.name && !state_.presetIcon) return std::nullopt;
    // A preset icon wins; otherwise one is derived from the name and calendar kind. An unnamed day
    // with a preset therefore still gets a glyph.
    const EventIcon icon = state_.presetIcon ? *state_.presetIcon
                                             : EventIcon::automatic(state_.name.value_or(""), state_.calendarKind);
    const auto glyph = IconLibrary::image(std::string(icon.rawValue()));
    if (!glyph) return std::nullopt;
    QImage pixels = StatusItemImage::canvas(size);
    QPainter painter(&pixels);
    glyph->draw(painter, QRectF(QPointF(0, 0), size), Qt::black);
    // Painting must end before the pixels are copied into the result, because copying a QImage
    // with an active painter forces a deep copy.
    painter.end();
    return StatusItemImage{pixels, size, true};
}

}  // namespace kelvo
