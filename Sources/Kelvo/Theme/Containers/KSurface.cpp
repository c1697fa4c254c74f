/*
 * Wraps one content widget in a padded rounded card. Radius and colour are read from the
 * environment at each use, so nothing of the theme is stored here.
 */
#include "Kelvo/Theme/Containers/KSurface.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"

namespace kelvo {

KSurface::KSurface(QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    // The alignment keeps the content near its size hint at the top; without it the layout would
    // stretch it across the card.
    layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

qreal KSurface::cornerRadius() const { return KEnv::of(this).theme.cornerRadiusLarge; }

void KSurface::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, QRectF(rect()), cornerRadius(),
                    themeColor(env.theme, ThemeColorSlot::cardBackground, env.dark));
}

}  // namespace kelvo
