/*
 * Draws the icon straight from the model at each paint and keeps no copy of it, so a model change
 * needs nothing more than a repaint.
 */
#include "Kelvo/Views/Editor/EditorIconPreview.hpp"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Views/Editor/EditorIconChoice.hpp"
#include "Kelvo/Views/Editor/EditorModel.hpp"

namespace kelvo {

EditorIconPreview::EditorIconPreview(EditorModel* model, qreal side, QWidget* parent)
    : QWidget(parent), model_(model), side_(side) {
    // Rounds up so that a fractional side is not clipped: 40.5 gets a widget of 41, while the
    // drawing still uses 40.5.
    const int pixels = static_cast<int>(std::ceil(side));
    setFixedSize(pixels, pixels);
    connect(model, &EditorModel::changed, this, qOverload<>(&QWidget::update));
}

void EditorIconPreview::paintEvent(QPaintEvent*) {
    // The pointer turns null when the model is destroyed; a later paint then draws nothing.
    if (!model_) return;
    QPainter painter(this);
    const auto& cropped = model_->croppedImage();
    // Needed for a cropped image too, as its corner radius shapes the clip.
    const KIconTile tile = EditorIconChoice::tile(model_->draft(), side_);
    if (!cropped || cropped->isNull()) {
        tile.paint(painter, QPointF(0, 0), KEnv::of(this));
        return;
    }
    // Scaled to fill: the picture's middle part with the square's shape.
    const QRectF square(0, 0, side_, side_);
    const qreal shortSide = std::min(cropped->width(), cropped->height());
    // Equal strips fall off both ends of the longer side: 600 × 400 gives x 100, y 0 and a side of
    // 400.
    const QRectF source((cropped->width() - shortSide) / 2, (cropped->height() - shortSide) / 2, shortSide, shortSide);
    QPainterPath shape;
    shape.addRoundedRect(square, tile.cornerRadius(), tile.cornerRadius());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(shape);
    painter.drawImage(square, *cropped, source);
}

}  // namespace kelvo
