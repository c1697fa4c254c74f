/*
 * Stacks an optional header over a popover's content and tells the content how much height is
 * left. The reduction travels through the environment derived on this widget, so the content reads
 * its limit without knowing about the header.
 */
#include "Kelvo/Theme/Overlays/KPopoverContent.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QVBoxLayout>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KText.hpp"

namespace kelvo {

KPopoverContent::KPopoverContent(const QString& title, bool showsHeader, qreal headerLeadingInset, QWidget* content,
                                 QWidget* parent)
    : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Without a header, `header_` and `title_` stay null, and so do the results of their getters.
    if (showsHeader) {
        title_ = new KText(title, titlePoints, QFont::Medium, ThemeColorSlot::textPrimary);
        header_ = new KDialogHeader(QStringLiteral("关闭") + title, title_, this);
        header_->setContentsMargins(static_cast<int>(std::lround(headerLeadingInset)), 8, 14, 4);
        layout->addWidget(header_);
    }
    layout->addWidget(content, 0, Qt::AlignHCenter);
    // Derived here rather than on the content, so the body's own move into a panel refreshes it.
    KEnv::derive(this, [showsHeader](KEnv& env) {
        if (!showsHeader) return;
        // An available height of 400 becomes 356; anything of 45 or less becomes 1, never zero or
        // negative.
        env.overlayAvailableSize.setHeight(std::max<qreal>(env.overlayAvailableSize.height() - headerHeight, 1));
    });
}

void KPopoverContent::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

}  // namespace kelvo
