/*
 * Draws a tinted symbol in a fixed square and lets mouse events pass to whatever lies beneath.
 * side() feeds both the size hint and the drawing, so layout and image follow the same theme
 * scale.
 */
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"

#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "KelvoIconLibrary/SymbolLibrary.hpp"

namespace kelvo {

KSymbolImage::KSymbolImage(const std::string& symbol, qreal points, bool scaled, ThemeColorSlot color, QWidget* parent)
    : QWidget(parent), symbol_(symbol), points_(points), scaled_(scaled), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qreal KSymbolImage::side() const { return scaled_ ? points_ * KEnv::of(this).theme.fontScale : points_; }

QSize KSymbolImage::sizeHint() const {
    // 13 points at a font scale of 1.2 make 15.6, so the widget asks for 16; painting centres the
    // 15.6 square with 0.2 on either side.
    const int length = static_cast<int>(std::ceil(side()));
    return {length, length};
}

void KSymbolImage::paintEvent(QPaintEvent*) {
    const auto image = SymbolLibrary::image(symbol_);
    // A symbol the library lacks leaves the square blank, though its space is still taken.
    if (!image) return;
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    const qreal length = side();
    image->draw(painter, QRectF((width() - length) / 2, (height() - length) / 2, length, length),
                themeColor(env.theme, color_, env.dark));
}

}  // namespace kelvo
