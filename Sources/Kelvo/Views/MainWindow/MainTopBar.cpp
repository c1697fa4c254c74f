#include "Kelvo/Views/MainWindow/MainTopBar.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KIconButton.hpp"
#include "Kelvo/Theme/Controls/KPillSelector.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/MainWindow/SearchField.hpp"

namespace kelvo {

MainTopBar::MainTopBar(QWidget* parent)
    : QWidget(parent),
      pills_(new KPillSelector),
      search_(new SearchField),
      settings_(new KIconButton("gearshape", QStringLiteral("设置"), 32)),
      newDay_(new KPrimaryButton(QStringLiteral("新建日子"))) {
    setObjectName(QStringLiteral("topBar"));
    pills_->setObjectName(QStringLiteral("viewModePills"));
    pills_->setOptions({QStringLiteral("列表"), QStringLiteral("日历")});
    pills_->setAccessibleName(QStringLiteral("列表或日历"));
    settings_->setObjectName(QStringLiteral("settingsButton"));
    newDay_->setObjectName(QStringLiteral("newDayButton"));
    newDay_->setSystemImage("plus");
    newDay_->setAccessibleName(newDay_->text());
    auto* title = new KText(QStringLiteral("Kelvo"), 14, QFont::Medium, ThemeColorSlot::textPrimary);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addStretch();
    layout->addWidget(pills_);
    layout->addWidget(search_);
    layout->addWidget(settings_);
    layout->addWidget(newDay_);
}

void MainTopBar::setItemsShown(bool shown) {
    pills_->setVisible(shown);
    search_->setVisible(shown);
    newDay_->setVisible(shown);
}

void MainTopBar::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
