#pragma once

#include <functional>

#include "Kelvo/Theme/KPlainButton.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// A row of an action menu: the title on the leading edge, 13 points, padding 12 by 10; the whole row
// takes the click, and it shows accentSoft (radius 8) only while pressed.
class KActionRow : public KPlainButton {
    Q_OBJECT

public:
    KActionRow(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 8;

    TextStyle titleStyle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kelvo
