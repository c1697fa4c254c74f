#pragma once

#include <QPointer>
#include <QVariantAnimation>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// A labelled switch: the whole row is one checkable button (a click on the label or the gap flips it
// too), read by assistive technology as a check box. The knob slides over 160 ms, or jumps at once
// with reduce motion.
class KToggle : public KPlainButton, public KAccessibleElement {
    Q_OBJECT

public:
    explicit KToggle(const QString& label, QWidget* parent = nullptr);

    static constexpr qreal trackWidth = 38;
    static constexpr qreal trackHeight = 22;
    static constexpr qreal knobSide = 18;
    static constexpr qreal knobPadding = 2;
    static constexpr int slideMilliseconds = 160;
    // The platform stack's default gap between the label and the switch.
    static constexpr qreal spacing = 8;

    // Where the knob is: 0 at the leading end, 1 at the trailing end.
    qreal knobPosition() const { return knobPosition_; }
    bool isSliding() const { return slide_ && slide_->state() == QAbstractAnimation::Running; }
    TextStyle labelStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool checked);

    qreal knobPosition_ = 0;
    QPointer<QVariantAnimation> slide_;
};

}  // namespace kelvo
