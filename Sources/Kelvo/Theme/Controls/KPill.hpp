#pragma once

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// One pill of a KPillSelector: its text, 12 points medium, padded 12 by 7, on the card background
// when it is the selected one; 0.45 and deaf to clicks while disabled.
class KPill : public KPlainButton, public KAccessibleElement {
    Q_OBJECT

public:
    explicit KPill(const QString& label, QWidget* parent = nullptr);

    static constexpr qreal fontPoints = 12;
    static constexpr qreal horizontalPadding = 12;
    static constexpr qreal verticalPadding = 7;
    static constexpr qreal cornerRadius = 8;
    static constexpr qreal disabledOpacity = 0.45;

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    TextStyle textStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    bool accessibleSelected() const override { return selected_; }

protected:
    qreal contentOpacity() const override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool selected_ = false;
};

}  // namespace kelvo
