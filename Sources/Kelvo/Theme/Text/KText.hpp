#pragma once

#include <optional>

#include <QMarginsF>
#include <QWidget>

#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "Kelvo/Theme/Environment/ThemeColor.hpp"
#include "KelvoIconLibrary/TextFitting.hpp"

namespace kelvo {

// One painted line of text in a theme colour, `points` × the font scale; cut with "…" when it does
// not fit. Optionally on a capsule (the repetition tag). Read by assistive technology as its text.
class KText : public QWidget, public KAccessibleElement {
    Q_OBJECT

public:
    KText(const QString& text, qreal points, QFont::Weight weight, ThemeColorSlot color, QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // A capsule of `fill` behind the text, the text padded by `padding`.
    void setCapsule(ThemeColorSlot fill, const QMarginsF& padding);

    TextStyle style() const;
    // The line as drawn in the current width.
    FittedLine fitted() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    qreal points_;
    QFont::Weight weight_;
    ThemeColorSlot color_;
    std::optional<ThemeColorSlot> capsule_;
    QMarginsF padding_;
};

}  // namespace kelvo
