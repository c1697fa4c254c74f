#pragma once

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KAccessible.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// One month of the lunar month grid: its name, 12 points, centred and padded 9 above and below, on
// the accent while it is the chosen month, else on the card background.
class LunarMonthCell : public KPlainButton, public KAccessibleElement {
    Q_OBJECT

public:
    explicit LunarMonthCell(const QString& name, QWidget* parent = nullptr);

    static constexpr qreal fontPoints = 12;
    static constexpr qreal verticalPadding = 9;
    static constexpr qreal cornerRadius = 8;
    static constexpr int minimumWidth = 10;

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    bool accessibleSelected() const override { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextStyle textStyle() const;

    bool selected_ = false;
};

}  // namespace kelvo
