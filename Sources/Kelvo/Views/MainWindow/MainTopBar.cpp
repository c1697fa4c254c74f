/*
 * Lays the title and the controls out in one horizontal row and paints the background behind them.
 * The constructor sets texts, object names and order but connects no signals, so reactions are up
 * to whoever takes the widgets from the accessors.
 */
#include "Kelvo/Views/MainWindow/MainTopBar.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/MainWindow/MainWindowTexts.hpp"
#include "Kelvo/Views/MainWindow/SearchField.hpp"

namespace kelvo {

// The widgets are made without a parent; adding them to the layout installed on this bar makes
// them its children, so Qt deletes them with it.
MainTopBar::MainTopBar(QWidget* parent)
    : QWidget(parent),
      pills_(new KPillSelector),
      search_(new SearchField),
      settings_(new KIconButton("gearshape", QString::fromUtf8(MainWindowTexts::settingsTitle), settingsHitSize)),
      newDay_(new KPrimaryButton(QString::fromUtf8(MainWindowTexts::newDayButton))) {
    setObjectName(QStringLiteral("topBar"));
    pills_->setObjectName(QStringLiteral("viewModePills"));
    pills_->setOptions(
        {QString::fromUtf8(MainWindowTexts::listTitle), QString::fromUtf8(MainWindowTexts::calendarTitle)});
    pills_->setAccessibleName(QString::fromUtf8(MainWindowTexts::viewModePillsLabel));
    settings_->setObjectName(QStringLiteral("settingsButton"));
    newDay_->setObjectName(QStringLiteral("newDayButton"));
    newDay_->setSystemImage("plus");
    newDay_->setAccessibleName(newDay_->text());
    auto* title = new KText(QString::fromUtf8(MainWindowTexts::appTitle), titlePoints, QFont::Medium,
                            ThemeColorSlot::textPrimary);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    layout->setSpacing(spacing);
    layout->addWidget(title);
    // Takes the spare width, which leaves the title at the left and the rest at the right. In a
    // bar 600 wide the row runs from 12 to 588.
    layout->addStretch();
    layout->addWidget(pills_);
    layout->addWidget(search_);
    layout->addWidget(settings_);
    layout->addWidget(newDay_);
}

// The title and the settings button stay. Hidden widgets give up their place in the layout, so the
// stretch grows and the settings button moves to the right edge.
void MainTopBar::setItemsShown(bool shown) {
    pills_->setVisible(shown);
    search_->setVisible(shown);
    newDay_->setVisible(shown);
}

void MainTopBar::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    // The colour is looked up at each paint, so a theme or dark-mode change needs just a repaint.
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
