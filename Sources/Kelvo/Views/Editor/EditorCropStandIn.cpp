/*
 * Turns a picture into a fixed-size square icon and offers the result behind a cancel and a done
 * button. The cut and the scaling run only when done is clicked, so opening the sheet costs
 * neither.
 */
#include "Kelvo/Views/Editor/EditorCropStandIn.hpp"

#include <QHBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"
#include "KelvoCore/Editing/ImageCropMath.hpp"

namespace kelvo {
namespace {

constexpr int iconSide = 512;
constexpr int sidePadding = 26;
constexpr int verticalPadding = 16;

}  // namespace

QImage centreSquareIcon(const QImage& image) {
    const Size size{static_cast<double>(image.width()), static_cast<double>(image.height())};
    const Rect square = ImageCropMath::cropRect(size, ImageCropMath::minScale(size, iconSide), {}, iconSide);
    // A square without area gives a null QImage, so callers must be ready to receive one.
    if (square.width <= 0 || square.height <= 0) return {};
    // The casts drop fractions to land on whole pixels: a square starting at 0.5 is cut from 0.
    const QImage cut = image.copy(QRect(static_cast<int>(square.x), static_cast<int>(square.y),
                                        static_cast<int>(square.width), static_cast<int>(square.height)));
    // Ignoring the aspect ratio forces exactly 512 × 512 even if truncation left the sides
    // unequal.
    return cut.scaled(iconSide, iconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The sheet is returned without a parent, so the caller takes ownership. Its buttons hold copies
// of the picture and the callbacks, which therefore outlive the arguments.
QWidget* makeCropStandIn(const QImage& image, std::function<void(const QImage&)> cropped, std::function<void()> cancel) {
    auto* sheet = new QWidget;
    auto* row = new QHBoxLayout(sheet);
    row->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    auto* cancelButton = new KGhostButton(QString::fromUtf8(EditorTexts::cancelButton));
    auto* doneButton = new KPrimaryButton(QString::fromUtf8(EditorTexts::doneButton));
    row->addWidget(cancelButton);
    row->addStretch(1);
    row->addWidget(doneButton);
    QObject::connect(cancelButton, &QAbstractButton::clicked, sheet, [cancel] { cancel(); });
    QObject::connect(doneButton, &QAbstractButton::clicked, sheet, [image, cropped] { cropped(centreSquareIcon(image)); });
    return sheet;
}

}  // namespace kelvo
