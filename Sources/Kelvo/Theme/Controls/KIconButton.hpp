#pragma once

#include <string>

#include "Kelvo/Theme/Controls/KPlainButton.hpp"

namespace kelvo {

// A symbol alone, 14 points whatever the theme, centred in a square of `hitSize` that takes the click
// everywhere; the label is its tooltip and what assistive technology reads.
class KIconButton : public KPlainButton {
    Q_OBJECT

public:
    KIconButton(const std::string& symbol, const QString& label, qreal hitSize, QWidget* parent = nullptr);

    static constexpr qreal symbolSide = 14;

    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    qreal hitSize_;
};

}  // namespace kelvo
