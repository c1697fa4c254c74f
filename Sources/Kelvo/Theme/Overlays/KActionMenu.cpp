#include "Kelvo/Theme/Overlays/KActionMenu.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Overlays/KOverlayModifiers.hpp"
#include "Kelvo/Theme/Text/KText.hpp"

namespace kelvo {

KActionMenu::KActionMenu(const QString& title, const std::string& symbol, Actions actions, QWidget* parent)
    : KActionMenu(title, symbol, std::move(actions), TriggerLook{}, parent) {}

KActionMenu::KActionMenu(const QString& title, const std::string& symbol, Actions actions, TriggerLook look,
                         QWidget* parent)
    : KPlainButton(parent) {
    setAccessibleName(title);
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->addWidget(new KSymbolImage(symbol, look.points, true, look.colour));
    row->addWidget(new KText(title, look.points, QFont::Normal, look.colour));
    auto* chevron = new KSymbolImage("chevron.down", chevronPoints, false, look.colour);
    chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(chevron);
    setContent(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    KBinding<bool> open = open_.binding();
    connect(this, &QAbstractButton::clicked, this, [open] { open.set(true); });
    kPopover(this, open, title, false, 22, [open, actions = std::move(actions)]() -> QWidget* {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("actionMenuList"));
        list->setFixedWidth(menuWidth);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(10, 10, 10, 10);
        rows->setSpacing(4);
        for (KActionRow* action : actions([open] { open.set(false); })) rows->addWidget(action);
        return list;
    });
}

}  // namespace kelvo
