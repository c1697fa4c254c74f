#pragma once

#include <functional>
#include <string>

#include <QList>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Overlays/KActionRow.hpp"

namespace kelvo {

class KPresentation;

// A trigger (title, symbol and a small chevron) that opens a 240-wide popover of action rows. Each
// row's action is handed the close function; running an action alone leaves the menu open.
class KActionMenu : public KPlainButton {
    Q_OBJECT

public:
    using Actions = std::function<QList<KActionRow*>(std::function<void()> close)>;

    // The trigger's title and symbol take the font size and colour of their surroundings.
    struct TriggerLook {
        qreal points = 13;
        ThemeColorSlot colour = ThemeColorSlot::textPrimary;
    };

    KActionMenu(const QString& title, const std::string& symbol, Actions actions, QWidget* parent = nullptr);
    KActionMenu(const QString& title, const std::string& symbol, Actions actions, TriggerLook look,
                QWidget* parent = nullptr);

    static constexpr int menuWidth = 240;
    static constexpr qreal chevronPoints = 9;

    bool isOpen() const { return open_.get(); }
    KBinding<bool> openBinding() const { return open_.binding(); }

private:
    KState<bool> open_{false};
};

}  // namespace kelvo
