#pragma once

#include <functional>
#include <string>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

// A row of an action menu: the title on the leading edge, 13 points, padding 12 by 10; the whole row
// takes the click, and it shows accentSoft (radius 8) only while pressed.
class KActionRow : public KPlainButton {
    Q_OBJECT

public:
    KActionRow(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    static constexpr qreal cornerRadius = 8;
    static constexpr qreal symbolGap = 6;

    // A symbol before the title, as tall as its line; empty for the title alone.
    void setSystemImage(const std::string& symbol);
    const std::string& systemImage() const { return systemImage_; }

    TextStyle titleStyle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal symbolWidth() const;

    std::string systemImage_;
};

}  // namespace kelvo
