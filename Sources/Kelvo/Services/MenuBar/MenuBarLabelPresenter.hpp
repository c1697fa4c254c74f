#pragma once

#include <optional>

#include <QString>

#include "Kelvo/Services/MenuBar/MenuBarLabelModel.hpp"
#include "Kelvo/Services/MenuBar/StatusItemImage.hpp"

namespace kelvo {

// The tray item's image and texts for one label state and menu-bar style.
struct MenuBarLabel {
    std::optional<StatusItemImage> image;
    QString title;
    QString toolTip;
    QString accessibleLabel;

    bool operator==(const MenuBarLabel&) const = default;
};

class MenuBarLabelPresenter {
public:
    MenuBarLabelPresenter() = delete;

    // Styles "iconOnly", "daysOnly", and "compact" (also for any other text).
    static MenuBarLabel present(const MenuBarLabelModel::State& state, const QString& style,
                                const std::optional<StatusItemImage>& eventIcon);

    // The "calendar" symbol as a 12.8-point template: the icon when the day has none.
    static std::optional<StatusItemImage> calendarSymbol();
};

}  // namespace kelvo
