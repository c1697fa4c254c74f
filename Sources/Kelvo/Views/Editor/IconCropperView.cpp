/*
 * Lets the user pan and zoom a picture in a square viewport and hands the resulting icon to a
 * callback. One CropSession, owned by IconCropperView, holds the geometry: the viewport feeds it
 * mouse positions and paints from it, and the slider sets its zoom. The session has to be fitted
 * to a viewport side before its geometry matches the widgets, so the constructor, showEvent and
 * resizeEvent go through followAvailableRoom. Finishing renders from the same session that the
 * viewport paints.
 */
#include "Kelvo/Views/Editor/IconCropperView.hpp"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "Kelvo/Theme/Controls/KButton.hpp"
#include "Kelvo/Theme/Controls/KSymbolImage.hpp"
#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Overlays/KDialogHeader.hpp"
#include "Kelvo/Theme/Text/KText.hpp"
#include "Kelvo/Views/Editor/CropperTexts.hpp"
#include "Kelvo/Views/Editor/EditorTexts.hpp"

namespace kelvo {
namespace {

// The library's magnifying glass with a minus or a plus in its lens (the library draws neither).
class ZoomSymbol : public KSymbolImage {
public:
    ZoomSymbol(bool plus, qreal points) : KSymbolImage("magnifyingglass", points, true, ThemeColorSlot::textSecondary), plus_(plus) {}

    // In the symbol's 24-point drawing: the lens centre, the sign's half length and the line width.
    static constexpr qreal lensCentre = 10.5;
    static constexpr qreal signHalf = 3;
    static constexpr qreal lineWidth = 1.75;
    static constexpr qreal drawingSide = 24;

protected:
    void paintEvent(QPaintEvent* event) override {
        KSymbolImage::paintEvent(event);
        const KEnv& env = KEnv::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Converts the 24-point drawing to widget units: with a side of 48 the unit is 2, so the
        // lens centre lies 21 from the symbol's origin and the sign reaches 6 to each side.
        const qreal unit = side() / drawingSide;
        // The symbol is centred in the widget, so the sign needs the same offset to stay in the
        // lens when the widget is larger than the symbol.
        const QPointF origin((width() - side()) / 2, (height() - side()) / 2);
        const QPointF centre = origin + QPointF(lensCentre, lensCentre) * unit;
        painter.setPen(QPen(themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark), lineWidth * unit, Qt::SolidLine,
                            Qt::RoundCap));
        painter.drawLine(centre - QPointF(signHalf * unit, 0), centre + QPointF(signHalf * unit, 0));
        if (plus_) painter.drawLine(centre - QPointF(0, signHalf * unit), centre + QPointF(0, signHalf * unit));
    }

private:
    bool plus_;
};

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// The session is kept by reference, so it has to exist for as long as the viewport paints or
// receives mouse events.
CropperViewport::CropperViewport(CropSession& session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("cropper.viewport"));
    setAccessibleName(text(CropperTexts::viewportLabel));
    setCursor(Qt::OpenHandCursor);
}

void CropperViewport::paintEvent(QPaintEvent*) {
    const QRectF square(rect());
    QPainterPath shape;
    shape.addRoundedRect(square, cornerRadius, cornerRadius);

    // Drawn on a layer whose corners are then cut with an antialiased mask: a clip path would leave
    // them jagged.
    const qreal ratio = devicePixelRatioF();
    // The layer is sized in device pixels to stay sharp on scaled screens: a 200-wide viewport at
    // ratio 1.5 gets 300 pixels. Setting the ratio on the image lets the painting below keep using
    // widget coordinates.
    QImage layer((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QColor backdrop(Qt::black);
        backdrop.setAlphaF(backdropOpacity);
        painter.fillRect(square, backdrop);

        const Size points = session_.imageSize();
        const Size live = session_.liveOffset();
        const QSizeF drawn(points.width * session_.scale(), points.height * session_.scale());
        // The offset moves the picture's centre away from the viewport's centre, so a zero offset
        // centres it and positive values shift it right and down.
        const QPointF centre = square.center() + QPointF(live.width, live.height);
        if (!session_.image().isNull()) {
            painter.drawImage(QRectF(centre - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), session_.image());
        }

        QColor border(Qt::white);
        border.setAlphaF(borderOpacity);
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so the path moves in by half the width, here 1, to keep the
        // whole border inside the square. The radius shrinks from 8 to 7 to stay concentric with
        // the outer corner.
        const qreal inset = borderWidth / 2;
        painter.drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);

        QPainterPath corners;
        corners.addRect(square);
        // DestinationOut erases the layer where opaque paint lands. The filled path is the square
        // minus the rounded shape, so just the four corners become transparent, with soft edges.
        // This has to come last, or later drawing would fill them again.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.fillPath(corners.subtracted(shape), Qt::black);
    }
    QPainter(this).drawImage(QPointF(0, 0), layer);
}

void CropperViewport::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    session_.press(event->position());
    setCursor(Qt::ClosedHandCursor);
}

void CropperViewport::mouseMoveEvent(QMouseEvent* event) {
    session_.move(event->position());
    // Without mouse tracking, moves arrive while any button is held, so a drag with another button
    // gets here too and needs no repaint.
    if (session_.dragging()) update();
}

void CropperViewport::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    session_.release(event->position());
    setCursor(Qt::OpenHandCursor);
    update();
}

CropperZoomSlider::CropperZoomSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, CropSession::sliderSteps);
    // Arrow keys move a hundredth of the range, Page Up and Down a tenth.
    setSingleStep(CropSession::sliderSteps / 100);
    setPageStep(CropSession::sliderSteps / 10);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CropperZoomSlider::sizeHint() const {
    return {preferredWidth, static_cast<int>(std::ceil(knobSide)) + 4};
}

QSize CropperZoomSlider::minimumSizeHint() const {
    return {static_cast<int>(std::ceil(knobSide)) * 2, sizeHint().height()};
}

// The knob's centre travels from half a knob inside the left edge to half a knob inside the right.
// At width 160 the travel is 144, so a value halfway along gives 72 + 8 = 80.
qreal CropperZoomSlider::knobCentre() const {
    const int travel = std::max(0, width() - static_cast<int>(knobSide));
    return knobSide / 2 + QStyle::sliderPositionFromValue(minimum(), maximum(), value(), travel);
}

// Inverse of knobCentre: at width 160, x = 80 becomes position 72 of 144, the middle of the range.
// Positions beyond the travel give the nearest end, so x = 4 becomes -4 and yields the minimum.
// Both methods must use the same travel, or the knob would drift from the pointer.
int CropperZoomSlider::valueAt(qreal x) const {
    const int travel = std::max(1, width() - static_cast<int>(knobSide));
    return QStyle::sliderValueFromPosition(minimum(), maximum(), static_cast<int>(std::lround(x - knobSide / 2)), travel);
}

void CropperZoomSlider::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal middle = height() / 2.0;
    const qreal centre = knobCentre();
    const QRectF track(knobSide / 2, middle - trackHeight / 2, width() - knobSide, trackHeight);
    QColor rail = themeColor(env.theme, ThemeColorSlot::textTertiary, env.dark);
    rail.setAlphaF(0.35);
    painter.setBrush(rail);
    painter.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    painter.setBrush(themeColor(env.theme, ThemeColorSlot::accent, env.dark));
    // The filled part ends at the knob's centre; at the minimum that is the track's left end, so
    // its width is zero.
    painter.drawRoundedRect(QRectF(track.left(), track.top(), centre - track.left(), trackHeight), trackHeight / 2,
                            trackHeight / 2);
    painter.setBrush(systemColor(SystemColor::white, env.dark));
    painter.setPen(QPen(themeColor(env.theme, ThemeColorSlot::divider, env.dark), 1));
    // Half a unit off the radius leaves room for the outline's outer half, so the knob with its
    // line measures exactly knobSide.
    painter.drawEllipse(QPointF(centre, middle), knobSide / 2 - 0.5, knobSide / 2 - 0.5);
}

void CropperZoomSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
    // The base handler is bypassed for the left button, so the down state has to be set here;
    // mouseMoveEvent relies on it to tell a knob drag from a move with another button held.
    setSliderDown(true);
    setValue(valueAt(event->position().x()));
}

void CropperZoomSlider::mouseMoveEvent(QMouseEvent* event) {
    if (isSliderDown()) setValue(valueAt(event->position().x()));
}

void CropperZoomSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mouseReleaseEvent(event);
    setValue(valueAt(event->position().x()));
    setSliderDown(false);
}

// Both callbacks are invoked without a check for emptiness, so callers have to supply both. The
// slider is connected before the first fit, which is why applyFit blocks its signals.
IconCropperView::IconCropperView(const QImage& image, std::function<void(const QImage&)> cropped,
                                 std::function<void()> cancel, QWidget* parent)
    : QWidget(parent), session_(image), cropped_(std::move(cropped)), cancelled_(std::move(cancel)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    header_ = new KDialogHeader(text(CropperTexts::closeLabel),
                                new KText(text(EditorTexts::cropSheetTitle), titlePoints, QFont::DemiBold, ThemeColorSlot::textPrimary));
    layout->addWidget(header_);

    viewport_ = new CropperViewport(session_);
    layout->addWidget(viewport_, 0, Qt::AlignHCenter);

    auto* zoomRow = new QHBoxLayout;
    zoom_ = new CropperZoomSlider;
    zoom_->setObjectName(QStringLiteral("cropper.zoom"));
    zoom_->setAccessibleName(text(CropperTexts::zoomLabel));
    zoomRow->addWidget(new ZoomSymbol(false, zoomSymbolPoints), 0, Qt::AlignVCenter);
    zoomRow->addWidget(zoom_, 1, Qt::AlignVCenter);
    zoomRow->addWidget(new ZoomSymbol(true, zoomSymbolPoints), 0, Qt::AlignVCenter);
    layout->addLayout(zoomRow);
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) {
        // The session has to take the new value before the repaint is requested, as the viewport
        // reads its scale from there.
        session_.setSliderValue(value);
        viewport_->update();
    });

    auto* buttons = new QHBoxLayout;
    cancel_ = new KGhostButton(text(EditorTexts::cancelButton));
    done_ = new KPrimaryButton(text(EditorTexts::doneButton));
    done_->setObjectName(QStringLiteral("cropper.done"));
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(done_);
    layout->addLayout(buttons);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { cancelled_(); });
    connect(done_, &QAbstractButton::clicked, this, [this] { finish(); });

    // "完成" is the default action and "取消" the cancel one, wherever the focus is in the window.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Return is the main key and Enter the one on the keypad; Qt treats them as different
        // keys.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Going through click keeps the shortcut on the button's own path, including that a
        // disabled button ignores it.
        connect(shortcut, &QShortcut::activated, done_, &QAbstractButton::click);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, cancel_, &QAbstractButton::click);

    followAvailableRoom();
}

// Exactly one callback runs for each call, so the editor gets an answer even when rendering yields
// nothing.
void IconCropperView::finish() {
    if (const auto icon = session_.render()) {
        cropped_(*icon);
    } else {
        cancelled_();
    }
}

void IconCropperView::followAvailableRoom() {
    const double side = CropSession::viewportSide(KEnv::of(this).overlayAvailableSize);
    // Fixing sizes in applyFit can cause another resizeEvent, which returns here. With the room
    // unchanged the side is the same, so the chain stops instead of refitting endlessly. Before
    // the first fit, fitted_ forces the call whatever side the session reports.
    if (!fitted_ || side != session_.viewport()) applyFit(side);
}

void IconCropperView::applyFit(double viewport) {
    fitted_ = true;
    // The flag and the session are updated before the widgets are resized, because a resize can
    // re-enter followAvailableRoom, which reads both. The session keeps the exact side while the
    // widgets take whole pixels: 319.6 is fitted as such but shown 320 wide.
    session_.fit(viewport);
    const int side = static_cast<int>(std::round(viewport));
    viewport_->setFixedSize(side, side);
    setFixedWidth(static_cast<int>(std::round(CropSession::panelWidth(viewport))));
    // Here the slider follows the session. Unblocked, setValue would emit valueChanged and send
    // the integer position back through setSliderValue, so the fit could alter the zoom it had
    // just set. The knob still repaints, as that does not depend on signals.
    const QSignalBlocker quiet(zoom_);
    zoom_->setValue(session_.sliderValue());
    viewport_->update();
}

void IconCropperView::showEvent(QShowEvent* event) {
    // The overlay's room is known once the view sits in its panel.
    followAvailableRoom();
    QWidget::showEvent(event);
}

void IconCropperView::resizeEvent(QResizeEvent* event) {
    followAvailableRoom();
    QWidget::resizeEvent(event);
}

void IconCropperView::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter(this).fillRect(rect(), themeColor(env.theme, ThemeColorSlot::background, env.dark));
}

// The view is returned without a parent, so the caller has to place it in a widget tree or delete
// it.
QWidget* makeIconCropper(const QImage& image, std::function<void(const QImage&)> cropped, std::function<void()> cancel) {
    return new IconCropperView(image, std::move(cropped), std::move(cancel));
}

}  // namespace kelvo
