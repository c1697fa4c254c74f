/*
 * Turns one label state and a style text into the picture, title, tooltip and accessible name of
 * the tray item. A progress image from StatusItemImageRenderer comes first; failing that, the
 * given event icon or the calendar symbol is used, except in the daysOnly style. The title is
 * settled after the image, because its leading gap depends on both being there.
 */
#include "Kelvo/Services/MenuBar/MenuBarLabelPresenter.hpp"

#include <QPainter>

#include "Kelvo/Services/MenuBar/StatusItemImageRenderer.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {

std::optional<StatusItemImage> MenuBarLabelPresenter::calendarSymbol() {
    const auto symbol = SymbolLibrary::image("calendar");
    if (!symbol) return std::nullopt;
    const QSizeF size(MenuBarLabelModel::iconPointSize, MenuBarLabelModel::iconPointSize);
    QImage pixels = StatusItemImage::canvas(size);
    QPainter painter(&pixels);
    symbol->draw(painter, QRectF(QPointF(0, 0), size), Qt::black);
    // Ending the painter first lets the result share `pixels`; Qt copies the whole buffer of an
    // image that is still being painted on.
    painter.end();
    return StatusItemImage{pixels, size, true};
}

MenuBarLabel MenuBarLabelPresenter::present(const MenuBarLabelModel::State& state, const QString& style,
                                            const std::optional<StatusItemImage>& eventIcon) {
    const bool iconOnly = style == QLatin1String("iconOnly");
    const bool daysOnly = style == QLatin1String("daysOnly");
    const auto& presentation = state.presentation;

    MenuBarLabel label;
    // Gives nothing for the text style, nor for the percent style beside text, so those fall
    // through to an icon.
    if (auto progress = StatusItemImageRenderer::image(presentation, iconOnly)) {
        label.image = std::move(progress);
    } else if (!daysOnly) {
        const auto icon = eventIcon ? eventIcon : calendarSymbol();
        if (icon) label.image = StatusItemImageRenderer::alignedEventIcon(*icon, !iconOnly);
    }

    if (iconOnly) {
        label.title.clear();
    } else if (!presentation) {
        label.title = QStringLiteral("Kelvo");
    } else {
        label.title = QString::fromStdString(daysOnly ? presentation->valueText() : presentation->labelText());
    }
    // The gap between image and text.
    if (label.image && !label.title.isEmpty()) label.title.prepend(QChar(0x2002));

    // Taken from the presentation whatever the style, so an item without a title still has a
    // spoken name.
    const QString base =
        presentation ? QString::fromStdString(presentation->accessibilityLabel()) : QStringLiteral("Kelvo");
    label.accessibleLabel = base;
    label.toolTip = base + QStringLiteral("\n点击查看日子");
    if (state.todayCount >= 1) label.toolTip += QStringLiteral(" · 今天有 %1 个日子").arg(state.todayCount);
    return label;
}

}  // namespace kelvo
