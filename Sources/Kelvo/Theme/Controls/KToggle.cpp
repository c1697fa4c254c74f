/*
 * Paints a switch with its label and animates the knob when the checked state changes. The button
 * base flips the state and emits toggled, follow() moves knobPosition_ towards 0 or 1, and
 * paintEvent() derives the knob's place and both colours from that one number. The checked state
 * therefore changes at once, while the picture may lag behind it during a slide.
 */
#include "Kelvo/Theme/Controls/KToggle.hpp"

#include <cmath>

#include <QPainter>

#include "Kelvo/Theme/Environment/KEnv.hpp"
#include "Kelvo/Theme/Environment/KRoundedFill.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "Kelvo/Theme/Text/KTypography.hpp"

namespace kelvo {
namespace {

// The label takes the body text of the kit's rows.
constexpr qreal labelPoints = 13;

// Blends channel by channel, alpha included: 0.2 and 0.6 at t = 0.5 give 0.4. t has to stay within
// 0 to 1, which the OutCubic curve respects; an overshooting curve could push channels out of
// range.
QColor mix(const QColor& from, const QColor& to, qreal t) {
    const auto channel = [t](float a, float b) { return a + (b - a) * static_cast<float>(t); };
    QColor color;
    color.setRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()), channel(from.blueF(), to.blueF()),
                  channel(from.alphaF(), to.alphaF()));
    return color;
}

}  // namespace

KToggle::KToggle(const QString& label, QWidget* parent) : KPlainButton(parent) {
    registerFactory();
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // toggled also fires for setChecked() from code, so the knob follows such changes as well as
    // clicks.
    connect(this, &QAbstractButton::toggled, this, &KToggle::follow);
}

TextStyle KToggle::labelStyle() const { return KTypography::scaled(KEnv::of(this).theme, labelPoints); }

QSize KToggle::sizeHint() const {
    const TextStyle style = labelStyle();
    // A label 100 wide needs 100 + 8 + 38 = 146. The height is the larger of track and text line,
    // so large fonts grow the row.
    const qreal width = TextFitting::width(text(), style) + spacing + trackWidth;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(std::max(trackHeight, style.lineHeight())))};
}

// Leaves out the label and its gap: in a tight row the text is shortened, while the switch keeps
// its full width.
QSize KToggle::minimumSizeHint() const {
    return {static_cast<int>(trackWidth), static_cast<int>(std::ceil(std::max(trackHeight, labelStyle().lineHeight())))};
}

void KToggle::follow(bool checked) {
    const qreal target = checked ? 1 : 0;
    // Stopped first, or the old slide would go on writing knobPosition_ against the new one.
    if (slide_) slide_->stop();
    // Nothing to watch slide before the row is on screen.
    if (KEnv::of(this).reduceMotion || !isVisible()) {
        knobPosition_ = target;
        update();
        return;
    }
    auto* slide = new QVariantAnimation(this);
    slide->setDuration(slideMilliseconds);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    // Starts from where the knob is now, so a flip in mid-slide turns back without a jump; even a
    // partial way takes the full duration.
    slide->setStartValue(knobPosition_);
    slide->setEndValue(target);
    connect(slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        knobPosition_ = value.toReal();
        update();
    });
    slide_ = slide;
    // The animation deletes itself when it ends, and slide_, being a QPointer, then becomes null
    // by itself.
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void KToggle::paintEvent(QPaintEvent*) {
    const KEnv& env = KEnv::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(contentOpacity());

    // The track is pinned to the right edge and the label gets the rest. In a row 200 by 30 the
    // track starts at (162, 4) and the text may be 154 wide.
    const QRectF track(width() - trackWidth, (height() - trackHeight) / 2, trackWidth, trackHeight);
    const TextStyle style = labelStyle();
    const FittedLine line = TextFitting::fitLine({{text(), style}}, std::max<qreal>(0, track.left() - spacing), {});
    KTypography::drawLine(painter, line, QPointF(0, (height() - line.height()) / 2),
                          themeColor(env.theme, ThemeColorSlot::textPrimary, env.dark));

    // Colours change with the knob, so a slide carries both.
    const qreal t = knobPosition_;
    fillRoundedRect(painter, track, trackHeight / 2,
                    mix(themeColor(env.theme, ThemeColorSlot::divider, env.dark),
                        themeColor(env.theme, ThemeColorSlot::accent, env.dark), t));
    // The knob can travel 38 - 22 = 16. Its left edge goes from 2 to 18 inside the track, and 18 +
    // 18 = 36 leaves the same 2 at the far end.
    const qreal travel = trackWidth - trackHeight;
    const QRectF knob(track.left() + knobPadding + travel * t, track.top() + knobPadding, knobSide, knobSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(themeColor(env.theme, ThemeColorSlot::textSecondary, env.dark),
                         themeColor(env.theme, ThemeColorSlot::onAccent, env.dark), t));
    painter.drawEllipse(knob);
}

}  // namespace kelvo
